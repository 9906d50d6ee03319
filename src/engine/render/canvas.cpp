#include "engine/render/canvas.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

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

// "12", "12px", "12.5pt" → 12.5; units other than px are taken as px (authored files use px).
float ParseLength(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0;
    }
}

std::string Attribute(const std::string& tag, const char* name) {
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
    w = ParseLength(Attribute(tag, "width"));
    h = ParseLength(Attribute(tag, "height"));
    if (w > 0 && h > 0) return true;
    std::istringstream vb(Attribute(tag, "viewBox"));
    float x = 0, y = 0;
    if (vb >> x >> y >> w >> h && w > 0 && h > 0) return true;
    return false;
}

}  // namespace

const SpriteInfo* SpriteLibrary::Info(std::string_view name) {
    auto& table = SpriteTable();
    auto it = table.find(name);
    if (it != table.end()) return it->second.get();
    std::unique_ptr<SpriteInfo> info;
    std::string path = Application::assetPath() + "/sprites/" + std::string(name) + ".svg";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogWarning("missing picture '" + std::string(name) + "' (" + path + "): it draws nothing");
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        auto si = std::make_unique<SpriteInfo>();
        si->name = std::string(name);
        si->svg = ss.str();
        if (!NaturalSize(si->svg, si->width, si->height))
            Debug::LogWarning("picture '" + std::string(name) + "' (" + path + ") has no size: it draws nothing");
        else
            info = std::move(si);
    }
    const SpriteInfo* out = info.get();
    table.emplace(std::string(name), std::move(info));
    return out;
}

void SpriteLibrary::Clear() { SpriteTable().clear(); }

const std::string& FontLibrary::FontPath() {
    static const std::string path = [] {
        namespace fs = std::filesystem;
        std::vector<std::string> candidates = {
            Application::assetPath() + "/fonts/wqy-microhei.ttc",
            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
            "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
            "/usr/local/share/fonts/wqy-microhei.ttc",
        };
        for (const auto& c : candidates) {
            std::error_code ec;
            if (fs::exists(c, ec)) return c;
        }
        Debug::LogWarning("the interface font (fonts-wqy-microhei) is not installed: text draws nothing");
        return std::string();
    }();
    return path;
}

// ---------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------

struct Canvas::Fonts {
    std::map<std::tuple<int, bool, int>, TTF_Font*> open;
    bool warned = false;
    ~Fonts() {
        for (auto& [k, f] : open) TTF_CloseFont(f);
    }
    TTF_Font* Get(const TextStyle& s) {
        int px = std::clamp(s.pixelSize, 4, 512);
        auto key = std::make_tuple(px, s.bold, s.outline);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        const std::string& path = FontLibrary::FontPath();
        TTF_Font* f = path.empty() ? nullptr : TTF_OpenFontIndex(path.c_str(), px, 0);
        if (!f && !path.empty() && !warned) {
            warned = true;
            Debug::LogWarning(std::string("cannot open the interface font: ") + TTF_GetError());
        }
        if (f) {
            if (s.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
            if (s.outline > 0) TTF_SetFontOutline(f, s.outline);
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        }
        open[key] = f;
        return f;
    }
};

Canvas::Canvas(SDL_Renderer* r, int width, int height) : r_(r), width_(width), height_(height), fonts_(std::make_unique<Fonts>()) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

Canvas::~Canvas() {
    for (auto* cache : {&sprites_, &texts_})
        for (auto& [k, c] : *cache)
            if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    fonts_.reset();
}

SDL_Color Canvas::ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

void Canvas::BeginFrame() {
    ++frame_;
    if (frame_ % 120 == 0) {
        Evict(sprites_, 384);
        Evict(texts_, 1024);
    }
}

void Canvas::Evict(std::unordered_map<std::string, Cached>& cache, std::size_t keep) {
    if (cache.size() <= keep) return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame_ - it->second.lastUsed > 300) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

TextureRef Canvas::Use(Cached& c) {
    c.lastUsed = frame_;
    return TextureRef{c.texture, c.w, c.h};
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
}  // namespace

TextureRef Canvas::Sprite(std::string_view name, float w, float h) {
    const SpriteInfo* info = SpriteLibrary::Info(name);
    if (!info || w <= 0.01f || h <= 0.01f) return {};
    float scale = std::max(w / info->width, h / info->height);
    float maxNat = std::max(info->width, info->height);
    int bucket = std::min(Bucket(maxNat * scale), 4096);
    float s = static_cast<float>(bucket) / maxNat;
    int rw = std::max(1, static_cast<int>(std::ceil(info->width * s)));
    int rh = std::max(1, static_cast<int>(std::ceil(info->height * s)));
    std::string key = info->name;
    key += '@';
    key += std::to_string(rw);
    key += 'x';
    key += std::to_string(rh);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return Use(it->second);
    Cached c;
    SDL_RWops* rw_ops = SDL_RWFromConstMem(info->svg.data(), static_cast<int>(info->svg.size()));
    SDL_Surface* surf = rw_ops ? IMG_LoadSizedSVG_RW(rw_ops, rw, rh) : nullptr;
    if (rw_ops) SDL_RWclose(rw_ops);
    if (!surf) {
        Debug::LogWarning("picture '" + info->name + "' cannot be drawn: " + IMG_GetError());
    } else {
        c.texture = SDL_CreateTextureFromSurface(r_, surf);
        c.w = surf->w;
        c.h = surf->h;
        SDL_FreeSurface(surf);
        if (c.texture) {
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
        }
    }
    auto& slot = sprites_[key];
    slot = c;
    return Use(slot);
}

TextureRef Canvas::Texture(const Texture2D& tex) {
    Cached& c = textures_[tex.uid()];
    if (c.version != tex.version() || !c.texture) {
        if (c.texture && (c.w != tex.width() || c.h != tex.height())) {
            SDL_DestroyTexture(c.texture);
            c.texture = nullptr;
        }
        if (!c.texture) {
            c.texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.width(), tex.height());
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
            }
        }
        if (c.texture) SDL_UpdateTexture(c.texture, nullptr, tex.pixels().data(), tex.width() * 4);
        c.w = tex.width();
        c.h = tex.height();
        c.version = tex.version();
    }
    return Use(c);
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
    if (TTF_Font* f = fonts_->Get(style)) {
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
    return Use(slot);
}

int Canvas::MeasureText(std::string_view utf8, const TextStyle& style) {
    TTF_Font* f = fonts_->Get(TextStyle{style.pixelSize, style.bold, 0});
    if (!f || utf8.empty()) return 0;
    int w = 0, h = 0;
    std::string s(utf8);
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

int Canvas::LineHeight(const TextStyle& style) {
    TTF_Font* f = fonts_->Get(TextStyle{style.pixelSize, style.bold, 0});
    return f ? TTF_FontHeight(f) : style.pixelSize;
}

int Canvas::Ascent(const TextStyle& style) {
    TTF_Font* f = fonts_->Get(TextStyle{style.pixelSize, style.bold, 0});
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
    SDL_RenderFillRectF(r_, &r);
}

void Canvas::DrawTexture(const TextureRef& t, const SDL_FRect& dst, Color tint, double degrees, bool flipX, bool flipY,
                         const SDL_Rect* src) {
    if (!t || tint.a <= 0.002f || dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(t.texture, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t.texture, tint.A8());
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (degrees == 0 && flip == 0)
        SDL_RenderCopyF(r_, t.texture, src, &dst);
    else
        SDL_RenderCopyExF(r_, t.texture, src, &dst, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Canvas::DrawTextureQuad(const TextureRef& t, SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint bl, Color tint, SDL_FRect uv) {
    if (!t || tint.a <= 0.002f) return;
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
    SDL_SetTextureColorMod(t.texture, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t.texture, tint.A8());
    const int sx[4] = {0, sb, t.width - sb, t.width};
    const int sy[4] = {0, sb, t.height - sb, t.height};
    const float dx[4] = {dst.x, dst.x + b, dst.x + dst.w - b, dst.x + dst.w};
    const float dy[4] = {dst.y, dst.y + b, dst.y + dst.h - b, dst.y + dst.h};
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
