#pragma once
// Byte sources for JpegDecoder. The decoder pulls bytes through read(); a source reports the
// end of its data through the end-of-data flag and a failure by returning -1.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class JpegStream {
public:
    virtual ~JpegStream() = default;

    // Stores up to maxBytes bytes at destination and returns how many (0..maxBytes), or -1 on
    // a read error. Sets endOfData once the source is exhausted.
    virtual int read(uint8_t* destination, int maxBytes, bool& endOfData) = 0;
    // Called once by a decoder when it takes the stream.
    virtual void attach() {}
    // Called by a decoder that gives the stream up because of an error.
    virtual void detach() {}
};

// Reads a file opened with mode "rb".
class JpegFileStream : public JpegStream {
public:
    JpegFileStream() = default;
    JpegFileStream(const JpegFileStream&) = delete;
    JpegFileStream& operator=(const JpegFileStream&) = delete;
    ~JpegFileStream() override;

    // Closes any file still open, clears both flags and opens path; the caller tests whether
    // file is null.
    void open(const char* path);
    void close();
    int read(uint8_t* destination, int maxBytes, bool& endOfData) override;

    FILE* file = nullptr;
    bool atEnd = false;   // the file has been read to its end
    bool failed = false;  // a read error occurred
};

// Reads a block of memory that the caller keeps alive while the decoder uses it.
class JpegMemoryStream : public JpegStream {
public:
    JpegMemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int read(uint8_t* destination, int maxBytes, bool& endOfData) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
