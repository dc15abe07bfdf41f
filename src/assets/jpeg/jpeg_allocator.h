#pragma once
// The one way the decoder obtains working memory: zero-filled blocks, each recorded in one of
// 100 slots so that a single releaseAll() frees everything, whatever state decoding was in.

#include <cstddef>

class JpegAllocator {
public:
    static constexpr int kSlotCount = 100;

    JpegAllocator() = default;
    JpegAllocator(const JpegAllocator&) = delete;
    JpegAllocator& operator=(const JpegAllocator&) = delete;
    ~JpegAllocator() { releaseAll(); }

    // A zero-filled block of at least `bytes` bytes, aligned to 16. On failure returns null
    // and sets code: kJpegTooManyAllocations when all slots are taken, kJpegOutOfMemory when
    // the system has no memory.
    void* allocate(size_t bytes, int& code);
    void releaseAll();
    int count() const;

private:
    void* blocks_[kSlotCount] = {};
};
