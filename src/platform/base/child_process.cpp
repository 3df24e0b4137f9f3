/*
 * Runs work in a forked child and gathers what it writes to a pipe until end of file, the byte
 * limit or the deadline. RunInChild reads first and then calls Reap for the exit status, or calls
 * Kill when a limit is passed. Both phases share one deadline, so a child that closes its pipe and
 * hangs gains no extra time. LimitAddressSpace and WriteAllToPipe are helpers the work can call
 * inside the child.
 */
#include "platform/base/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TESSALY_RESERVING_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSALY_RESERVING_SANITIZER 1
#endif

#ifdef TESSALY_RESERVING_SANITIZER
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

constexpr size_t kReadChunk = 1 << 16;
constexpr int kReapPollMilliseconds = 10;

// The monotonic clock keeps deadlines unaffected by changes to the wall clock.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ChildOutcome Kill(pid_t pid, ChildEnd end) {
    // SIGKILL cannot be caught, so the blocking wait can end; that wait keeps the child from
    // staying a zombie.
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {end, 0};
}

// Waits for the child to end until the deadline; it may close its pipe and still hang.
ChildOutcome Reap(pid_t pid, double deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return {ChildEnd::kExited, WEXITSTATUS(status)};
            if (WIFSIGNALED(status)) return {ChildEnd::kSignalled, WTERMSIG(status)};
            continue;
        }
        if (done < 0 && errno != EINTR) return {ChildEnd::kCannotStart, 0};
        if (Now() > deadline) return Kill(pid, ChildEnd::kTimedOut);
        poll(nullptr, 0, kReapPollMilliseconds);
    }
}

}  // namespace

bool AddressSpaceCanBeLimited() { return kCanLimitAddressSpace; }

int LimitAddressSpace(size_t maxBytes) {
    if (!kCanLimitAddressSpace) return 0;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return -1;
    // A soft limit above the hard one is refused, so the request is lowered to fit.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < maxBytes) maxBytes = limit.rlim_max;
    limit.rlim_cur = maxBytes;
    return setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : -1;
}

int WriteAllToPipe(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

ChildOutcome RunInChild(const std::function<int(int fd)>& work, size_t maxBytes, int timeoutSeconds,
                        std::vector<uint8_t>* output) {
    output->clear();
    int fds[2];
    if (pipe(fds) != 0) return {ChildEnd::kCannotStart, 0};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {ChildEnd::kCannotStart, 0};
    }
    if (pid == 0) {
        close(fds[0]);
        const int status = work(fds[1]);
        close(fds[1]);
        _exit(status);  // no exit handlers of the parent's state run twice
    }
    // The parent must drop its own write end, or read would never report end of file once the
    // child is done.
    close(fds[1]);
    const double deadline = Now() + timeoutSeconds;
    uint8_t chunk[kReadChunk];
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) {
            close(fds[0]);
            return Kill(pid, ChildEnd::kTimedOut);
        }
        pollfd wait{fds[0], POLLIN, 0};
        // Adding 1 ms after the truncation avoids a zero timeout: with 0.0004 s left it waits 1 ms
        // instead of spinning.
        const int ready = poll(&wait, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) break;
        // Checked before appending, so a total of exactly maxBytes is still accepted.
        if (output->size() + static_cast<size_t>(got) > maxBytes) {
            close(fds[0]);
            output->clear();
            return Kill(pid, ChildEnd::kTooLarge);
        }
        output->insert(output->end(), chunk, chunk + got);
    }
    close(fds[0]);
    // output keeps its bytes even when the child crashed or ran out of time, so the outcome must
    // be checked first.
    return Reap(pid, deadline);
}
