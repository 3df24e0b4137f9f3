#pragma once
// Runs a piece of work in a child process (fork, no exec) and collects the bytes it writes
// into a pipe, so that work which may crash or hang (an outside library reading an untrusted
// file) cannot take the caller down with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

enum class ChildEnd {
    kExited,       // status holds the exit status the work returned
    kSignalled,    // the child died of signal `status` (a crash)
    kTimedOut,     // killed after the time limit
    kTooLarge,     // killed after writing more than the byte limit
    kCannotStart,  // no pipe or no process
};

struct ChildOutcome {
    ChildEnd end;
    int status;
};

// work(fd) runs in the child and writes its result to fd; its return value is the child's exit
// status. The caller waits at most timeoutSeconds and takes at most maxBytes; the child is
// killed and reaped in every case before this returns.
ChildOutcome RunInChild(const std::function<int(int fd)>& work, size_t maxBytes, int timeoutSeconds,
                        std::vector<uint8_t>* output);

// Caps the address space of the calling process (meant for the work of a child) at maxBytes, so
// that a library asked for gigabytes fails an allocation instead of taking the machine's memory:
// 0, or -1. Does nothing in builds with a sanitizer, which reserves terabytes of address space
// up front; AddressSpaceCanBeLimited says which kind of build this is.
int LimitAddressSpace(size_t maxBytes);
bool AddressSpaceCanBeLimited();

// Writes all of the bytes to fd (a pipe end), retrying short writes: 0, or -1.
int WriteAllToPipe(int fd, const uint8_t* data, size_t size);
