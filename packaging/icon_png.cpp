// icon_png: the desktop icon's PNG sizes from its SVG, at build time, with the same SVG rasteriser
// the game draws its sprites with.
//
//   icon_png IN.svg SIZE OUT.png     a SIZE x SIZE picture; OUT.png is replaced only when it is whole
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include <SDL.h>
#include <SDL_image.h>

namespace {

// Desktops ask for 16 to 512 pixels; anything past this is a typo, not an icon.
constexpr int kMaxSize = 1024;

int Fail(const std::string& what) {
    std::fprintf(stderr, "icon_png: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: icon_png IN.svg SIZE OUT.png");
    const std::string_view sizeText = argv[2];
    int size = 0;
    auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 || size > kMaxSize)
        return Fail("SIZE must be a whole number of pixels from 1 to " + std::to_string(kMaxSize) + ", got '" +
                    std::string(sizeText) + "'");
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) return Fail(std::string("cannot open ") + argv[1] + ": " + SDL_GetError());
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, size, size);
    SDL_RWclose(in);
    if (!picture) return Fail(std::string(argv[1]) + " is not an SVG picture: " + IMG_GetError());
    if (picture->w != size || picture->h != size) {
        SDL_FreeSurface(picture);
        return Fail(std::string(argv[1]) + " is not square: a desktop icon must be");
    }
    // Written beside the target and renamed, so an interrupted build never leaves half an icon.
    const std::string out = argv[3], partial = out + ".part";
    int saved = IMG_SavePNG(picture, partial.c_str());
    SDL_FreeSurface(picture);
    if (saved != 0) {
        std::remove(partial.c_str());
        return Fail("cannot write " + out + ": " + IMG_GetError());
    }
    if (std::rename(partial.c_str(), out.c_str()) != 0) {
        std::remove(partial.c_str());
        return Fail("cannot write " + out);
    }
    return 0;
}
