/*
 * Chooses between the build's data folder and one filled on the spot. showDataFolder asks
 * showDataBuilt once, and that answer also settles whether the pictures are copied or encoded by
 * writeTestJpeg. The font comes from the build's folder in either case.
 */
#include "support/show_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "support/ogg_writer.h"

namespace fs = std::filesystem;

namespace {

// Names without ".jpg". The check and the filling both walk this list, so a name added here is at
// once required of the build and written to the scratch folder.
const char* const kTextures[] = {"superfilm3", "512c", "envmap5ac", "leaf", "leafa", "blob41b",
                                 "text",       "kirrow", "vantrel", "bemly", "lorb", "round1"};

}  // namespace

bool writeTestJpeg(const std::string& path, int size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(size);
    cinfo.image_height = static_cast<JDIMENSION>(size);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that has to be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Integer division stays below 255: at size 64 the last column gives 63 * 255 / 64 =
            // 251.
            row[x * 3] = static_cast<unsigned char>(x * 255 / size);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 255 / size);
            row[x * 3 + 2] = static_cast<unsigned char>((x ^ y) & 0xff);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only here, so a full disk can still turn the result to
    // false.
    return std::fclose(file) == 0;
}


fs::path showFontFile() { return fs::path(HALVEX_TEST_DATA_DIR) / "fonts" / "DejaVuSans-Bold.ttf"; }

bool showDataBuilt() {
    if (std::getenv("HALVEX_TEST_WITHOUT_DATA")) return false;
    const fs::path built = HALVEX_TEST_DATA_DIR;
    bool complete = fs::exists(built / kShowMusicFile);
    for (const char* name : kTextures)
        complete = complete && fs::exists(built / "textures" / (std::string(name) + ".jpg"));
    return complete;
}

fs::path showDataFolder(const fs::path& folder, bool withMusic) {
    const fs::path built = HALVEX_TEST_DATA_DIR;
    const bool complete = showDataBuilt();
    // A complete build without music wanted still goes on to the copy, because the build's folder
    // holds the track.
    if (complete && withMusic) return built;

    fs::create_directories(folder / "music");
    fs::create_directories(folder / "textures");
    fs::create_directories(folder / "fonts");
    // Overwriting lets the same folder be filled again; a missing font throws, as no error_code is
    // passed.
    fs::copy_file(showFontFile(), folder / "fonts" / showFontFile().filename(), fs::copy_options::overwrite_existing);
    for (const char* name : kTextures) {
        const fs::path target = folder / "textures" / (std::string(name) + ".jpg");
        if (complete) {
            fs::copy_file(built / "textures" / target.filename(), target, fs::copy_options::overwrite_existing);
        } else {
            writeTestJpeg(target.string(), std::strcmp(name, "512c") == 0 ? 512 : 64);
        }
    }
    if (withMusic)
        writeOggVorbis((folder / kShowMusicFile).string(), 44100, 2, sineSamples(44100, 2, 2.0, 220.0, 0.5), 0.1f);
    return folder;
}
