// The drawing surface of a frame: an SDL renderer with the caches of rasterised pictures and text.
// Engine-internal; the world renderers, the widget toolkit and the immediate-mode pass draw here.
// Coordinates are pixels with the origin at the top left, y down (SDL's own).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace rb {

class Texture2D;

// What a picture file says about itself; shared by every canvas and usable without one.
struct SpriteInfo {
    std::string name;
    float width = 0, height = 0;  // natural pixel size (the SVG's width/height or viewBox)
    std::string svg;              // the file's text
    // One opaque colour throughout, so it looks the same at any size: a canvas draws it stretched
    // from its natural raster rather than rasterising it at every size it is shown.
    bool solid = false;
};

class SpriteLibrary {
public:
    // Null (after one warning naming it) when assets/sprites/NAME.svg is missing or unreadable.
    static const SpriteInfo* Info(std::string_view name);
    // Forget every loaded picture (tests that change the asset folder).
    static void Clear();
};

// The picture rasterised to a w × h RGBA surface (the caller frees it): fitted keeps its proportions
// (SDL_image's sized loading), otherwise it is stretched to fill. Large pictures rasterise in
// horizontal bands on up to `threads` threads, as one piece would, but for the coverage of some
// pixels on slanted edges: the rasteriser steps along an edge in fixed point from where the edge
// starts, and a band starts it afresh (a difference of up to about half a pixel's coverage). Null,
// with SDL's error set, when the picture cannot be drawn.
SDL_Surface* RasterisePicture(const SpriteInfo& info, int w, int h, bool fitted, unsigned threads);

struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // a rasterised picture with no transparent pixel
    explicit operator bool() const { return texture != nullptr; }
};

// Fonts: the interface font (assets/fonts/interface.ttf, WenQuanYi Micro Hei cut down to the texts the
// game shows), at any pixel size, regular or bold.
class FontLibrary {
public:
    // The font file in use, empty when none was found (text then draws nothing, with one warning):
    // the interface font, else the full font of fonts-wqy-microhei.
    static const std::string& FontPath();
    // The full font, which draws a text the interface font has no glyph for; empty when there is
    // none or it is the font in use.
    static const std::string& FallbackPath();
};

struct TextStyle {
    int pixelSize = 20;
    bool bold = false;
    int outline = 0;  // pixels of outline; the outline texture is drawn under the text
};

class Canvas {
public:
    Canvas(SDL_Renderer* r, int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Renderer* sdl() const { return r_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A new size; the picture budget follows it (see SetPictureBudget).
    void Resize(int w, int h);

    // Called once per frame: ages the caches, freeing text unused for a while and pictures beyond
    // their budget. Rendered texts are kept within a budget of their own, and open fonts within a
    // count, the least recently used going first.
    void BeginFrame();

    // --- pictures
    // The picture rasterised for drawing at about w × h pixels (sizes are bucketed, so nearby
    // sizes share one texture). Drawn in its own proportions it keeps them; stretched, each side
    // is rasterised at its drawn size. Empty when the picture is missing.
    TextureRef Sprite(std::string_view name, float w, float h);

    // The picture cache holds at most `count` textures and `bytes` of pixels, dropping the least
    // recently used first; pictures drawn in this frame or the one before are never dropped, so a
    // scene that draws more than that holds what it draws. By default the bytes are a few screens'
    // worth, following the canvas's size. Uploaded pictures and rendered texts have budgets of their
    // own, kept the same way.
    void SetPictureBudget(std::size_t count, std::size_t bytes);
    struct CachedPicture {
        std::string name;
        int width = 0, height = 0;
    };
    // What the picture cache holds now, and how often pictures were rasterised since the canvas was made.
    std::vector<CachedPicture> CachedPictures() const;
    std::uint64_t picturesRasterised() const { return rasterised_; }
    std::size_t pictureBytes() const { return pictureBytes_; }

    // A decoded picture's texture, uploaded again when its version changes.
    TextureRef Texture(const Texture2D& tex);

    // --- text: white glyphs, tinted when drawn
    TextureRef Text(std::string_view utf8, const TextStyle& style);
    int MeasureText(std::string_view utf8, const TextStyle& style);
    int LineHeight(const TextStyle& style);
    int Ascent(const TextStyle& style);

    // --- primitives
    void Clear(Color c);
    void FillRect(const SDL_FRect& r, Color c);
    // A texture into a rectangle rotated by `degrees` clockwise about its centre, optionally
    // showing only the part `src` (texture pixels). An opaque picture at full alpha replaces what
    // is there without blending (the same pixels; no read of those under it), in every draw below.
    // The rectangle with each edge on its nearest pixel boundary (at least a pixel across).
    static SDL_FRect SnapToPixels(const SDL_FRect& r);
    void DrawTexture(const TextureRef& t, const SDL_FRect& dst, Color tint, double degrees = 0,
                     bool flipX = false, bool flipY = false, const SDL_Rect* src = nullptr);
    // A texture onto any parallelogram given by three corners: top-left, top-right, bottom-left.
    void DrawTextureQuad(const TextureRef& t, SDL_FPoint tl, SDL_FPoint tr, SDL_FPoint bl, Color tint,
                         SDL_FRect uv = {0, 0, 1, 1});
    // A sliced picture: the borders (texture pixels) keep their size, the middle stretches.
    void DrawSliced(const TextureRef& t, const SDL_FRect& dst, Color tint, float borderPx, float drawnBorder);
    // A polyline of varying width and colour with round joints and ends.
    void DrawThickLine(const std::vector<SDL_FPoint>& pts, const std::vector<float>& widths,
                       const std::vector<Color>& colors, bool round);
    void FillCircle(SDL_FPoint c, float radius, Color color);
    void SetClip(const SDL_Rect* clip);

    static SDL_Color ToSdl(Color c);

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
        std::uint64_t version = 0;
        bool opaque = false;
    };
    struct Picture {
        Cached texture;
        std::string name;
        std::size_t bytes = 0;
    };
    TextureRef Use(Cached& c);
    void Evict(std::unordered_map<std::string, Cached>& cache, std::size_t keep);
    Cached Rasterise(const SpriteInfo& info, int w, int h, bool fitted);
    void KeepPicturesWithinBudget();
    void KeepTextsWithinBudget();
    static std::size_t TextBytes(const Cached& c);
    struct Fonts;

    SDL_Renderer* r_;
    int width_, height_;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, Picture> sprites_;
    std::size_t pictureBytes_ = 0;
    std::size_t pictureCountBudget_, pictureByteBudget_;
    bool pictureBudgetSet_ = false;  // by SetPictureBudget: no longer follows the size
    std::uint64_t rasterised_ = 0;
    std::unordered_map<std::string, Cached> texts_;
    std::size_t textBytes_ = 0;
    std::unordered_map<std::uint64_t, Cached> textures_;
    std::size_t textureBytes_ = 0;
    std::unique_ptr<Fonts> fonts_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
};

}  // namespace rb
