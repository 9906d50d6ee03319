#include "engine/render/picture_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

namespace rb {

namespace {

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t Big16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t Little16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::int32_t Little32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
}

// PNG: the signature, then the IHDR chunk first of all, width and height as its first two words.
std::optional<DeclaredSize> Png(const std::uint8_t* b, std::size_t n) {
    if (n < 24 || std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
    return DeclaredSize{static_cast<double>(Big32(b + 16)), static_cast<double>(Big32(b + 20))};
}

// JPEG: markers up to the first start-of-frame (SOF0 to SOF15 but DHT, JPG and DAC), whose height
// and width follow its precision byte. Every other segment is skipped by its length.
std::optional<DeclaredSize> Jpeg(const std::uint8_t* b, std::size_t n) {
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
            i += 2;
            continue;
        }
        const std::size_t length = Big16(b + i + 2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (i + 9 > n) return std::nullopt;
            return DeclaredSize{static_cast<double>(Big16(b + i + 7)), static_cast<double>(Big16(b + i + 5))};
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // the end, or image data before any frame
        i += 2 + length;
    }
    return std::nullopt;
}

// GIF: the logical screen's width and height; every frame lies within it.
std::optional<DeclaredSize> Gif(const std::uint8_t* b, std::size_t n) {
    if (n < 10) return std::nullopt;
    return DeclaredSize{static_cast<double>(Little16(b + 6)), static_cast<double>(Little16(b + 8))};
}

// BMP: the info header's width and height (a negative height is a picture stored top down).
std::optional<DeclaredSize> Bmp(const std::uint8_t* b, std::size_t n) {
    if (n < 26) return std::nullopt;
    const std::uint32_t header = static_cast<std::uint32_t>(Little32(b + 14));
    if (header == 12) return DeclaredSize{static_cast<double>(Little16(b + 18)), static_cast<double>(Little16(b + 20))};
    return DeclaredSize{std::fabs(static_cast<double>(Little32(b + 18))), std::fabs(static_cast<double>(Little32(b + 22)))};
}

// "12", "12px", "12.5pt" → 12.5; units other than px are taken as px (authored files use px).
float ParseLength(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::string SvgAttribute(const std::string& tag, const char* name) {
    std::string key = std::string(" ") + name + "=";
    std::size_t p = tag.find(key);
    if (p == std::string::npos) {
        key = std::string("\n") + name + "=";
        p = tag.find(key);
    }
    if (p == std::string::npos) return {};
    p += key.size();
    if (p >= tag.size()) return {};
    char q = tag[p];
    if (q != '"' && q != '\'') return {};
    std::size_t e = tag.find(q, p + 1);
    if (e == std::string::npos) return {};
    return tag.substr(p + 1, e - p - 1);
}

bool NaturalSize(const std::string& svg, float& w, float& h) {
    std::size_t s = svg.find("<svg");
    if (s == std::string::npos) return false;
    std::size_t e = svg.find('>', s);
    if (e == std::string::npos) return false;
    std::string tag = svg.substr(s, e - s);
    std::replace(tag.begin(), tag.end(), '\t', ' ');
    w = ParseLength(SvgAttribute(tag, "width"));
    h = ParseLength(SvgAttribute(tag, "height"));
    if (w > 0 && h > 0) return true;
    std::istringstream vb(SvgAttribute(tag, "viewBox"));
    float x = 0, y = 0;
    if (vb >> x >> y >> w >> h && w > 0 && h > 0) return true;
    return false;
}

std::optional<DeclaredSize> ReadDeclaredSize(const std::uint8_t* b, std::size_t n) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(b, kPng, 8) == 0) return Png(b, n);
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Jpeg(b, n);
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return Gif(b, n);
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return Bmp(b, n);
    const std::string_view text(reinterpret_cast<const char*>(b), n);
    if (text.find("<svg") != std::string_view::npos) {
        float w = 0, h = 0;
        if (NaturalSize(std::string(text), w, h)) return DeclaredSize{w, h};
    }
    return std::nullopt;
}

std::string PictureSizeFault(double w, double h) {
    if (std::isfinite(w) && std::isfinite(h) && w <= kMaxPictureDeclaredSide && h <= kMaxPictureDeclaredSide) return {};
    char text[96];
    std::snprintf(text, sizeof text, "declares %.0f x %.0f pixels, more than %.0f a side", std::isfinite(w) ? w : 0.0,
                  std::isfinite(h) ? h : 0.0, kMaxPictureDeclaredSide);
    return text;
}

}  // namespace rb
