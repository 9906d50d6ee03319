/*
 * Turns encoded pictures into plain RGBA pixel arrays and writes such arrays back out as PNG or
 * JPEG, using SDL and SDL_image. Decoding checks the size declared in the header first, then
 * decodes, converts to one pixel format and copies the rows into the texture's own storage. Both
 * ways of writing wrap that storage in a temporary surface without copying it. Failures come back
 * as a null or false result, with the reason in the caller's error string when decoding and in the
 * log when saving to a path.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/render/picture_size.h"
#include "platform/debug.h"
#include "platform/render.h"

namespace rb {

namespace {
// Source of each texture's uid_. It is atomic so that textures made on different threads get
// different numbers, and it starts at 1.
std::atomic<std::uint64_t> g_textureUid{1};

// Only the text is lowercased, so the suffix must be given in lower case: "SHOT.JPG" matches
// ".jpg".
bool EndsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// An SDL stream that appends to a byte vector.
struct VectorStream {
    // The stream borrows the vector, which must outlive it; closing frees only the stream.
    static SDL_RWops* Open(std::vector<std::uint8_t>* out) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->hidden.unknown.data1 = out;
        rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size()); };
        // Seeking moves nothing and answers with the end position, so this stream suits only
        // writers that go straight from start to finish.
        rw->seek = [](SDL_RWops* c, Sint64, int) -> Sint64 { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size()); };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t num) -> size_t {
            auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
            const auto* b = static_cast<const std::uint8_t*>(p);
            v->insert(v->end(), b, b + size * num);
            // SDL expects the number of objects written, not the number of bytes.
            return num;
        };
        rw->close = [](SDL_RWops* c) -> int {
            SDL_FreeRW(c);
            return 0;
        };
        return rw;
    }
};
}  // namespace

// Negative sides become 0, and every pixel starts as transparent black. pixels_ is sized from
// width_ and height_, so those two must be declared before it in the class.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0),
      uid_(g_textureUid++) {}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "no bytes";
        return nullptr;
    }
    // Measured before decoding: the decoder would take the whole raster first.
    const std::optional<DeclaredSize> declared = ReadDeclaredSize(bytes.data(), bytes.size());
    if (!declared) {
        if (error) *error = "not a picture whose size can be read (PNG, JPEG, GIF, BMP or SVG)";
        return nullptr;
    }
    if (std::string why = PictureSizeFault(declared->width, declared->height); !why.empty()) {
        if (error) *error = "the picture " + why;
        return nullptr;
    }
    // SDL takes the length as an int, so a larger buffer would be cut by the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "too many bytes";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream to IMG_Load_RW, which closes it even when loading fails.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        if (error) *error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any processor, which is the order
    // GetPixel reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // A surface row may be padded to its pitch while pixels_ has no gaps, so rows are copied one
    // by one.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(t->pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

// Row 0 comes first in memory. In a picture 4 pixels wide, (1, 2) starts at byte (2 * 4 + 1) * 4 =
// 36. Points outside read as clear.
Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return Color::Bytes(p[0], p[1], p[2], p[3]);
}

namespace {
// The surface points into the texture's own pixels, so the texture must outlive it; freeing the
// surface leaves them alone. The const_cast is acceptable because the savers only read.
SDL_Surface* AsSurface(const Texture2D& t) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(t.pixels().data()), t.width(), t.height(), 32,
                                              t.width() * 4, SDL_PIXELFORMAT_RGBA32);
}
}  // namespace

// The bytes in out are a whole picture only when this returns true; a failed write may leave some
// behind.
bool Texture2D::EncodeToPNG(std::vector<std::uint8_t>& out) const {
    out.clear();
    SDL_Surface* s = AsSurface(*this);
    if (!s) return false;
    SDL_RWops* rw = VectorStream::Open(&out);
    int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    return rc == 0 && !out.empty();
}

bool Texture2D::Save(const std::string& path) const {
    SDL_Surface* s = AsSurface(*this);
    if (!s) {
        Debug::LogWarning("cannot save " + path + ": " + SDL_GetError());
        return false;
    }
    int rc;
    // The extension picks the format, and any name other than these two is written as PNG. JPEG
    // has no alpha channel, so transparency is lost there.
    if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) rc = IMG_SaveJPG(s, path.c_str(), 90);
    else rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) Debug::LogWarning("cannot save " + path + ": " + IMG_GetError());
    return rc == 0;
}

}  // namespace rb
