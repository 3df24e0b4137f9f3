// In sanitizer builds: allocations Mesa's software driver keeps to the end of the process (its
// compiled shaders and caches under a context that lives as long as the run) are not ours to
// free, and would fail every run with the GL device under the leak checker.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}

// The table of suppressions used would follow every such run on stderr, where commands say why
// they failed.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
