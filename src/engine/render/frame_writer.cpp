/*
 * Turns captured frames into PNG files on background threads. Write puts a frame on a bounded
 * queue, a thread in Work takes it off, and Put drops the alpha, runs EncodePng, writes the file
 * and saves the pixel buffer for Buffer to hand out again. One mutex guards the queue, the
 * counters, the spare buffers and the faults; one condition variable announces changes to them, so
 * each waiter rechecks its own condition. Write returns no error: failures gather as text until
 * TakeFaults, and Flush must come first to have those of frames still in work.
 */
#include "engine/render/frame_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace rb {

// ---------------------------------------------------------------------------------------------
// PNG encoding
// ---------------------------------------------------------------------------------------------

namespace {

// zlib's fastest level: a fifth of the time of its default for frames a tenth larger.
constexpr int kCompressionLevel = 1;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kMaxChunk = 0x7fffffff;  // a chunk's length field is 31 bits

// PNG integers go high byte first; shifting them out makes the machine's byte order irrelevant.
// 1280 (0x500) becomes 00 00 05 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

// Closes the chunk whose length field starts at `start`: its length, then the CRC of type and data.
void EndChunk(std::vector<std::uint8_t>& out, std::size_t start) {
    // The 8 bytes left out are the length field and the type, so IEND, which has no data, gets
    // length 0.
    const std::size_t data = out.size() - start - 8;
    for (int i = 0; i < 4; ++i) out[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data >> (24 - 8 * i));
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + start + 4, static_cast<uInt>(data + 4));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

// The length is unknown until the data is in, so a zero holds its place and EndChunk fills it in.
// What is returned is an index, not a pointer, because the vector may move as the chunk grows.
std::size_t BeginChunk(std::vector<std::uint8_t>& out, const char type[4]) {
    const std::size_t start = out.size();
    PutU32(out, 0);
    out.insert(out.end(), type, type + 4);
    return start;
}

}  // namespace

bool EncodePng(const std::uint8_t* pixels, int width, int height, int channels, std::vector<std::uint8_t>& png,
               std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    png.clear();
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return fail("no picture to encode");
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t raw = (row + 1) * static_cast<std::size_t>(height);  // each row leads with its filter byte

    z_stream z{};
    if (deflateInit(&z, kCompressionLevel) != Z_OK) return fail("zlib cannot start");
    // The worst case for this stream: with that much room, deflate never has to stop for more
    // output space.
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(raw));
    // Besides the format's limit, this keeps the bound within zlib's 32-bit avail_out.
    if (bound > kMaxChunk) {
        deflateEnd(&z);
        return fail("the picture is too large for one PNG data chunk");
    }
    // Room for the signature, IHDR (12 bytes of framing around 13 of data), IDAT's framing and
    // worst case, and IEND, so the appends below do not reallocate.
    png.reserve(sizeof kSignature + 25 + 12 + bound + 12);
    png.insert(png.end(), kSignature, kSignature + sizeof kSignature);

    std::size_t c = BeginChunk(png, "IHDR");
    PutU32(png, static_cast<std::uint32_t>(width));
    PutU32(png, static_cast<std::uint32_t>(height));
    const std::uint8_t colourType = channels == 4 ? 6 : 2;  // truecolour with or without alpha
    const std::uint8_t header[5] = {8, colourType, 0, 0, 0};  // 8 bits, deflate, adaptive filters, no interlace
    png.insert(png.end(), header, header + 5);
    EndChunk(png, c);

    c = BeginChunk(png, "IDAT");
    const std::size_t data = png.size();
    // deflate writes straight into the vector, which is cut back to the bytes really used once the
    // stream ends.
    png.resize(data + bound);
    z.next_out = png.data() + data;
    z.avail_out = static_cast<uInt>(bound);
    // Filter type 0 means none. It is fed as a one-byte input before each row, which spares
    // copying the pixels into a buffer with the filter bytes between them.
    Bytef filterNone = 0;
    int rc = Z_OK;
    for (int y = 0; y < height && rc == Z_OK; ++y) {
        z.next_in = &filterNone;
        z.avail_in = 1;
        rc = deflate(&z, Z_NO_FLUSH);
        z.next_in = const_cast<Bytef*>(pixels + static_cast<std::size_t>(y) * row);
        z.avail_in = static_cast<uInt>(row);
        if (rc == Z_OK) rc = deflate(&z, Z_NO_FLUSH);
    }
    // Pushes out what zlib still holds. Only Z_STREAM_END means a complete stream; after a failed
    // row this is skipped and rc keeps the row's error.
    if (rc == Z_OK) rc = deflate(&z, Z_FINISH);
    const std::size_t written = bound - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        png.clear();
        return fail("zlib failed to compress the picture");
    }
    png.resize(data + written);
    EndChunk(png, c);

    c = BeginChunk(png, "IEND");
    EndChunk(png, c);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The writer
// ---------------------------------------------------------------------------------------------

namespace {
// Spare frame buffers kept for reuse; more would only hold memory.
constexpr std::size_t kMaxSpare = 4;
// Enough to keep every core busy on a desktop; more only adds queued memory.
constexpr int kMaxWorkers = 3;

// False, with the reason, when the file is not written in full.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& why) {
    // Cleared so that an old value is not reported as the cause if a call fails without setting
    // errno.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = errno ? std::strerror(errno) : "cannot open it";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) why = errno ? std::strerror(errno) : "write failed";
    // Data may still sit in the stream's buffer, so a full disk can show first at fclose. An
    // earlier failure keeps its own reason.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        why = errno ? std::strerror(errno) : "close failed";
    }
    return ok;
}

// 0xAARRGGBB words to R, G, B bytes.
void ToRgb(const std::vector<std::uint8_t>& argb, std::vector<std::uint8_t>& rgb) {
    const std::size_t n = argb.size() / 4;
    const std::uint8_t* in = argb.data();
    std::uint8_t* out = rgb.data();
    for (std::size_t i = 0; i < n; ++i, in += 4, out += 3) {
        std::uint32_t p;
        // Reads the word in the machine's byte order at any alignment; the shifts then pick
        // channels by value, so 0xFF102030 gives 10 20 30.
        std::memcpy(&p, in, 4);
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
    }
}
}  // namespace

int FrameWriter::WorkersFor(unsigned hardwareThreads) {
    // hardware_concurrency may return 0 when it cannot tell; that makes -1 here and is raised to
    // 1. Four threads give 3 workers, and so do sixteen.
    return std::clamp(static_cast<int>(hardwareThreads) - 1, 1, kMaxWorkers);
}

FrameWriter::FrameWriter(int workers, std::size_t queueBytes) : queueBytes_(queueBytes) {
    try {
        for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked, or none: Write then writes each frame itself.
    }
}

FrameWriter::~FrameWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, or a worker that has just checked its condition could go to sleep
        // and miss the wake-up. Workers leave only once the queue is empty, so the joins wait for
        // the queued frames.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

std::vector<std::uint8_t> FrameWriter::Buffer(std::size_t bytes) {
    std::vector<std::uint8_t> b;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // Outside the lock, since growing may allocate and zero megabytes. A reused buffer still holds
    // old pixels, so the caller must fill it whole.
    b.resize(bytes);
    return b;
}

void FrameWriter::Write(std::string path, int width, int height, std::vector<std::uint8_t> argb) {
    if (workers_.empty()) {
        Frame f{std::move(path), width, height, std::move(argb)};
        std::vector<std::uint8_t> rgb, png;
        Put(f, rgb, png);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // A frame larger than the whole budget still goes, alone.
    changed_.wait(lock, [&] { return queue_.empty() || queuedBytes_ + argb.size() <= queueBytes_; });
    // Counted before the next line moves argb away and leaves it without its size.
    queuedBytes_ += argb.size();
    queue_.push_back(Frame{std::move(path), width, height, std::move(argb)});
    lock.unlock();
    // Workers, Write and Flush share this variable; waking just one could pick a waiter whose
    // condition still fails.
    changed_.notify_all();
}

void FrameWriter::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough: a frame taken from it is still being compressed or written
    // while busy_ is above 0.
    changed_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

std::vector<std::string> FrameWriter::TakeFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(faults_, {});
}

// Call without holding the mutex: it is locked at the end, and encoding before that runs unlocked
// so that frames compress in parallel. rgb and png are the worker's own and keep their capacity
// between frames.
void FrameWriter::Put(Frame& f, std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& png) {
    std::string why;
    // EncodePng reads width × height × 3 bytes without knowing the buffer's length, so a mismatch
    // has to stop here.
    bool ok = f.width > 0 && f.height > 0 &&
              f.argb.size() == static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 4;
    if (!ok) why = "the frame's size does not match its pixels";
    if (ok) {
        rgb.resize(f.argb.size() / 4 * 3);
        ToRgb(f.argb, rgb);
        ok = EncodePng(rgb.data(), f.width, f.height, 3, png, &why) && WriteFile(f.path, png, why);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ok) faults_.push_back("cannot write " + f.path + ": " + why);
    if (spare_.size() < kMaxSpare) spare_.push_back(std::move(f.argb));
}

void FrameWriter::Work() {
    std::vector<std::uint8_t> rgb, png;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to write
        Frame f = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= f.argb.size();
        // Raised under the same lock as the pop, so Flush cannot find the queue empty with this
        // frame uncounted.
        ++busy_;
        lock.unlock();
        changed_.notify_all();  // room in the queue

        Put(f, rgb, png);

        lock.lock();
        --busy_;
        changed_.notify_all();  // Flush may be waiting
    }
}

}  // namespace rb
