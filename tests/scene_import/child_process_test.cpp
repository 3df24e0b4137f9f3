// Work run in a child process: its bytes come back, and a crash, a hang or a flood ends in a
// clear outcome for the caller, which goes on.

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <unistd.h>

#include "platform/base/child_process.h"

namespace {

// The function runs in the child and its return value becomes the exit status. 7 differs from both
// success and the 1 used for a failed write, so it can only come from a completed write.
TEST(ChildProcess, BytesAndStatusComeBack) {
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int fd) {
            const uint8_t bytes[] = {1, 2, 3};
            return WriteAllToPipe(fd, bytes, sizeof bytes) == 0 ? 7 : 1;
        },
        1024, 60, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kExited);
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

// 3 MiB is far more than a pipe normally buffers, so the caller has to read while the child is
// still writing; waiting for the exit first would block both. The 4 MiB limit leaves room.
TEST(ChildProcess, LargeOutputPassesThroughThePipe) {
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int fd) {
            std::vector<uint8_t> bytes(3 << 20);
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
            return WriteAllToPipe(fd, bytes.data(), bytes.size());
        },
        4 << 20, 60, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kExited);
    ASSERT_EQ(out.size(), 3u << 20);
    EXPECT_EQ(out[12345], static_cast<uint8_t>(12345 * 7));
}

TEST(ChildProcess, ACrashIsReportedWithItsSignal) {
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int) {
            // The default action is restored because an inherited handler could turn the signal
            // into an ordinary exit.
            signal(SIGSEGV, SIG_DFL);
            raise(SIGSEGV);
            return 0;
        },
        1024, 60, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kSignalled);
    EXPECT_EQ(outcome.status, SIGSEGV);
}

// Sixteen chunks of 64 KiB fill the 1 MiB limit and the next one passes it. What was read up to
// then is dropped, so out stays empty.
TEST(ChildProcess, TooMuchOutputKillsTheChild) {
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int fd) {
            const std::vector<uint8_t> chunk(1 << 16, 1);
            for (;;) {
                if (WriteAllToPipe(fd, chunk.data(), chunk.size()) != 0) return 1;
            }
        },
        1 << 20, 60, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kTooLarge);
    EXPECT_TRUE(out.empty());
}

// A child whose address space is capped fails a larger allocation instead of taking the memory.
TEST(ChildProcess, ACappedChildCannotAllocatePastItsLimit) {
    if (!AddressSpaceCanBeLimited()) GTEST_SKIP() << "sanitizer builds reserve more address space than any cap";
    constexpr size_t kCap = size_t{512} << 20;
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int) {
            // The cap is set inside the child, so the test process keeps its own address space.
            // Each ending has its own status: 2 for a cap that was not set, 3 or 4 for an
            // allocation that went through, 0 for the expected bad_alloc.
            if (LimitAddressSpace(kCap) != 0) return 2;
            try {
                std::vector<uint8_t> big(kCap * 2, 1);
                return big[kCap] == 1 ? 3 : 4;
            } catch (const std::bad_alloc&) {
                return 0;
            }
        },
        1024, 60, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kExited);
    EXPECT_EQ(outcome.status, 0);
}

// The limit is 1 second here instead of 60. pause() returns after a handled signal, so the loop
// keeps the child hanging.
TEST(ChildProcess, AHungChildIsStoppedAtTheTimeLimit) {
    std::vector<uint8_t> out;
    const ChildOutcome outcome = RunInChild(
        [](int) {
            for (;;) pause();
            return 0;
        },
        1024, 1, &out);
    EXPECT_EQ(outcome.end, ChildEnd::kTimedOut);
}

}  // namespace
