// The size a picture file declares, read from its header before anything is decoded: a decoder
// allocates the whole raster first, so a file of a few hundred bytes that declares 30000 × 30000
// would take 3.6 GB. Engine-internal; Texture2D::Decode and the sprite library check with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rb {

// A side longer than this is no picture the game draws (the screen's longest side is at most 8192
// and a button's picture a few hundred pixels); it would cost 64 MB and more to decode.
inline constexpr double kMaxPictureDeclaredSide = 4096;

struct DeclaredSize {
    double width = 0, height = 0;
};

// The width and height the header of a PNG, JPEG, GIF, BMP or SVG file declares; null for any
// other kind, or a header too short or broken to say.
std::optional<DeclaredSize> ReadDeclaredSize(const std::uint8_t* bytes, std::size_t size);

// Empty when a picture of w × h may be decoded; else why not ("declares 16000 x 16000 pixels, more
// than 4096 a side").
std::string PictureSizeFault(double w, double h);

// The value of attribute `name` in an SVG element's text (its attributes with a space or a line
// break before each), empty when it has none.
std::string SvgAttribute(const std::string& tag, const char* name);
// The natural size of an SVG text: its root element's width and height, else its viewBox's.
bool NaturalSize(const std::string& svg, float& w, float& h);

}  // namespace rb
