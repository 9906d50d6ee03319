#include "engine/render/canvas.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>

#include "engine/core/local_file.h"
#include "engine/render/picture_size.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/render.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// Picture files
// ---------------------------------------------------------------------------------------------

namespace {

std::map<std::string, std::unique_ptr<SpriteInfo>, std::less<>>& SpriteTable() {
    static std::map<std::string, std::unique_ptr<SpriteInfo>, std::less<>> t;
    return t;
}

// The bundled pictures are a few KB of SVG text each; a file this large is not a picture of ours.
constexpr std::size_t kMaxPictureFileBytes = 4u << 20;

// Removes every `name="..."` attribute from an element's text.
void EraseAttribute(std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=";
    for (std::size_t p = tag.find(key); p != std::string::npos; p = tag.find(key, p)) {
        bool own = p > 0 && std::isspace(static_cast<unsigned char>(tag[p - 1]));
        std::size_t q = p + key.size();
        if (!own || q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) {
            p = q;
            continue;
        }
        std::size_t e = tag.find(tag[q], q + 1);
        if (e == std::string::npos) return;
        tag.erase(p - 1, e + 1 - (p - 1));
        p -= 1;
    }
}

// The root element's attributes, with a space in front and tabs as spaces (as Attribute reads them).
std::string RootAttributes(const std::string& svg) {
    std::size_t s = svg.find("<svg");
    std::size_t e = s == std::string::npos ? s : svg.find('>', s);
    if (e == std::string::npos) return {};
    std::string tag(1, ' ');
    tag.append(svg, s + 4, e - s - 4);
    std::replace(tag.begin(), tag.end(), '\t', ' ');
    return tag;
}

struct ViewBox {
    double x = 0, y = 0, w = 0, h = 0;
};

std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// The picture's text with its root element sized w × h and told to fill that box in both
// directions, so that it rasterises stretched instead of fitted: showing `view` when given, else
// its own view box (the natural pixels when it has none).
std::string Reframed(const SpriteInfo& info, int w, int h, const ViewBox* view = nullptr) {
    const std::string& svg = info.svg;
    std::size_t s = svg.find("<svg");
    std::size_t e = s == std::string::npos ? s : svg.find('>', s);
    if (e == std::string::npos) return svg;  // NaturalSize found both; kept for safety
    s += 4;
    std::string attributes = svg.substr(s, e - s);
    bool hasViewBox = !SvgAttribute(RootAttributes(svg), "viewBox").empty();
    for (const char* name : {"width", "height", "preserveAspectRatio"}) EraseAttribute(attributes, name);
    if (view) EraseAttribute(attributes, "viewBox");
    std::string root = " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    if (view)
        root += " viewBox=\"" + Number(view->x) + " " + Number(view->y) + " " + Number(view->w) + " " + Number(view->h) + "\"";
    else if (!hasViewBox)
        root += " viewBox=\"0 0 " + std::to_string(info.width) + " " + std::to_string(info.height) + "\"";
    return svg.substr(0, s) + root + attributes + svg.substr(e);
}

// ---------------------------------------------------------------------------------------------
// Rasterising in bands
// ---------------------------------------------------------------------------------------------

// A picture of this many pixels or more rasterises in horizontal bands on several threads: a
// full-screen background takes 15 ms on one core, and the first frame waits for it.
constexpr long kBandedPixels = 1L << 18;
constexpr int kMinBandRows = 64;     // below this a band costs more to start than it saves
constexpr unsigned kMaxBands = 4;    // the rasteriser's own setup grows with the bands
constexpr int kBandOverlap = 2;      // rows a band draws beyond its own (see RasteriseBanded)

// "12" or "12px": what the rasteriser and NaturalSize read alike.
bool PlainPixels(const std::string& length) {
    if (length.empty()) return true;  // absent: the view box's size, for both
    char* end = nullptr;
    std::strtod(length.c_str(), &end);
    return end != length.c_str() && (std::string_view(end).empty() || std::string_view(end) == "px");
}

// The region of the picture's own coordinates that its w × h raster shows, or false when bands
// could not reproduce the whole picture: lengths in percent (they follow the view box), a root size
// in units other than pixels, or a fitted picture whose view box is out of proportion with its size
// (the alignment then offsets the drawing).
bool RasterView(const SpriteInfo& info, int w, int h, bool fitted, ViewBox& view) {
    if (info.svg.find('%') != std::string::npos) return false;
    const std::string root = RootAttributes(info.svg);
    if (!PlainPixels(SvgAttribute(root, "width")) || !PlainPixels(SvgAttribute(root, "height"))) return false;
    ViewBox own{0, 0, info.width, info.height};
    if (std::string vb = SvgAttribute(root, "viewBox"); !vb.empty()) {
        std::replace(vb.begin(), vb.end(), ',', ' ');
        std::istringstream in(vb);
        if (!(in >> own.x >> own.y >> own.w >> own.h) || own.w <= 0 || own.h <= 0) return false;
    }
    if (!fitted) {
        view = own;  // stretched: the view box fills the raster exactly
        return true;
    }
    // Fitted, SDL_image scales the natural size by the smaller ratio and rounds the raster up, so
    // the raster shows a little more than the picture along one side.
    const double ratio = own.w / info.width;
    if (std::fabs(own.h / info.height - ratio) > 1e-6 * ratio) return false;
    const float scale = std::min(static_cast<float>(w) / info.width, static_cast<float>(h) / info.height);
    if (static_cast<int>(std::ceil(info.width * scale)) != w || static_cast<int>(std::ceil(info.height * scale)) != h) return false;
    view = {own.x, own.y, w / scale * ratio, h / scale * ratio};
    return true;
}

SDL_Surface* RasteriseText(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surf;
}

// The picture as a w × h RGBA surface, rasterised in `bands` horizontal bands at once (the last on
// this thread). Null when a band fails.
SDL_Surface* RasteriseBanded(const SpriteInfo& info, int w, int h, const ViewBox& view, unsigned bands) {
    std::vector<SDL_Surface*> parts(bands, nullptr);
    std::vector<int> rows(bands + 1), first(bands);
    for (unsigned i = 0; i <= bands; ++i) rows[i] = static_cast<int>(static_cast<long>(h) * i / bands);
    auto band = [&](unsigned i) {
        // Rows more on either side: the rasteriser gives a transparent pixel the colour of its
        // opaque neighbours (so filtering shows no dark fringe), except in its own first two rows.
        const int top = std::max(0, rows[i] - kBandOverlap), bottom = std::min(h, rows[i + 1] + kBandOverlap);
        const double pixelHeight = view.h / h;
        ViewBox v{view.x, view.y + top * pixelHeight, view.w, (bottom - top) * pixelHeight};
        first[i] = rows[i] - top;
        parts[i] = RasteriseText(Reframed(info, w, bottom - top, &v), w, bottom - top);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i + 1 < bands; ++i) {
        try {
            threads.emplace_back(band, i);
        } catch (const std::system_error&) {
            band(i);  // no thread to spare: this one draws it
        }
    }
    band(bands - 1);
    for (std::thread& t : threads) t.join();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (unsigned i = 0; i < bands; ++i) {
        SDL_Surface* p = parts[i];
        const int own = rows[i + 1] - rows[i];
        if (out && p && p->w == w && p->h >= first[i] + own && p->format->format == SDL_PIXELFORMAT_RGBA32) {
            for (int y = 0; y < own; ++y)
                std::memcpy(static_cast<std::uint8_t*>(out->pixels) + static_cast<std::size_t>(rows[i] + y) * static_cast<std::size_t>(out->pitch),
                            static_cast<const std::uint8_t*>(p->pixels) + static_cast<std::size_t>(first[i] + y) * static_cast<std::size_t>(p->pitch),
                            static_cast<std::size_t>(w) * 4);
        } else if (out) {
            SDL_FreeSurface(out);
            out = nullptr;
        }
        if (p) SDL_FreeSurface(p);
    }
    return out;
}

}  // namespace

SDL_Surface* RasterisePicture(const SpriteInfo& info, int w, int h, bool fitted, unsigned threads) {
    ViewBox view;
    const unsigned bands = std::min({threads, kMaxBands, static_cast<unsigned>(std::max(1, h / kMinBandRows))});
    if (bands > 1 && static_cast<long>(w) * h >= kBandedPixels && RasterView(info, w, h, fitted, view)) {
        if (SDL_Surface* s = RasteriseBanded(info, w, h, view, bands)) return s;
        // A band that failed says nothing about the whole: it is tried as one below.
    }
    return RasteriseText(fitted ? info.svg : Reframed(info, w, h), w, h);
}

namespace {
// Pictures this small are checked for a single colour when they load; larger ones carry detail and
// are not worth the extra raster.
constexpr int kSolidProbePixels = 64 * 64;

// Whether the picture is one opaque colour throughout, from a raster at its natural size.
bool OneOpaqueColour(const SpriteInfo& info) {
    const int w = std::max(1, static_cast<int>(std::ceil(info.width))), h = std::max(1, static_cast<int>(std::ceil(info.height)));
    if (w * h > kSolidProbePixels) return false;
    bool solid = false;
    if (SDL_Surface* surf = RasterisePicture(info, w, h, true, 1)) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_LockSurface(rgba);
            const auto* first = static_cast<const std::uint8_t*>(rgba->pixels);
            solid = first[3] == 255;
            for (int y = 0; solid && y < rgba->h; ++y) {
                const auto* row = first + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
                for (int x = 0; solid && x < rgba->w; ++x) solid = std::memcmp(row + x * 4, first, 4) == 0;
            }
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
        }
        SDL_FreeSurface(surf);
    }
    return solid;
}
}  // namespace

const SpriteInfo* SpriteLibrary::Info(std::string_view name) {
    auto& table = SpriteTable();
    auto it = table.find(name);
    if (it != table.end()) return it->second.get();
    std::unique_ptr<SpriteInfo> info;
    std::string path = Application::assetPath() + "/sprites/" + std::string(name) + ".svg";
    LocalFile file = ReadRegularFile(path, kMaxPictureFileBytes);
    if (file.fault == LocalFile::Fault::Open) {
        Debug::LogWarning("missing picture '" + std::string(name) + "' (" + path + "): it draws nothing");
    } else if (!file) {
        Debug::LogWarning("picture '" + std::string(name) + "' (" + path + ") is " + file.Why(kMaxPictureFileBytes) +
                          ": it draws nothing");
    } else {
        auto si = std::make_unique<SpriteInfo>();
        si->name = std::string(name);
        si->svg.assign(file.bytes.begin(), file.bytes.end());
        if (!NaturalSize(si->svg, si->width, si->height)) {
            Debug::LogWarning("picture '" + std::string(name) + "' (" + path + ") has no size: it draws nothing");
        } else if (std::string why = PictureSizeFault(si->width, si->height); !why.empty()) {
            Debug::LogWarning("picture '" + std::string(name) + "' (" + path + ") " + why + ": it draws nothing");
        } else {
            si->solid = OneOpaqueColour(*si);
            info = std::move(si);
        }
    }
    const SpriteInfo* out = info.get();
    table.emplace(std::string(name), std::move(info));
    return out;
}

void SpriteLibrary::Clear() { SpriteTable().clear(); }

namespace {
// The full Chinese font is about 5 MB, the largest font collections about 30 MB.
constexpr std::size_t kMaxFontBytes = 64u << 20;

bool FileExists(const std::string& path) { return static_cast<bool>(CheckRegularFile(path, kMaxFontBytes)); }

// The whole of WenQuanYi Micro Hei, which the interface font is cut from: bundled beside the assets,
// or the system's (fonts-wqy-microhei). Empty when there is none.
const std::string& FullFontPath() {
    static const std::string path = [] {
        for (const std::string& c : {Application::assetPath() + "/fonts/wqy-microhei.ttc",
                                     std::string("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
                                     std::string("/usr/share/fonts/wqy-microhei/wqy-microhei.ttc"),
                                     std::string("/usr/local/share/fonts/wqy-microhei.ttc")})
            if (FileExists(c)) return c;
        return std::string();
    }();
    return path;
}
}  // namespace

const std::string& FontLibrary::FontPath() {
    static const std::string path = [] {
        std::string own = Application::assetPath() + "/fonts/interface.ttf";
        if (FileExists(own)) return own;
        if (FullFontPath().empty())
            Debug::LogWarning("no interface font: the assets lack fonts/interface.ttf and fonts-wqy-microhei is not "
                              "installed: text draws nothing");
        return FullFontPath();
    }();
    return path;
}

const std::string& FontLibrary::FallbackPath() {
    static const std::string path = FullFontPath() == FontPath() ? std::string() : FullFontPath();
    return path;
}

// ---------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------

namespace {
// Fonts open at once, of either file. Each file, size, weight and outline opens the font anew (the
// full font's tables and glyphs take half a megabyte apiece), and a label that grows or pops passes
// through dozens of sizes: the least recently used goes beyond this. A screen uses a dozen.
constexpr std::size_t kMaxOpenFonts = 24;

// A font file's bytes, read once: every size opens from memory, not by opening and seeking through
// the file again (thousands of small reads at the start). Empty when it cannot be read.
const std::vector<char>& FontBytes(const std::string& path) {
    static std::map<std::string, std::vector<char>> files;
    auto it = files.find(path);
    if (it != files.end()) return it->second;
    std::vector<char> bytes;
    if (std::ifstream in(path, std::ios::binary | std::ios::ate); in) {
        const std::streamoff size = in.tellg();
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            if (!in.read(bytes.data(), size)) bytes.clear();
        }
    }
    return files.emplace(path, std::move(bytes)).first->second;
}

TTF_Font* OpenFont(const std::string& path, int px) {
    const std::vector<char>& bytes = FontBytes(path);
    if (bytes.empty()) return TTF_OpenFontIndex(path.c_str(), px, 0);  // says why it cannot
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? TTF_OpenFontIndexRW(rw, 1, px, 0) : nullptr;
}
}  // namespace

struct Canvas::Fonts {
    // Which file a font was opened from: the interface font, or the full font it was cut from.
    enum class File { Interface, Full };
    struct Open {
        TTF_Font* font = nullptr;  // null when the font did not open (said once)
        std::uint64_t lastUsed = 0;
    };
    std::map<std::tuple<File, int, bool, int>, Open> open;
    bool warned[2] = {false, false};
    ~Fonts() {
        for (auto& [k, f] : open)
            if (f.font) TTF_CloseFont(f.font);
    }
    TTF_Font* Get(const TextStyle& s, std::uint64_t frame, File file = File::Interface) {
        int px = std::clamp(s.pixelSize, 4, 512);
        auto key = std::make_tuple(file, px, s.bold, s.outline);
        auto it = open.find(key);
        if (it != open.end()) {
            it->second.lastUsed = frame;
            return it->second.font;
        }
        if (open.size() >= kMaxOpenFonts) {
            auto oldest = std::min_element(open.begin(), open.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
            if (oldest->second.font) TTF_CloseFont(oldest->second.font);
            open.erase(oldest);
        }
        const std::string& path = file == File::Interface ? FontLibrary::FontPath() : FontLibrary::FallbackPath();
        TTF_Font* f = path.empty() ? nullptr : OpenFont(path, px);
        bool& said = warned[file == File::Interface ? 0 : 1];
        if (!f && !path.empty() && !said) {
            said = true;
            Debug::LogWarning("cannot open the font " + path + ": " + TTF_GetError());
        }
        if (f) {
            if (s.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
            if (s.outline > 0) TTF_SetFontOutline(f, s.outline);
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        }
        open[key] = Open{f, frame};
        return f;
    }
    // The font to draw `utf8` with: the interface font, unless it lacks a glyph of the text (a
    // player's name, a remotely configured message) and the full font is at hand.
    TTF_Font* For(std::string_view utf8, const TextStyle& s, std::uint64_t frame) {
        TTF_Font* f = Get(s, frame);
        if (!f || FontLibrary::FallbackPath().empty() || Draws(f, utf8)) return f;
        TTF_Font* full = Get(s, frame, File::Full);
        return full ? full : f;
    }
    // Whether the font has a glyph for every character of the text; bytes that are not UTF-8 are
    // left to SDL_ttf, which draws them as it draws them in any font.
    static bool Draws(TTF_Font* f, std::string_view utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            auto b = static_cast<unsigned char>(utf8[i]);
            int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
            if (len == 0 || i + static_cast<std::size_t>(len) > utf8.size()) {
                ++i;
                continue;
            }
            Uint32 c = len == 1 ? b : b & (0x7Fu >> len);
            for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
            i += static_cast<std::size_t>(len);
            if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !TTF_GlyphIsProvided32(f, c)) return false;
        }
        return true;
    }
};

namespace {
// Many more pictures than a scene draws; a bound for long sessions through many scenes.
constexpr std::size_t kPictureCountBudget = 384;
// Rasterised pictures kept: this many screens' worth of pixels, within the bounds below. A screen
// draws about two screens' worth (a background, panels, a scene's sprites); the rest keeps the
// screens a session goes back and forth between (menu, shop, match) without rasterising them again.
// The driver keeps the pixels in memory (in software GL, the process's own), so an unbounded cache
// is memory that grows with every size a picture was ever drawn at.
constexpr std::size_t kPictureScreens = 8;
constexpr std::size_t kMinPictureByteBudget = std::size_t{24} << 20;
constexpr std::size_t kMaxPictureByteBudget = std::size_t{192} << 20;
// Uploaded pictures (downloaded promotions, screenshots): a few kept beside those drawn.
constexpr std::size_t kTextureByteBudget = std::size_t{16} << 20;
constexpr std::size_t kTextureCountBudget = 64;
// This frame and the one before: dropping those would rasterise them again at once.
constexpr std::uint64_t kPictureKeepFrames = 1;
// Rendered texts kept beyond what is drawn: a few screens' worth. Texts that a growing or popping
// label leaves behind at every size it passed go first.
constexpr std::size_t kTextByteBudget = std::size_t{8} << 20;
// The largest texture side that GPU renderers accept everywhere.
constexpr int kMaxPictureSide = 4096;
// Sides drawn within one size step of the picture's own proportions share one scale, as sliced
// borders and round shapes need; beyond that the picture is drawn stretched.
constexpr float kSameProportions = 1.125f;

std::size_t PictureByteBudgetFor(int width, int height) {
    std::size_t screen = static_cast<std::size_t>(std::max(1, width)) * static_cast<std::size_t>(std::max(1, height)) * 4;
    return std::clamp(screen * kPictureScreens, kMinPictureByteBudget, kMaxPictureByteBudget);
}

// Drops the least recently used entries of `cache` that were not drawn in this frame or the one
// before, until it holds at most `count` entries and `bytes` bytes (`held`: what it holds now).
// `cachedOf` gives an entry's Cached, `bytesOf` its size.
template <class Map, class CachedOf, class BytesOf>
void KeepWithin(Map& cache, std::size_t& held, std::size_t count, std::size_t bytes, std::uint64_t frame,
                CachedOf cachedOf, BytesOf bytesOf) {
    if (cache.size() <= count && held <= bytes) return;
    std::vector<typename Map::iterator> idle;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (frame - cachedOf(it->second).lastUsed > kPictureKeepFrames) idle.push_back(it);
    std::sort(idle.begin(), idle.end(),
              [&](const auto& a, const auto& b) { return cachedOf(a->second).lastUsed < cachedOf(b->second).lastUsed; });
    for (auto it : idle) {
        if (cache.size() <= count && held <= bytes) break;
        if (SDL_Texture* t = cachedOf(it->second).texture) SDL_DestroyTexture(t);
        held -= bytesOf(it->second);
        cache.erase(it);
    }
}
}  // namespace

Canvas::Canvas(SDL_Renderer* r, int width, int height)
    : r_(r), width_(width), height_(height), pictureCountBudget_(kPictureCountBudget),
      pictureByteBudget_(PictureByteBudgetFor(width, height)), fonts_(std::make_unique<Fonts>()) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

Canvas::~Canvas() {
    for (auto& [k, p] : sprites_)
        if (p.texture.texture) SDL_DestroyTexture(p.texture.texture);
    for (auto& [k, c] : texts_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    fonts_.reset();
}

SDL_Color Canvas::ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

void Canvas::BeginFrame() {
    ++frame_;
    if (frame_ % 120 == 0) Evict(texts_, 1024);
    // Pictures kept over the budget only because they were being drawn go once they are not.
    KeepPicturesWithinBudget();
}

void Canvas::Evict(std::unordered_map<std::string, Cached>& cache, std::size_t keep) {
    if (cache.size() <= keep) return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame_ - it->second.lastUsed > 300) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            if (&cache == &texts_) textBytes_ -= TextBytes(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

TextureRef Canvas::Use(Cached& c) {
    c.lastUsed = frame_;
    return TextureRef{c.texture, c.w, c.h, c.opaque};
}

namespace {
// Sizes share textures in steps of about 1/8, so a growing picture is rasterised a few times, not
// every frame.
int Bucket(float px) {
    int v = std::max(1, static_cast<int>(std::ceil(px)));
    if (v <= 64) return (v + 3) / 4 * 4;
    int step = 1 << (static_cast<int>(std::floor(std::log2(static_cast<double>(v)))) - 3);
    return (v + step - 1) / step * step;
}

struct PictureSize {
    int w = 0, h = 0;
    bool fitted = true;  // one scale for both sides; otherwise stretched to w × h
};

// The texture for a picture of natural size nw × nh drawn at w × h pixels.
PictureSize SizeFor(float nw, float nh, float w, float h) {
    float sx = w / nw, sy = h / nh;
    if (std::max(sx, sy) <= std::min(sx, sy) * kSameProportions) {
        float maxNat = std::max(nw, nh);
        int bucket = std::min(Bucket(maxNat * std::max(sx, sy)), kMaxPictureSide);
        float s = static_cast<float>(bucket) / maxNat;
        return {std::max(1, static_cast<int>(std::ceil(nw * s))), std::max(1, static_cast<int>(std::ceil(nh * s))), true};
    }
    return {std::min(Bucket(w), kMaxPictureSide), std::min(Bucket(h), kMaxPictureSide), false};
}
}  // namespace

TextureRef Canvas::Sprite(std::string_view name, float w, float h) {
    const SpriteInfo* info = SpriteLibrary::Info(name);
    if (!info || w <= 0.01f || h <= 0.01f) return {};
    // One opaque colour looks the same at any size, so such a picture is drawn stretched from its
    // natural raster rather than rasterised at every size it is shown (a full-screen dimmer would
    // take 17 MB and 10 ms at 2600 x 1600).
    PictureSize size = info->solid ? SizeFor(info->width, info->height, info->width, info->height) : SizeFor(info->width, info->height, w, h);
    std::string key = info->name;
    key += '@';
    key += std::to_string(size.w);
    key += 'x';
    key += std::to_string(size.h);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return Use(it->second.texture);
    Picture& p = sprites_[key];
    p.name = info->name;
    p.texture = Rasterise(*info, size.w, size.h, size.fitted);
    p.bytes = static_cast<std::size_t>(p.texture.w) * static_cast<std::size_t>(p.texture.h) * 4;
    pictureBytes_ += p.bytes;
    TextureRef out = Use(p.texture);
    KeepPicturesWithinBudget();
    return out;
}

namespace {
// Whether a raster has no pixel short of full alpha (one pass over it, once per raster).
bool Opaque(SDL_Surface* s) {
    if (s->format->BytesPerPixel != 4) return false;
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}
}  // namespace

Canvas::Cached Canvas::Rasterise(const SpriteInfo& info, int w, int h, bool fitted) {
    ++rasterised_;
    Cached c;
    SDL_Surface* surf = RasterisePicture(info, w, h, fitted, std::max(1u, std::thread::hardware_concurrency()));
    if (!surf) {
        Debug::LogWarning("picture '" + info.name + "' cannot be drawn: " + IMG_GetError());
        return c;
    }
    c.texture = SDL_CreateTextureFromSurface(r_, surf);
    c.w = surf->w;
    c.h = surf->h;
    c.opaque = Opaque(surf);
    SDL_FreeSurface(surf);
    if (c.texture) {
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
    }
    return c;
}

void Canvas::Resize(int w, int h) {
    width_ = w;
    height_ = h;
    if (!pictureBudgetSet_) pictureByteBudget_ = PictureByteBudgetFor(w, h);
}

void Canvas::SetPictureBudget(std::size_t count, std::size_t bytes) {
    pictureBudgetSet_ = true;
    pictureCountBudget_ = count;
    pictureByteBudget_ = bytes;
    KeepPicturesWithinBudget();
}

void Canvas::KeepPicturesWithinBudget() {
    KeepWithin(sprites_, pictureBytes_, pictureCountBudget_, pictureByteBudget_, frame_,
               [](Picture& p) -> Cached& { return p.texture; }, [](const Picture& p) { return p.bytes; });
}

std::vector<Canvas::CachedPicture> Canvas::CachedPictures() const {
    std::vector<CachedPicture> out;
    out.reserve(sprites_.size());
    for (const auto& [key, p] : sprites_) out.push_back({p.name, p.texture.w, p.texture.h});
    std::sort(out.begin(), out.end(), [](const CachedPicture& a, const CachedPicture& b) {
        return std::tie(a.name, a.width, a.height) < std::tie(b.name, b.width, b.height);
    });
    return out;
}

TextureRef Canvas::Texture(const Texture2D& tex) {
    Cached& c = textures_[tex.uid()];
    if (c.version != tex.version() || !c.texture) {
        if (c.texture && (c.w != tex.width() || c.h != tex.height())) {
            SDL_DestroyTexture(c.texture);
            c.texture = nullptr;
            textureBytes_ -= TextBytes(c);
            c.w = c.h = 0;
        }
        if (!c.texture) {
            c.texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.width(), tex.height());
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
            }
        }
        if (c.texture) SDL_UpdateTexture(c.texture, nullptr, tex.pixels().data(), tex.width() * 4);
        textureBytes_ -= TextBytes(c);
        c.w = c.texture ? tex.width() : 0;
        c.h = c.texture ? tex.height() : 0;
        textureBytes_ += TextBytes(c);
        c.version = tex.version();
    }
    TextureRef out = Use(c);
    // A picture that is let go leaves its upload behind: those unused longest go first.
    KeepWithin(textures_, textureBytes_, kTextureCountBudget, kTextureByteBudget, frame_,
               [](Cached& k) -> Cached& { return k; }, [](const Cached& k) { return TextBytes(k); });
    return out;
}

std::size_t Canvas::TextBytes(const Cached& c) { return static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 4; }

void Canvas::KeepTextsWithinBudget() {
    KeepWithin(texts_, textBytes_, SIZE_MAX, kTextByteBudget, frame_, [](Cached& k) -> Cached& { return k; },
               [](const Cached& k) { return TextBytes(k); });
}

TextureRef Canvas::Text(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    std::string key(utf8);
    key += '\x1f';
    key += std::to_string(style.pixelSize);
    key += style.bold ? 'b' : 'r';
    key += std::to_string(style.outline);
    auto it = texts_.find(key);
    if (it != texts_.end()) return Use(it->second);
    Cached c;
    if (TTF_Font* f = fonts_->For(utf8, style, frame_)) {
        std::string s(utf8);
        if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
            c.texture = SDL_CreateTextureFromSurface(r_, surf);
            c.w = surf->w;
            c.h = surf->h;
            SDL_FreeSurface(surf);
            if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto& slot = texts_[key];
    slot = c;
    textBytes_ += TextBytes(c);
    TextureRef out = Use(slot);
    KeepTextsWithinBudget();
    return out;
}

int Canvas::MeasureText(std::string_view utf8, const TextStyle& style) {
    TTF_Font* f = fonts_->For(utf8, TextStyle{style.pixelSize, style.bold, 0}, frame_);
    if (!f || utf8.empty()) return 0;
    int w = 0, h = 0;
    std::string s(utf8);
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

int Canvas::LineHeight(const TextStyle& style) {
    TTF_Font* f = fonts_->Get(TextStyle{style.pixelSize, style.bold, 0}, frame_);
    return f ? TTF_FontHeight(f) : style.pixelSize;
}

int Canvas::Ascent(const TextStyle& style) {
    TTF_Font* f = fonts_->Get(TextStyle{style.pixelSize, style.bold, 0}, frame_);
    return f ? TTF_FontAscent(f) : style.pixelSize;
}

void Canvas::Clear(Color c) {
    SDL_SetRenderDrawColor(r_, c.R8(), c.G8(), c.B8(), 255);
    SDL_RenderClear(r_);
}

void Canvas::FillRect(const SDL_FRect& r, Color c) {
    if (c.a <= 0) return;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.R8(), c.G8(), c.B8(), c.A8());
    SDL_FRect d = SnapToPixels(r);
    SDL_RenderFillRectF(r_, &d);
}

SDL_FRect Canvas::SnapToPixels(const SDL_FRect& r) {
    // Each edge goes to its nearest pixel boundary, so two rectangles that share an edge share it
    // on screen too. Renderers that take the corner and the size apart (SDL's software renderer
    // truncates each) otherwise leave a column or row between them uncovered: a dark seam through
    // a sliced panel or along a floor made of pieces. A rectangle thinner than a pixel keeps one.
    float x0 = std::round(r.x), y0 = std::round(r.y);
    float x1 = std::round(r.x + r.w), y1 = std::round(r.y + r.h);
    if (x1 <= x0 && r.w > 0) x1 = x0 + 1;
    if (y1 <= y0 && r.h > 0) y1 = y0 + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// An opaque picture drawn at full alpha replaces the pixels under it: blending gives the same
// pixels, and in software costs about twice as much (what is there is read first). The picture
// blends again when the draw is done, for a draw that fades it.
class Replacing {
public:
    Replacing(const TextureRef& t, Color tint) : texture_(t.opaque && tint.a >= 1 ? t.texture : nullptr) {
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    ~Replacing() {
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

private:
    SDL_Texture* texture_;
};
}  // namespace

void Canvas::DrawTexture(const TextureRef& t, const SDL_FRect& dst, Color tint, double degrees, bool flipX, bool flipY,
                         const SDL_Rect* src) {
    if (!t || tint.a <= 0.002f || dst.w <= 0 || dst.h <= 0) return;
    Replacing replacing(t, tint);
    SDL_SetTextureColorMod(t.texture, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t.texture, tint.A8());
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // A half turn covers the same rectangle, so it lines up with its neighbours the same way.
    bool upright = std::fmod(std::fabs(degrees), 180.0) < 1e-3;
    SDL_FRect d = upright ? SnapToPixels(dst) : dst;
    if (degrees == 0 && flip == 0)
        SDL_RenderCopyF(r_, t.texture, src, &d);
    else
        SDL_RenderCopyExF(r_, t.texture, src, &d, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Canvas::DrawTextureQuad(const TextureRef& t, SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint bl, Color tint, SDL_FRect uv) {
    if (!t || tint.a <= 0.002f) return;
    Replacing replacing(t, tint);
    SDL_Color col = ToSdl(tint);
    SDL_FPoint br{tr.x + bl.x - tl.x, tr.y + bl.y - tl.y};
    SDL_Vertex v[4] = {
        {tl, col, {uv.x, uv.y}},
        {tr, col, {uv.x + uv.w, uv.y}},
        {br, col, {uv.x + uv.w, uv.y + uv.h}},
        {bl, col, {uv.x, uv.y + uv.h}},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, t.texture, v, 4, idx, 6);
}

void Canvas::DrawSliced(const TextureRef& t, const SDL_FRect& dst, Color tint, float borderPx, float drawnBorder) {
    if (!t || tint.a <= 0.002f) return;
    float b = std::min({drawnBorder, dst.w * 0.5f, dst.h * 0.5f});
    int sb = std::clamp(static_cast<int>(std::lround(borderPx)), 0, std::min(t.width, t.height) / 2);
    if (sb <= 0 || b <= 0) {
        DrawTexture(t, dst, tint);
        return;
    }
    Replacing replacing(t, tint);
    SDL_SetTextureColorMod(t.texture, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t.texture, tint.A8());
    const int sx[4] = {0, sb, t.width - sb, t.width};
    const int sy[4] = {0, sb, t.height - sb, t.height};
    // The nine pieces meet on whole pixels: the grid's lines are snapped once and each piece runs
    // from one line to the next, so no piece's rounding leaves a gap to its neighbour.
    const float dx[4] = {std::round(dst.x), std::round(dst.x + b), std::round(dst.x + dst.w - b), std::round(dst.x + dst.w)};
    const float dy[4] = {std::round(dst.y), std::round(dst.y + b), std::round(dst.y + dst.h - b), std::round(dst.y + dst.h)};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_FRect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            SDL_RenderCopyF(r_, t.texture, &s, &d);
        }
}

void Canvas::FillCircle(SDL_FPoint c, float radius, Color color) {
    if (radius <= 0.2f || color.a <= 0) return;
    verts_.clear();
    indices_.clear();
    SDL_Color col = ToSdl(color);
    int n = std::clamp(static_cast<int>(radius * 0.9f), 10, 48);
    verts_.push_back({c, col, {0, 0}});
    for (int i = 0; i <= n; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(n) * 2.0f * Mathf::PI;
        verts_.push_back({{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius}, col, {0, 0}});
        if (i > 0) {
            indices_.push_back(0);
            indices_.push_back(i);
            indices_.push_back(i + 1);
        }
    }
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void Canvas::DrawThickLine(const std::vector<SDL_FPoint>& pts, const std::vector<float>& widths,
                           const std::vector<Color>& colors, bool round) {
    std::size_t n = pts.size();
    if (n == 0) return;
    verts_.clear();
    indices_.clear();
    auto fan = [&](SDL_FPoint c, float r, SDL_Color col) {
        if (r <= 0.3f) return;
        int segs = std::clamp(static_cast<int>(r * 0.9f), 8, 40);
        int base = static_cast<int>(verts_.size());
        verts_.push_back({c, col, {0, 0}});
        for (int i = 0; i <= segs; ++i) {
            float a = static_cast<float>(i) / static_cast<float>(segs) * 2.0f * Mathf::PI;
            verts_.push_back({{c.x + std::cos(a) * r, c.y + std::sin(a) * r}, col, {0, 0}});
            if (i > 0) {
                indices_.push_back(base);
                indices_.push_back(base + i);
                indices_.push_back(base + i + 1);
            }
        }
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        SDL_FPoint a = pts[i], b = pts[i + 1];
        float dx = b.x - a.x, dy = b.y - a.y;
        float len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-4f) continue;
        float nx = -dy / len, ny = dx / len;
        float ha = widths[i] * 0.5f, hb = widths[i + 1] * 0.5f;
        SDL_Color ca = ToSdl(colors[i]), cb = ToSdl(colors[i + 1]);
        int base = static_cast<int>(verts_.size());
        verts_.push_back({{a.x + nx * ha, a.y + ny * ha}, ca, {0, 0}});
        verts_.push_back({{a.x - nx * ha, a.y - ny * ha}, ca, {0, 0}});
        verts_.push_back({{b.x - nx * hb, b.y - ny * hb}, cb, {0, 0}});
        verts_.push_back({{b.x + nx * hb, b.y + ny * hb}, cb, {0, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
    if (round)
        for (std::size_t i = 0; i < n; ++i) fan(pts[i], widths[i] * 0.5f, ToSdl(colors[i]));
    if (indices_.empty()) return;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void Canvas::SetClip(const SDL_Rect* clip) { SDL_RenderSetClipRect(r_, clip); }

}  // namespace rb
