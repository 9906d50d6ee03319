// Captured frames to PNG files, quickly enough to keep up with the frame rate: frames are
// compressed on worker threads behind a bounded queue, with zlib's fastest level and no row
// filters (flat game colours compress well without them, and filtering costs as much again).
// Engine-internal; the render system's --capture uses it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rb {

// An 8-bit RGB (3 channels) or RGBA (4) picture, rows top to bottom without padding, as a PNG file
// in memory. False, with the reason, only when zlib fails.
bool EncodePng(const std::uint8_t* pixels, int width, int height, int channels, std::vector<std::uint8_t>& png,
               std::string* error = nullptr);

class FrameWriter {
public:
    // Workers: how many frames compress at once; queueBytes: how many bytes of pixels may wait for
    // them (at least one frame does) before Write waits, so memory stays bounded at any frame size.
    FrameWriter(int workers, std::size_t queueBytes);
    ~FrameWriter();  // every frame handed in is written first
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // A buffer for the next frame's pixels (reused from frames already written).
    std::vector<std::uint8_t> Buffer(std::size_t bytes);
    // Queues a frame for `path`: width × height pixels, rows top to bottom without padding, each a
    // 32-bit 0xAARRGGBB value in the machine's byte order (SDL's ARGB8888, the frame's own format,
    // so reading it off the renderer is a plain copy). Alpha is dropped: a frame is opaque. Waits
    // while the queue is full; never drops a frame.
    void Write(std::string path, int width, int height, std::vector<std::uint8_t> argb);
    // Waits until every frame handed in is written.
    void Flush();
    // Faults since the last call ("cannot write PATH: reason"), oldest first.
    std::vector<std::string> TakeFaults();
    // The number of workers a machine with `hardwareThreads` gets: the main thread keeps one.
    static int WorkersFor(unsigned hardwareThreads);

private:
    struct Frame {
        std::string path;
        int width = 0, height = 0;
        std::vector<std::uint8_t> argb;
    };
    void Work();
    // Compresses and writes one frame (any thread), keeping its buffer and any fault.
    void Put(Frame& f, std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& png);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> queue_;
    std::size_t queuedBytes_ = 0;
    const std::size_t queueBytes_;
    int busy_ = 0;  // frames taken by workers and not yet written
    bool stopping_ = false;
    std::vector<std::vector<std::uint8_t>> spare_;
    std::vector<std::string> faults_;
    std::vector<std::thread> workers_;
};

}  // namespace rb
