// Freed heap memory stays in the process: a frame's worth of blocks, filled and freed as the
// GL driver does every frame, is taken again without the kernel mapping a single page anew.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/memory_reuse.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;  // llvmpipe's bins grow by blocks of this size
constexpr int kBlocks = 256;                      // 16 MiB, a busy frame's bins
constexpr long kPages = static_cast<long>(kBlocks * kBlockBytes / 4096);

// Both helpers go unused where the test is skipped (sanitizer builds, other C libraries).
[[maybe_unused]] long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults taken while a frame's blocks are allocated and filled; the blocks are freed after.
[[maybe_unused]] long faultsOfOneFrame() {
    std::vector<void*> blocks(kBlocks);
    const long before = minorFaults();
    for (void*& block : blocks) {
        block = std::malloc(kBlockBytes);
        std::memset(block, 1, kBlockBytes);
    }
    const long faults = minorFaults() - before;
    for (void* block : blocks) std::free(block);
    return faults;
}

TEST(MemoryReuse, FreedBlocksAreTakenAgainWithoutPageFaults) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only glibc's own allocator has the setting";
#else
    faultsOfOneFrame();  // the heap grows to its size once
    const long byDefault = faultsOfOneFrame();
    if (byDefault < kPages / 2) GTEST_SKIP() << "this C library keeps freed memory by itself";
    platform::keepFreedMemoryForReuse();
    faultsOfOneFrame();
    EXPECT_LT(faultsOfOneFrame(), kPages / 20) << "by default " << byDefault << " of " << kPages << " pages fault";
#endif
}

}  // namespace
