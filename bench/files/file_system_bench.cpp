// What opening and reading packaged files costs: every open first misses on the disk (exactly,
// then ignoring case), then looks the member up in the index and jumps to it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace {

// Builds a zip package in a temporary directory, registers it with FileSystem and times opening,
// reading whole and reading by line. Each benchmark makes its own PackageSetup before its loop and
// stops with an error if that failed. The members exist in the package alone, not as loose files,
// so the opens have to go through its index. Paths are relative to the working directory, which
// the setup changes and later restores.
constexpr int kMembers = 200;
constexpr int kBigSize = 1 << 20;

// A package of kMembers small shaders and one 1 MiB member, made by Python's zipfile.
class PackageSetup {
public:
    PackageSetup() {
        std::random_device random;
        root = std::filesystem::temp_directory_path() / ("tessaly-files-bench-" + std::to_string(random()));
        std::filesystem::create_directories(root);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        // Python formats the line before repeating it, so each small member is forty lines. The
        // big one holds byte values 0 to 15, which deflate can shrink, and the fixed seed makes it
        // the same on each run.
        const std::string script =
            "python3 -c \"import zipfile, random\n"
            "z = zipfile.ZipFile('data.dat', 'w', zipfile.ZIP_DEFLATED)\n"
            "z.writestr('data/', '')\n"
            "z.writestr('data/shaders/', '')\n"
            "for i in range(" + std::to_string(kMembers) + "): z.writestr('data/shaders/s%03d.txt' % i, 'shader %d\\r\\n' % i * 40)\n"
            "random.seed(1)\n"
            "z.writestr('data/big.bin', bytes(random.getrandbits(4) for _ in range(" + std::to_string(kBigSize) + ")))\n"
            "z.close()\"";
        ok = std::system(script.c_str()) == 0;
        FileSystem::Init();
        // The package is added only if the script succeeded; ok then tells the benchmarks whether
        // both steps worked.
        ok = ok && FileSystem::AddPackage("data.dat") == 0;
    }
    ~PackageSetup() {
        FileSystem::Shutdown();
        // Leaves the directory before it is deleted. The error code overload keeps a failed
        // removal from throwing out of the destructor.
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    bool ok = false;

private:
    std::filesystem::path root;
    std::filesystem::path previous;
};

void BM_OpenPackagedMember(benchmark::State& state) {
    PackageSetup setup;
    if (!setup.ok) {
        state.SkipWithError("cannot make the package");
        return;
    }
    int i = 0;
    char path[64];
    for (auto _ : state) {
        // Walks through the 200 members in turn, so successive opens look up different names.
        snprintf(path, sizeof path, "data/shaders/s%03d.txt", i++ % kMembers);
        Stream* stream = FileSystem::Open(path, "rb");
        benchmark::DoNotOptimize(stream);
        FileSystem::Close(stream);
    }
}
BENCHMARK(BM_OpenPackagedMember);

// The loaders' way: seek to the end for the size, back to the start, one read.
void BM_ReadWholeMember(benchmark::State& state) {
    PackageSetup setup;
    if (!setup.ok) {
        state.SkipWithError("cannot make the package");
        return;
    }
    std::vector<char> buffer(kBigSize);
    for (auto _ : state) {
        Stream* stream = FileSystem::Open("data/big.bin", "rb");
        FileSystem::Seek(stream, 0, kSeekEnd);
        // The position at the end is the member's size, 1,048,576 bytes, which fits the buffer
        // exactly.
        const int32_t size = FileSystem::Tell(stream);
        FileSystem::Seek(stream, 0, kSeekStart);
        benchmark::DoNotOptimize(FileSystem::Read(buffer.data(), static_cast<size_t>(size), 1, stream));
        FileSystem::Close(stream);
    }
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_ReadWholeMember);

void BM_GetsPackagedLines(benchmark::State& state) {
    PackageSetup setup;
    if (!setup.ok) {
        state.SkipWithError("cannot make the package");
        return;
    }
    char line[256];
    int64_t lines = 0;
    for (auto _ : state) {
        Stream* stream = FileSystem::Open("data/shaders/s007.txt", "rb");
        while (stream->Gets(line, sizeof line)) ++lines;
        FileSystem::Close(stream);
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetsPackagedLines);

}  // namespace
