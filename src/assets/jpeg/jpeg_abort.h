#pragma once
// The decoder's abort path. A failed check throws JpegAbort with its error code; the public
// operations of JpegDecoder catch it, store the code, release everything and return, so no
// exception ever leaves the decoder.

struct JpegAbort {
    int code;
};

[[noreturn]] inline void jpegFail(int code) { throw JpegAbort{code}; }
