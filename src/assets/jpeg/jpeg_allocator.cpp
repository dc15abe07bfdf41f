#include "assets/jpeg/jpeg_allocator.h"

#include <cstdint>
#include <cstdlib>

#include "assets/jpeg/jpeg_error.h"

namespace {
constexpr size_t kAlignment = 16;
}

void* JpegAllocator::allocate(size_t bytes, int& code) {
    for (void*& slot : blocks_) {
        if (slot) continue;
        // calloc hands out zeroed pages lazily, which keeps the large coefficient buffers of
        // progressive files cheap until they are written.
        void* block = std::calloc(bytes + kAlignment, 1);
        if (!block) {
            code = kJpegOutOfMemory;
            return nullptr;
        }
        slot = block;
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        return reinterpret_cast<void*>((address + kAlignment - 1) & ~(kAlignment - 1));
    }
    code = kJpegTooManyAllocations;
    return nullptr;
}

void JpegAllocator::releaseAll() {
    for (void*& slot : blocks_) {
        std::free(slot);
        slot = nullptr;
    }
}

int JpegAllocator::count() const {
    int n = 0;
    for (void* slot : blocks_) n += slot != nullptr;
    return n;
}
