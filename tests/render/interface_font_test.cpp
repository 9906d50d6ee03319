// The interface font is WenQuanYi Micro Hei cut down to the characters the game shows, by
// tools/font_subset.py. A cut that draws otherwise than the full font and a text from outside that
// the cut lacks are caught here; a text added without cutting the font again fails the check of
// every generated file (tools/generated.py --check, in tests/generated/).
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "support/support.h"

namespace rb::test {
namespace {

std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : b & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(c);
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void JsonStrings(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        out.push_back(j.get<std::string>());
    } else if (j.is_structured()) {
        for (const auto& v : j) JsonStrings(v, out);
    }
}

// The asset texts a player reads: those beyond ASCII, and every text of the language tables.
std::set<std::string> AssetTexts() {
    std::set<std::string> texts;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(Source("assets")))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        nlohmann::json doc = nlohmann::json::parse(ReadFile(p.string()), nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << p;
        std::vector<std::string> strings;
        JsonStrings(doc, strings);
        for (const auto& s : strings) {
            bool beyondAscii = false;
            for (char32_t c : CodePoints(s)) beyondAscii |= c > 0x7E;
            // Every text of the language tables, English ones too; elsewhere those beyond ASCII.
            const bool table = p.parent_path().filename() == "text";
            if (beyondAscii || table) texts.insert(s);
        }
    }
    return texts;
}

std::string Utf8(char32_t c) {
    std::string s;
    AppendUtf8(s, c);
    return s;
}

struct Font {
    TTF_Font* f = nullptr;
    Font(const std::string& path, int px, bool bold, int outline) {
        if (!TTF_WasInit()) TTF_Init();
        f = TTF_OpenFontIndex(path.c_str(), px, 0);
        if (!f) return;
        if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);  // as the canvas draws
    }
    ~Font() {
        if (f) TTF_CloseFont(f);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    int Width(const std::string& s) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return w;
    }
};

const std::string& InterfaceFont() {
    static const std::string path = Source("assets/fonts/interface.ttf");
    return path;
}

using InterfaceFontTest = World;

TEST_F(InterfaceFontTest, IsTheFontInUse) { EXPECT_EQ(FontLibrary::FontPath(), InterfaceFont()); }

// The cut keeps the outlines, the metrics and what the auto-hinter measures, so every text of the
// game comes out of it pixel for pixel as out of the full font.
TEST_F(InterfaceFontTest, DrawsTheGameTextsAsTheFullFontDoes) {
    const std::string& full = FontLibrary::FallbackPath();
    if (full.empty()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    std::set<std::string> texts = AssetTexts();
    texts.insert("RAGBRAWL 0123456789 +1,250 x2 0:45 Lv.12 100%");
    struct Style {
        int px;
        bool bold;
        int outline;
    };
    // The label sizes the screens use, small to the title's, plain, bold and outlined.
    const Style styles[] = {{12, false, 0}, {16, true, 0}, {20, false, 0}, {22, true, 2}, {26, true, 0},
                            {30, true, 3},  {34, false, 0}, {44, true, 0}, {56, true, 4}, {110, true, 0}};
    for (const Style& st : styles) {
        Font cut(InterfaceFont(), st.px, st.bold, st.outline), whole(full, st.px, st.bold, st.outline);
        ASSERT_TRUE(cut.f && whole.f) << TTF_GetError();
        EXPECT_EQ(TTF_FontHeight(cut.f), TTF_FontHeight(whole.f)) << st.px;
        EXPECT_EQ(TTF_FontAscent(cut.f), TTF_FontAscent(whole.f)) << st.px;
        int differing = 0;
        for (const std::string& text : texts) {
            SDL_Surface* a = TTF_RenderUTF8_Blended(cut.f, text.c_str(), SDL_Color{255, 255, 255, 255});
            SDL_Surface* b = TTF_RenderUTF8_Blended(whole.f, text.c_str(), SDL_Color{255, 255, 255, 255});
            ASSERT_TRUE(a && b) << text;
            bool same = a->w == b->w && a->h == b->h;
            for (int y = 0; same && y < a->h; ++y)
                same = std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                                   static_cast<const char*>(b->pixels) + y * b->pitch, static_cast<std::size_t>(a->w) * 4) == 0;
            if (!same && ++differing <= 3) ADD_FAILURE() << "\"" << text << "\" at " << st.px << " px draws otherwise";
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
        EXPECT_EQ(differing, 0) << "of " << texts.size() << " texts at " << st.px << " px";
    }
}

// A text from outside (a player's name, a remotely configured message) with a character the cut
// lacks is drawn and measured whole with the full font, not with a missing-glyph box.
TEST_F(InterfaceFontTest, TextTheCutLacksDrawsWithTheFullFont) {
    const std::string& full = FontLibrary::FallbackPath();
    if (full.empty()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    const std::string foreign = "Ωμέγα";  // Greek: no text of the game's
    const std::string mixed = "Ωμέγα 开始";
    TextStyle style{28, true, 0};
    Font cut(InterfaceFont(), style.pixelSize, style.bold, 0), whole(full, style.pixelSize, style.bold, 0);
    ASSERT_TRUE(cut.f && whole.f) << TTF_GetError();
    for (char32_t c : CodePoints(foreign)) {
        ASSERT_FALSE(TTF_GlyphIsProvided32(cut.f, c)) << "the game shows " << Utf8(c) << " now: pick another text";
        ASSERT_TRUE(TTF_GlyphIsProvided32(whole.f, c)) << Utf8(c);
    }
    ASSERT_NE(cut.Width(foreign), whole.Width(foreign)) << "missing-glyph boxes as wide as the glyphs tell nothing";
    StartDrawing(640, 360);
    Canvas& c = *RenderSystem::Get().canvas();
    c.BeginFrame();
    for (const std::string& text : {foreign, mixed}) {
        EXPECT_EQ(c.MeasureText(text, style), whole.Width(text)) << text;
        TextureRef t = c.Text(text, style);
        ASSERT_TRUE(t) << text;
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(whole.f, text.c_str(), SDL_Color{255, 255, 255, 255});
        ASSERT_TRUE(drawn) << text;
        EXPECT_EQ(t.width, drawn->w) << text;
        SDL_FreeSurface(drawn);
    }
    EXPECT_FALSE(log->Warned("font"));
    StopDrawing();
}

}  // namespace
}  // namespace rb::test
