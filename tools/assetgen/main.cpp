// assetgen: writes the show's pictures (textures/*.jpg) and music (music/[Vantrel] Orrinade.ogg)
// into a data folder, and on request preview sheets of them.
//
//   assetgen DATA_DIR                  generate into DATA_DIR
//   assetgen --preview DIR [DATA_DIR]  also write DIR/contact-sheet.png and DIR/spectrogram.png
//                                      (without DATA_DIR the assets go into DIR as well)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "catalogue.h"
#include "jpeg_out.h"
#include "lettering.h"
#include "music.h"
#include "ogg_out.h"
#include "preview.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMusicFile = "[Vantrel] Orrinade.ogg";
// Vorbis VBR quality: about 128 kbit/s for this material.
constexpr float kVorbisQuality = 0.4f;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes through a temporary name and renames, so an interrupted run never leaves a
// half-written file that the build would take as finished.
template <typename Write>
bool writeAtomically(const fs::path& path, Write write) {
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. The callback receives this path, not the final one, and must have closed the file by
    // the time it returns true.
    const fs::path partial = path.string() + ".part";
    if (!write(partial.string())) return false;
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot rename %s: %s\n", partial.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Returns the exit status for a bad command line; the help option prints the same text but ignores
// this value and exits with 0.
int usage() {
    std::fprintf(stderr, "usage: assetgen DATA_DIR\n       assetgen --preview DIR [DATA_DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    std::string previewDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the folder, whatever it looks like. A trailing --preview
        // without a folder falls through to the usage error, as do unknown options and a second
        // data folder.
        if (arg == "--preview" && i + 1 < argc) {
            previewDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && dataDir.empty()) {
            dataDir = arg;
        } else {
            return usage();
        }
    }
    // With only a preview folder given, the assets go there too; with neither, there is nothing to
    // write to.
    if (dataDir.empty()) dataDir = previewDir;
    if (dataDir.empty()) return usage();

    const fs::path textures = fs::path(dataDir) / "textures";
    const fs::path music = fs::path(dataDir) / "music";
    std::error_code ec;
    // The error codes are not looked at one by one: the check below asks whether the asset folders
    // exist, which also accepts folders left from an earlier run.
    fs::create_directories(textures, ec);
    fs::create_directories(music, ec);
    if (!previewDir.empty()) fs::create_directories(previewDir, ec);
    if (!fs::is_directory(textures) || !fs::is_directory(music)) {
        std::fprintf(stderr, "assetgen: cannot create the folders under %s\n", dataDir.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();

    // The music takes longest: compose, render and encode it beside the pictures.
    MusicTrack track;
    // This flag, the track and the two timings are written by the music thread and must not be
    // read here before the join.
    bool musicOk = false;
    double synthSeconds = 0, encodeSeconds = 0;
    // The lambda captures locals by reference, and destroying a joinable std::thread ends the
    // program, so no return may be placed between here and the join.
    std::thread musicThread([&] {
        const auto t0 = std::chrono::steady_clock::now();
        track = renderMusic();
        synthSeconds = secondsSince(t0);
        const auto t1 = std::chrono::steady_clock::now();
        musicOk = writeAtomically(music / kMusicFile, [&](const std::string& path) {
            return writeOggVorbis(path, track.audio, kVorbisQuality, "Orrinade", "Vantrel");
        });
        encodeSeconds = secondsSince(t1);
    });

    bool picturesOk = true;
    // The face stays open until main ends because the preview sheets are lettered with it as well.
    const auto face = Lettering::openBoldSans();
    if (!face) {
        // A missing face only marks the run as failed; the music is still finished and written
        // before the exit status is decided.
        picturesOk = false;
    } else {
        for (const PictureAsset& asset : pictureCatalogue()) {
            const Raster picture = asset.draw(*face);
            // Once one picture fails, the && skips the remaining writes, although the later
            // pictures are still drawn. Files already renamed into place stay there.
            picturesOk = picturesOk && writeAtomically(textures / asset.file, [&](const std::string& path) {
                return writeJpeg(path, picture, asset.encoding);
            });
        }
    }
    // Measured before the join, so waiting for the music does not count towards the picture time.
    const double pictureSeconds = secondsSince(start);
    musicThread.join();
    // The join above makes the thread's results visible here. A failure in either half ends the
    // run before any preview is made.
    if (!picturesOk || !musicOk) return 1;

    std::printf("assetgen: %zu pictures in %.2f s; music %.1f s long: synthesis %.2f s, encoding %.2f s; "
                "peak %.3f (limiter input %.2f); total %.2f s\n",
                pictureCatalogue().size(), pictureSeconds, static_cast<double>(track.audio.frames()) / kSampleRate,
                synthSeconds, encodeSeconds, static_cast<double>(track.peak), static_cast<double>(track.limiterInput),
                secondsSince(start));

    if (!previewDir.empty()) {
        const fs::path sheet = fs::path(previewDir) / "contact-sheet.png";
        const fs::path spectrogram = fs::path(previewDir) / "spectrogram.png";
        // The contact sheet is given the textures folder rather than the rasters, so it has to
        // come after the pictures are in place. The spectrogram uses the audio still in memory and
        // is skipped if the sheet fails.
        if (!writeContactSheet(textures.string(), sheet.string(), *face) ||
            !writeSpectrogram(track.audio, spectrogram.string(), *face)) {
            return 1;
        }
        std::printf("assetgen: wrote %s and %s\n", sheet.c_str(), spectrogram.c_str());
    }
    return 0;
}
