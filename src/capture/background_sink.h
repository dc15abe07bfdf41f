#pragma once
// Hands the frames to another sink on a thread of its own, so that encoding a picture or
// waiting for the encoder to take it happens while the next frame is drawn. Every frame
// reaches the other sink once, in the order given; at most `depth` frames wait for it (the
// caller then waits for room). A failure of the other sink is reported by the next write, or
// by finish, with the other sink's message; no frame after it is written.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/frame_sink.h"

class BackgroundSink final : public FrameSink {
public:
    explicit BackgroundSink(std::unique_ptr<FrameSink> inner, std::size_t depth = 2);
    // Lets the frames already given reach the other sink, then ends the thread.
    ~BackgroundSink() override;

    // Opens the other sink on the caller's thread, then starts the thread.
    bool open(int width, int height, std::string& error) override;
    // Copies the frame and returns once it is queued.
    bool write(const uint8_t* rgb, long frameNumber, double showTime, std::string& error) override;
    // Waits for every queued frame to be written, then finishes the other sink.
    bool finish(std::string& error) override;

private:
    struct Frame {
        std::vector<uint8_t> rgb;
        long number = 0;
        double showTime = 0.0;
    };

    void writeQueued();
    void stop();

    std::unique_ptr<FrameSink> inner_;
    std::size_t depth_;
    std::size_t frameBytes_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> queued_;       // oldest first
    std::vector<Frame> spare_;       // written frames whose memory is reused
    bool writing_ = false;           // the thread is writing a frame it took from the queue
    bool stopping_ = false;
    bool failed_ = false;
    std::string failure_;            // the other sink's message
    std::thread thread_;
};
