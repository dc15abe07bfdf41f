/*
 * Supplies a decoder with bytes from a file or from memory, copying up to the requested count per
 * read() and flagging the end. The file source remembers its end or error, so later reads do not
 * touch the file.
 */
#include "assets/jpeg/jpeg_stream.h"

#include <cstring>

JpegFileStream::~JpegFileStream() { close(); }

void JpegFileStream::open(const char* path) {
    close();
    atEnd = false;
    failed = false;
    file = std::fopen(path, "rb");
}

void JpegFileStream::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

int JpegFileStream::read(uint8_t* destination, int maxBytes, bool& endOfData) {
    if (!file) return -1;
    if (atEnd) {
        endOfData = true;
        return 0;
    }
    if (failed) return -1;
    const size_t count = std::fread(destination, 1, static_cast<size_t>(maxBytes), file);
    // A short count means end or error, and ferror() tells which. A file that exactly fills the
    // request reports its end on the next read.
    if (count < static_cast<size_t>(maxBytes)) {
        if (std::ferror(file)) {
            failed = true;
            return -1;
        }
        atEnd = true;
        endOfData = true;
    }
    return static_cast<int>(count);
}

int JpegMemoryStream::read(uint8_t* destination, int maxBytes, bool& endOfData) {
    const size_t left = size_ - position_;
    size_t count = static_cast<size_t>(maxBytes);
    // With >=, the end is flagged together with the last bytes.
    if (count >= left) {
        count = left;
        endOfData = true;
    }
    if (count) std::memcpy(destination, data_ + position_, count);
    position_ += count;
    return static_cast<int>(count);
}
