/*
 * Chooses the sink from the kind that captureKind() finds for the output name. The discard sink is
 * returned bare, while the PNG and video sinks are wrapped in a BackgroundSink that takes
 * ownership of them.
 */
#include "capture/frame_sink_factory.h"

#include <filesystem>

#include "capture/background_sink.h"
#include "capture/discard_sink.h"
#include "capture/ffmpeg_sink.h"
#include "capture/png_folder_sink.h"

std::unique_ptr<FrameSink> makeFrameSink(const CaptureOptions& options, const std::string& musicFile) {
    const CaptureKind kind = captureKind(options.output);
    switch (kind) {
        case CaptureKind::Discard: return std::make_unique<DiscardSink>();
        // Encoding a picture or waiting for ffmpeg to take one is done while the next is drawn.
        case CaptureKind::Frames: return std::make_unique<BackgroundSink>(std::make_unique<PngFolderSink>(options.output));
        case CaptureKind::Mp4:
        case CaptureKind::Mkv: break;
    }
    // Only the two video kinds get this far. Width and height are not set here, since
    // FfmpegSink::open() receives them, and the preset keeps its default.
    FfmpegSinkSettings settings;
    settings.output = options.output;
    settings.overwrite = options.overwrite;
    std::error_code ec;
    settings.musicFile = std::filesystem::absolute(musicFile, ec).lexically_normal().string();
    // The switch has already returned for the other kinds, so whatever is not Mp4 here is Mkv.
    settings.container = kind == CaptureKind::Mp4 ? VideoContainer::Mp4 : VideoContainer::Mkv;
    settings.encoding.fpsNumerator = options.fpsNumerator;
    settings.encoding.fpsDenominator = options.fpsDenominator;
    settings.encoding.crf = options.crf;
    return std::make_unique<BackgroundSink>(std::make_unique<FfmpegSink>(std::move(settings)));
}
