/*
 * Encodes interleaved float samples to an Ogg Vorbis file with libvorbis and libogg, and makes
 * sine samples to feed it. Samples go into the analysis buffer in chunks, come out as blocks, then
 * as packets, and reach the file as Ogg pages. The encoder's structures build on one another, so
 * they are set up in that order and cleared in reverse. A failed page write ends the loop, but the
 * clean-up and the closing of the file still run.
 */
#include "support/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace {

// Without flush a page comes out only once enough data has gathered; with it, whatever is pending
// is forced out. The page points into the stream's own memory, so it is written before the next
// call on the stream.
bool writePages(ogg_stream_state& stream, FILE* file, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, file) != static_cast<size_t>(page.header_len)) return false;
        if (std::fwrite(page.body, 1, page.body_len, file) != static_cast<size_t>(page.body_len)) return false;
    }
    return true;
}

}  // namespace

bool writeOggVorbis(const std::string& path, int rate, int channels, const std::vector<float>& samples,
                    float quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing closes the page after the three headers, because Vorbis audio in Ogg has to begin
    // on a fresh page.
    bool ok = writePages(stream, file, true);

    // The division drops an incomplete last frame: 5 samples on 2 channels give 2 frames. channels
    // must not be 0.
    const long frames = static_cast<long>(samples.size() / static_cast<size_t>(channels));
    long done = 0;
    bool ended = false;
    while (ok && !ended) {
        // 2500 frames go in as chunks of 1024, 1024 and 452. The next chunk is 0, which reports
        // the end of input below; the encoder then marks its last packet with e_o_s, and that ends
        // the loop.
        const long chunk = std::min<long>(1024, frames - done);
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (long i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // With no packet passed here, the block goes through the bitrate manager, which hands
            // out the finished packets.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                if (!writePages(stream, file, false)) ok = false;
                if (packet.e_o_s) ended = true;
            }
        }
    }
    ok = ok && writePages(stream, file, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose comes first so that the file is closed even after an earlier failure; buffered data
    // it cannot write also counts as a failure.
    return std::fclose(file) == 0 && ok;
}

std::vector<float> sineSamples(int rate, int channels, double seconds, double frequency, double amplitude) {
    // The frame count is cut to a whole number: 0.5 s at 44100 gives 22050 frames.
    const long frames = static_cast<long>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (long i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = v;
    }
    return out;
}
