/*
 * Encodes a stereo buffer to an Ogg Vorbis file in one call. Samples go into the analyser in
 * chunks, come back as blocks, pass through the bitrate stage as packets and are gathered into
 * pages, which are written to disk. The ok flag stays false after the first failed write, which
 * stops further writing but still lets the cleanup run. A false result can leave an empty or
 * partial file at the path.
 */
#include "ogg_out.h"

#include <algorithm>
#include <cstdio>

#include <vorbis/vorbisenc.h>

namespace {

// A fixed stream serial number: the file must come out byte for byte the same every time.
constexpr int kSerial = 0x4f72726e;

// A short write counts as failure, and the body is not attempted once the header has failed.
bool writePage(FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, float quality, const std::string& title,
                    const std::string& artist) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kSampleRate, quality) != 0) {
        std::fprintf(stderr, "assetgen: the Vorbis encoder refuses quality %.2f\n", static_cast<double>(quality));
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", artist.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    bool ok = true;
    ogg_page page;
    ogg_packet packet;
    {
        ogg_packet header, headerComment, headerCode;
        // The three header packets must enter the stream before any audio, because a decoder needs
        // them to set itself up.
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // The headers end on a page of their own, as players expect.
        while (ogg_stream_flush(&stream, &page) != 0) ok = ok && writePage(file, page);
    }

    constexpr size_t kChunk = 4096;
    size_t position = 0;
    bool finished = false;
    while (!finished && ok) {
        // Position grows by exactly the count taken, so the subtraction cannot go below zero. A
        // track of 10000 frames is fed as 4096, 4096, 1808 and then 0.
        const size_t count = std::min(kChunk, audio.frames() - position);
        if (count == 0) {
            // A count of zero tells libvorbis that the input is over, so it releases its last
            // blocks and marks the final packet as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The buffer belongs to libvorbis and holds one array per channel; it is filled here
            // and then reported through vorbis_analysis_wrote.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                buffer[0][i] = audio.left[position + i];
                buffer[1][i] = audio.right[position + i];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        // One chunk may yield no block or several, so each stage is drained before more samples go
        // in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the bitrate stage below hands them out.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    ok = ok && writePage(file, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // Ends the loop even if the last page was not full enough for pageout; the flush after the
        // loop writes what remains.
        if (count == 0) finished = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) ok = ok && writePage(file, page);

    ogg_stream_clear(&stream);
    // The block and the analyser state depend on the info, so that is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Flushing brings out errors on data still held in the stdio buffer.
    ok = ok && std::fflush(file) == 0;
    std::fclose(file);
    if (!ok) std::fprintf(stderr, "assetgen: error writing %s\n", path.c_str());
    return ok;
}
