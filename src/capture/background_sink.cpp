/*
 * Lets a caller hand over frames without waiting for the inner sink to write them. write copies
 * each frame into a bounded queue, and one thread passes them on in order. A single mutex guards
 * the queue, the spare buffers and the flags. open must succeed first; a failed inner write is
 * reported by a later write or by finish.
 */
#include "capture/background_sink.h"

#include <cstring>
#include <utility>

// With a depth of 0 no queue size would ever be below it and write would wait forever, so 1 is the
// least.
BackgroundSink::BackgroundSink(std::unique_ptr<FrameSink> inner, std::size_t depth)
    : inner_(std::move(inner)), depth_(depth < 1 ? 1 : depth) {}

BackgroundSink::~BackgroundSink() { stop(); }

bool BackgroundSink::open(int width, int height, std::string& error) {
    if (!inner_->open(width, height, error)) return false;
    frameBytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    thread_ = std::thread(&BackgroundSink::writeQueued, this);
    return true;
}

bool BackgroundSink::write(const uint8_t* rgb, long frameNumber, double showTime, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || queued_.size() < depth_; });
    if (failed_) {
        error = failure_;
        return false;
    }
    Frame frame;
    // Buffers already written are reused, which spares an allocation per frame.
    if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
    // The copy is made under the lock: it is short, and the thread only waits for it when it
    // has nothing else to write.
    frame.rgb.resize(frameBytes_);
    std::memcpy(frame.rgb.data(), rgb, frameBytes_);
    frame.number = frameNumber;
    frame.showTime = showTime;
    queued_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

bool BackgroundSink::finish(std::string& error) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue is not enough: the last frame may still be inside the inner sink, which
        // writing_ shows.
        changed_.wait(lock, [this] { return failed_ || (queued_.empty() && !writing_); });
        if (failed_) {
            error = failure_;
            return false;
        }
    }
    stop();
    return inner_->finish(error);
}

void BackgroundSink::writeQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        // Stopping alone does not end the loop: frames already queued are written first.
        if (queued_.empty() || failed_) return;
        Frame frame = std::move(queued_.front());
        queued_.pop_front();
        writing_ = true;
        // Unlocked during the slow write, so that the caller can queue more frames meanwhile.
        lock.unlock();
        std::string error;
        const bool written = inner_->write(frame.rgb.data(), frame.number, frame.showTime, error);
        lock.lock();
        writing_ = false;
        spare_.push_back(std::move(frame));
        if (!written) {
            failed_ = true;
            failure_ = error;
            // What is still queued comes after the failure and is not written.
            queued_.clear();
        }
        changed_.notify_all();
    }
}

void BackgroundSink::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Not joinable when open never started the thread or an earlier stop joined it, so the
    // destructor can follow finish.
    if (thread_.joinable()) thread_.join();
}
