#pragma once
// What an offline rendering run produces.

#include <limits>
#include <string>
#include <vector>

enum class CaptureKind {
    Frames,   // a folder of numbered PNG frames
    Mp4,      // H.264 + AAC in MP4, through ffmpeg
    Mkv,      // H.264 + FLAC in Matroska, through ffmpeg
    Discard,  // /dev/null: frames rendered and read back, then dropped (for measuring)
};

// What the output name asks for: /dev/null, a name ending in .mp4 or .mkv (any case), else
// a folder.
CaptureKind captureKind(const std::string& output);

struct CaptureOptions {
    std::string output;        // see CaptureKind
    long fpsNumerator = 60;    // frame rate as a fraction, 60000/1001 and the like
    long fpsDenominator = 1;
    double from = 0.0;         // frames whose show time is below are computed, not kept
    double to = std::numeric_limits<double>::infinity();  // rendering stops past this show time
    int crf = 18;              // H.264 constant rate factor: 18 looks lossless at this size
    std::string frameTimesFile;  // when set: one CSV line of timings per kept frame
    bool overwrite = false;      // existing outputs (a video, frames, the CSV) may be replaced
    // When not empty (ascending): keep only the first frame at or after each of these show
    // times, and stop after the last.
    std::vector<double> keepTimes;
    // The frame size; the 4:3 picture is the largest that fits, centred, black around it.
    int frameWidth = 800;
    int frameHeight = 600;
    int supersample = 1;  // the picture is drawn this many times larger and box-filtered down
    // Frames before the first kept one are gone through without drawing them (the seek);
    // false draws every one of them, the way to check the seek against.
    bool seek = true;
    // How many frames the seek draws before a kept frame, and redraws of each glow square;
    // below 0 the program's own choice.
    int seekWarmUp = -1;
    // A folder capture also writes each kept frame's off-screen pictures, named after them.
    bool views = false;
};
