// The one reader of local files. Every file the game reads (scenes, prefabs, input scripts, pictures,
// fonts, sounds, the remote configuration's file://, a picture to share) comes through here: only a
// regular file (a link is followed only to one), no longer than the cap its kind sets, opened without
// blocking, so that a pipe or a device named in its place is refused at once rather than waited on
// or read for ever. Files the game writes are opened through OpenOutputFile for the same reasons.
// Engine-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rb {

struct LocalFile {
    enum class Fault { None, Open, NotRegular, TooLarge, Read };
    Fault fault = Fault::None;
    std::string reason;  // the system's words for Open and Read; the kind of file for NotRegular
    int error = 0;       // errno for Open and Read; EISDIR for a folder
    std::uint64_t size = 0;  // as the file system gave it, for TooLarge
    std::vector<std::uint8_t> bytes;

    explicit operator bool() const { return fault == Fault::None; }
    // The fault in a few words, for a message that names the file first: "No such file or
    // directory", "not a regular file but a pipe", "larger than the cap of 8 MB (209715200 bytes)".
    std::string Why(std::size_t maxBytes) const;
};

// The bytes of the regular file at `path`, no more than `maxBytes` of them.
LocalFile ReadRegularFile(const std::string& path, std::size_t maxBytes);
// The same checks without reading, for a file a library opens by its name (a font, a sound):
// `bytes` stays empty.
LocalFile CheckRegularFile(const std::string& path, std::size_t maxBytes);

// Opens `path` for writing (created when missing, emptied unless `append`) without blocking on the
// open: a folder, a pipe, a socket or a block device is refused, with the reason in *why; a regular
// file and a character device (a terminal, /dev/null, /dev/full) are taken. The descriptor is
// blocking again once open. -1 on a fault.
int OpenOutputFile(const std::string& path, bool append, std::string* why);

// Writes all of `bytes` to `fd`, through interruptions; false with errno set when it could not.
// A reader that went away is a failed write (EPIPE), never a signal that ends the game.
bool WriteAll(int fd, const void* bytes, std::size_t size);

}  // namespace rb
