#include "audio/track_prefetch.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/thread_priority.h"

namespace audio {

namespace {

// Whether the rest of a prefetched track may decode yet, and whether the decoding thread is
// done.
struct RestGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;  // the rest may decode
    bool done = false;  // the decoding thread has finished

    void letGo() {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void finish() {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
};

constexpr auto kRestDelay = std::chrono::seconds(1);

std::string gPrefetchPath;
std::future<PrefetchedTrack> gPrefetchOpening;  // the opening, or the whole when shorter or failed
std::future<PrefetchedTrack> gPrefetch;         // the whole track
std::shared_ptr<RestGate> gRestGate;

// Defined after gPrefetch, so destroyed before it: a program that ends while the rest is
// held back lets it go, and the wait for the thread in gPrefetch's destructor ends.
struct RestGateAtExit {
    ~RestGateAtExit() {
        if (gRestGate) gRestGate->letGo();
    }
} gRestGateAtExit;

}  // namespace

void prefetchTrack(const char* path) {
    dropTrackPrefetch();
    gPrefetchPath = path;
    auto opening = std::make_shared<std::promise<PrefetchedTrack>>();
    auto gate = std::make_shared<RestGate>();
    try {
        gPrefetchOpening = opening->get_future();
        gPrefetch = std::async(std::launch::async, [file = gPrefetchPath, opening, gate] {
            PrefetchedTrack result;
            bool openingHanded = false;
            auto handOver = [&](platform::DecodedTrack start) {
                opening->set_value(PrefetchedTrack{std::move(start), true, {}, false});
                openingHanded = true;
                std::unique_lock<std::mutex> lock(gate->mutex);
                const bool wanted = gate->changed.wait_for(lock, kRestDelay, [&] { return gate->open; });
                lock.unlock();
                // The rest is not needed for seconds: the window, the driver and the first
                // frames have the processor first.
                if (!wanted) platform::lowerThreadPriority();
            };
            try {
                result.decoded =
                    platform::decodeOggFile(file.c_str(), result.track, result.error, kOpeningSeconds, handOver);
            } catch (const std::exception& e) {
                // Whoever waits for the opening or the rest gets an error, never a hang.
                result = PrefetchedTrack{};
                result.error = std::string("the track cannot be decoded (") + e.what() + ")";
            }
            result.whole = true;
            if (!openingHanded) opening->set_value(result);
            gate->finish();
            return result;
        });
        gRestGate = gate;
    } catch (const std::system_error&) {
        // No thread to be had: the track is decoded in place when it is loaded.
        gPrefetchOpening = {};
        gPrefetch = {};
        gRestGate = {};
    }
}

void provideDecodedTrack(const char* path, platform::DecodedTrack track) {
    dropTrackPrefetch();
    gPrefetchPath = path;
    // Both the opening and the whole are this track, ready now: no thread is involved.
    std::promise<PrefetchedTrack> opening;
    std::promise<PrefetchedTrack> whole;
    opening.set_value(PrefetchedTrack{track, true, {}, true});
    whole.set_value(PrefetchedTrack{std::move(track), true, {}, true});
    gPrefetchOpening = opening.get_future();
    gPrefetch = whole.get_future();
}

bool trackPrefetched(const char* path) {
    return gPrefetch.valid() && gPrefetchOpening.valid() && gPrefetchPath == path;
}

PrefetchedTrack takePrefetchedTrack(bool whole) {
    PrefetchedTrack prefetched;
    if (whole) {
        gPrefetchOpening = {};
        if (gRestGate) gRestGate->letGo();
        prefetched = gPrefetch.get();
    } else {
        prefetched = gPrefetchOpening.get();
    }
    if (!prefetched.decoded) {
        if (gPrefetch.valid()) gPrefetch.get();
    } else if (prefetched.whole && gPrefetch.valid()) {
        gPrefetch.get();  // the thread is done; let it go
    }
    return prefetched;
}

std::optional<PrefetchedTrack> takeRestOfTrack(bool finished) {
    if (!finished && gPrefetch.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    return gPrefetch.get();
}

void waitForRestOfTrack() {
    if (!gRestGate) return;
    gRestGate->letGo();
    std::unique_lock<std::mutex> lock(gRestGate->mutex);
    gRestGate->changed.wait(lock, [] { return gRestGate->done; });
}

void dropTrackPrefetch() {
    if (gRestGate) gRestGate->letGo();
    gPrefetchOpening = {};
    gPrefetch = {};
    gRestGate = {};
}

}  // namespace audio
