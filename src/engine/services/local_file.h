// Reading a local file that outside data names (an address, a path to share): only a regular file,
// no longer than a cap, without blocking on a pipe or a device. Engine-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rb {

struct LocalFile {
    enum class Fault { None, Open, NotRegular, TooLarge, Read };
    Fault fault = Fault::None;
    std::string reason;  // the system's words for Open and Read
    std::vector<std::uint8_t> bytes;
};

LocalFile ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace rb
