// Labels: colour tags, line breaking (words for Latin text, any character for CJK), shrinking to
// fit, effects, and drawing at the screen's own pixel size so text stays crisp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "engine/ui/ui_system.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/text.h"

namespace rb {

// Turns a label's text into positioned textures on the canvas and reports texts that do not fit.
// ShownText picks the translation, ParseColorTags cuts it into coloured runs, Tokenize cuts those
// into words, spaces and wide characters, and Layout breaks them into lines, shrinking the font
// where the label asks for it. DrawLabel runs this whole path and places the result; CheckLabelFit
// takes the same path without drawing. Both share the width cache and the set of texts already
// checked, which live in function-local statics.
RB_REFLECT(UILabel, UIWidget) {
    t.Field("text", &UILabel::text);
    t.Field("fontSize", &UILabel::fontSize);
    t.Field("bold", &UILabel::bold);
    t.Field("alignment", &UILabel::alignment);
    t.Field("overflow", &UILabel::overflow);
    t.Field("effect", &UILabel::effect);
    t.Field("effectColor", &UILabel::effectColor);
    t.Field("effectDistance", &UILabel::effectDistance);
    t.Field("supportEncoding", &UILabel::supportEncoding);
    t.Field("maxLineCount", &UILabel::maxLineCount);
    t.Field("spacingY", &UILabel::spacingY);
    t.Field("translate", &UILabel::translate);
    t.Op("SetText", static_cast<void (UILabel::*)(std::string)>(&UILabel::SetText));
}

void UILabel::SetText(const LocalText& t) {
    text = t.Source();
    local_ = t;
    // Kept so that ShownText can notice a later direct write to `text`: the two then differ and
    // the stored LocalText is no longer used.
    localSource_ = text;
}

// The lookup happens at each call, so a change of language shows without setting the text again.
std::string UILabel::ShownText() const {
    if (!translate) return text;
    // `text` written directly after SetText(LocalText) is a text of its own.
    if (!local_.key.empty() && text == localSource_) return Texts::Show(local_);
    return Texts::Show(text);
}

// ---------------------------------------------------------------------------------------------
// Colour tags
// ---------------------------------------------------------------------------------------------

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// `out` is written only on success. Each pair of digits makes one byte: "80" gives 8 * 16 + 0 =
// 128.
bool HexColor(std::string_view s, Color current, Color& out) {
    if (s.size() != 6 && s.size() != 8) return false;
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int a = Hex(s[i]), b = Hex(s[i + 1]);
        if (a < 0 || b < 0) return false;
        v[i / 2] = a * 16 + b;
    }
    out = Color::Bytes(v[0], v[1], v[2], s.size() == 8 ? v[3] : 255);
    // A six-digit tag says nothing about opacity, so it keeps that of the colour around it.
    if (s.size() == 6) out.a = current.a;
    return true;
}
}  // namespace

// Tags nest through a stack of colours: "a[FF0000]b[-]c" gives "a" in the tint, "b" in red times
// the tint, and "c" in the tint again. Brackets that do not form a tag, such as "[5]", stay in the
// text, as do all of them when supportEncoding is off.
std::vector<TextRun> ParseColorTags(std::string_view text, Color tint, bool supportEncoding) {
    std::vector<TextRun> out;
    std::vector<Color> stack{Color::white()};
    std::string cur;
    // Uses the colour on top of the stack, so it must run before each push or pop, or the
    // collected text would get the wrong colour. Neighbouring runs of equal colour are joined.
    auto flush = [&] {
        if (cur.empty()) return;
        if (!out.empty() && out.back().color == stack.back() * tint) out.back().text += cur;
        else out.push_back({cur, stack.back() * tint});
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (supportEncoding && text[i] == '[') {
            std::size_t close = text.find(']', i + 1);
            if (close != std::string_view::npos) {
                std::string_view body = text.substr(i + 1, close - i - 1);
                Color c;
                if (body == "-") {
                    flush();
                    // The white at the bottom is never popped, so a surplus "[-]" changes nothing
                    // and stack.back() stays valid.
                    if (stack.size() > 1) stack.pop_back();
                    i = close + 1;
                    continue;
                }
                if (HexColor(body, stack.back(), c)) {
                    flush();
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
            }
        }
        cur += text[i++];
    }
    flush();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing
// ---------------------------------------------------------------------------------------------

namespace {

// A label shrunk below this share of its designed size is too small to read on a phone.
constexpr float kLegibleShare = 0.7f;

// The smallest unit Break moves to another line. A newline token has empty text and is never
// measured.
struct Token {
    std::string text;
    Color color;
    bool space = false, newline = false;
};

// Each character from here up becomes its own token, so a line may break on either side of it.
bool IsWide(unsigned cp) { return cp >= 0x2E80; }

// `i` must be below s.size() on entry. A cut-off sequence at the end can leave it beyond the size,
// which the `<` in Tokenize's loop and the clamping of substr allow for.
unsigned DecodeUtf8(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    unsigned cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    return cp;
}

// "Hi 你好" gives "Hi", " ", "你" and "好". Words end with their run, so a colour change inside a word
// makes two tokens, and a line may break between them. A tab becomes one space.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (const TextRun& r : runs) {
        std::string word;
        auto flushWord = [&] {
            if (!word.empty()) out.push_back({word, r.color});
            word.clear();
        };
        for (std::size_t i = 0; i < r.text.size();) {
            std::size_t start = i;
            unsigned cp = DecodeUtf8(r.text, i);
            std::string ch = r.text.substr(start, i - start);
            if (cp == '\n') {
                flushWord();
                out.push_back({"", r.color, false, true});
            } else if (cp == ' ' || cp == '\t') {
                flushWord();
                out.push_back({" ", r.color, true});
            } else if (IsWide(cp)) {
                flushWord();
                out.push_back({ch, r.color});
            } else {
                word += ch;
            }
        }
        flushWord();
    }
    return out;
}

// Text of one colour, drawn as one texture.
struct Piece {
    std::string text;
    Color color;
};
// The width is in pixels, the sum of the measured tokens less trailing spaces.
struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

// Measured widths of tokens, by text and pixel size.
std::unordered_map<std::string, int>& WidthCache() {
    static std::unordered_map<std::string, int> cache;
    // Emptied on access once it has grown too large, so no iterator into it may be kept across
    // another call of WidthCache.
    if (cache.size() > 20000) cache.clear();
    return cache;
}

int Measure(Canvas& c, const std::string& s, const TextStyle& st) {
    // The key joins text, a separator, size and weight, so "Hi" at 24 bold ends in "24b". Any
    // further style setting that changes the width would have to join it.
    std::string key = s;
    key += '\x1f';
    key += std::to_string(st.pixelSize);
    key += st.bold ? 'b' : 'r';
    auto& cache = WidthCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    int w = c.MeasureText(s, st);
    cache.emplace(std::move(key), w);
    return w;
}

// Fills lines greedily and returns at least one, even without tokens. With a width of 100, tokens
// of 60, 5 (a space) and 50 pixels reach 65, and 115 is too much, so the last starts a new line.
// `overflowed` means that a single token is wider than the box, which no line break can cure; half
// a pixel of excess is allowed.
std::vector<Line> Break(Canvas& c, const std::vector<Token>& tokens, const TextStyle& st, float maxWidth, bool wrap, bool& overflowed) {
    std::vector<Line> lines(1);
    overflowed = false;
    auto add = [&](Line& l, const Token& t, int w) {
        // Tokens of one colour are joined so that they draw as one texture.
        if (!l.pieces.empty() && l.pieces.back().color == t.color) l.pieces.back().text += t.text;
        else l.pieces.push_back({t.text, t.color});
        l.width += static_cast<float>(w);
    };
    for (const Token& t : tokens) {
        if (t.newline) {
            // Two newlines in a row leave an empty line, which still takes height.
            lines.emplace_back();
            continue;
        }
        int w = Measure(c, t.text, st);
        Line& l = lines.back();
        // A line must already hold something before it is broken; otherwise a token wider than the
        // box would leave an empty line above itself.
        if (wrap && l.width + static_cast<float>(w) > maxWidth + 0.5f && !l.pieces.empty()) {
            if (t.space) continue;  // a break swallows the space
            lines.emplace_back();
            if (static_cast<float>(w) > maxWidth + 0.5f) overflowed = true;
            add(lines.back(), t, w);
            continue;
        }
        if (static_cast<float>(w) > maxWidth + 0.5f) overflowed = true;
        add(l, t, w);
    }
    // Trailing spaces take no room at the end of a line.
    for (Line& l : lines)
        while (!l.pieces.empty() && !l.pieces.back().text.empty() && l.pieces.back().text.back() == ' ') {
            l.pieces.back().text.pop_back();
            // Subtracts the width that was added for the space, so centred and right-aligned lines
            // are placed by their visible text.
            l.width -= static_cast<float>(Measure(c, " ", st));
            if (l.pieces.back().text.empty()) l.pieces.pop_back();
        }
    return lines;
}

// The lines of a label's text at its designed pixel size, shrunk as its overflow asks.
struct Laid {
    std::vector<Line> lines;
    TextStyle style;
    float lineHeight = 0;  // with the label's spacing
};

// Breaks the text afresh at each size, since smaller glyphs also change where lines end. Only
// ShrinkContent goes round again; the other modes leave after the first pass. The result can still
// be too large for the box, so DrawLabel cuts lines and CheckFit measures again.
Laid Layout(Canvas& c, const UILabel& label, const std::vector<Token>& tokens, int designedPixels, float maxW, float maxH, float spacing) {
    Laid out;
    out.style.bold = label.bold;
    out.style.pixelSize = designedPixels;
    const bool wrap = label.overflow != UILabelOverflow::ResizeFreely;
    for (;;) {
        bool over = false;
        out.lines = Break(c, tokens, out.style, maxW, wrap, over);
        float lh = static_cast<float>(c.LineHeight(out.style)) + spacing;
        bool tooMany = label.maxLineCount > 0 && static_cast<int>(out.lines.size()) > label.maxLineCount;
        // The last line has no spacing below it: three lines of 24 pixels, of which 4 are spacing,
        // take 68. One pixel of excess is allowed.
        bool tooHigh = static_cast<float>(out.lines.size()) * lh - spacing > maxH + 1;
        if (label.overflow != UILabelOverflow::ShrinkContent || out.style.pixelSize <= 6 || (!over && !tooMany && !tooHigh)) break;
        // Steps down by a twelfth, at least one pixel: 36, 33, 31, 29. The step is never zero and
        // stops at 6, so the loop ends.
        out.style.pixelSize = std::max(6, out.style.pixelSize - std::max(1, out.style.pixelSize / 12));
    }
    out.lineHeight = static_cast<float>(c.LineHeight(out.style)) + spacing;
    return out;
}

std::string PathOf(const UILabel& label) {
    std::string path;
    for (const Transform* t = label.transform(); t; t = t->parent()) {
        if (t->parent() && t->parent()->GetComponent<UIRoot>()) break;  // from the panel down
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    }
    return path;
}

// Texts already checked against their labels: a hash of the language, screen scale, label and
// text. Bounded: a long run that shows ever new texts checks some of them again.
std::unordered_set<std::size_t>& Checked() {
    static std::unordered_set<std::size_t> seen;
    if (seen.size() > 5000) seen.clear();
    return seen;
}
// Never reset during the run. A text checked again after Checked() was emptied can add to it a
// second time.
int& Misfits() {
    static int count = 0;
    return count;
}

// A text fits its label when, laid out at the label's own size on this screen (its rectangle and
// font in reference units times the screen's scale, whatever a tween does to it for now), every
// line is within the width, the lines within the height and line count, and a shrinking label kept
// at least kLegibleShare of its designed size. Each text that does not is said once and counted
// in the probe texts_not_fitting. Only texts with words are checked: numbers read alike everywhere.
void CheckFit(Canvas& c, const UILabel& label, const std::string& shown, const std::vector<Token>& tokens) {
    const float u = UIRoot::Scale();
    const std::string_view lang = Texts::Code(Texts::Language());
    const ObjectId id = label.gameObject()->id();
    // Only this hash is stored, not the text, which keeps the set small; a text whose key equals
    // one already seen is not checked.
    std::size_t key = std::hash<std::string>{}(shown);
    for (std::size_t part : {std::hash<float>{}(u), static_cast<std::size_t>(Texts::Language()), static_cast<std::size_t>(id.index),
                             static_cast<std::size_t>(id.generation)})
        key ^= part + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
    // Comes before the layout, which is the costly part, so a label drawn every frame pays for it
    // once.
    if (!Checked().insert(key).second) return;
    const Rect box = label.localRect();
    const float maxW = box.width * u, maxH = box.height * u, spacing = label.spacingY * u;
    // A font size of 24 at scale 1.5 gives 36 pixels; very small scales stop at 4.
    const int designed = std::max(4, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * u)));
    const Laid laid = Layout(c, label, tokens, designed, maxW, maxH, spacing);
    float widest = 0;
    for (const Line& l : laid.lines) widest = std::max(widest, l.width);
    const float textH = static_cast<float>(laid.lines.size()) * laid.lineHeight - spacing;
    // A label that resizes freely has no width limit, so only its height and line count can fail.
    // The spare pixels here and below absorb rounding.
    const bool wide = label.overflow != UILabelOverflow::ResizeFreely && widest > maxW + 1;
    const bool high = textH > maxH + 2 || (label.maxLineCount > 0 && static_cast<int>(laid.lines.size()) > label.maxLineCount);
    // With a designed size of 40, shrinking to 28 passes and 27 is reported.
    const bool small = label.overflow == UILabelOverflow::ShrinkContent && static_cast<float>(laid.style.pixelSize) < static_cast<float>(designed) * kLegibleShare;
    if (!wide && !high && !small) return;
    char size[128];
    std::snprintf(size, sizeof size, "%.0f × %.0f px at %d px (designed %d) in a box of %.0f × %.0f", widest, textH, laid.style.pixelSize, designed,
                  maxW, maxH);
    Debug::LogWarning("the " + std::string(lang) + " text \"" + shown + "\" does not fit the label " + PathOf(label) + ": " + size);
    Application::SetProbe("texts_not_fitting", ++Misfits());
}

}  // namespace

// Needs no screen rectangle, so a label can be checked without being drawn. It shares its keys
// with DrawLabel, so a text checked by one is not reported again by the other.
void CheckLabelFit(Canvas& c, const UILabel& label) {
    const std::string shown = label.ShownText();
    if (!Texts::NeedsTranslation(shown)) return;
    Color tint = label.color;
    tint.a = 1;
    CheckFit(c, label, shown, Tokenize(ParseColorTags(shown, tint, label.supportEncoding)));
}

// `screen` is in pixels with y counted from the bottom; `scale` turns the label's font size,
// spacing and effect distance into pixels.
void DrawLabel(Canvas& c, const UILabel& label, const Rect& screen, float alpha, float scale) {
    if (label.text.empty() || alpha <= 0.002f) return;
    const std::string shown = label.ShownText();
    Color tint = label.color;
    // The label's own opacity is left out here because `alpha` is multiplied in at the draw; an
    // opacity given by a colour tag still counts.
    tint.a = 1;
    std::vector<TextRun> runs = ParseColorTags(shown, tint, label.supportEncoding);
    std::vector<Token> tokens = Tokenize(runs);
    if (Texts::NeedsTranslation(shown)) CheckFit(c, label, shown, tokens);
    const int designed = std::max(4, static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale)));
    float maxW = screen.width, maxH = screen.height;
    float spacing = label.spacingY * scale;
    Laid laid = Layout(c, label, tokens, designed, maxW, maxH, spacing);
    std::vector<Line>& lines = laid.lines;
    const TextStyle& st = laid.style;
    float lh = laid.lineHeight;
    // Lines are cut before the text height is taken, so the pivot places only the lines that are
    // drawn.
    if (label.maxLineCount > 0 && static_cast<int>(lines.size()) > label.maxLineCount) lines.resize(static_cast<std::size_t>(label.maxLineCount));
    if (label.overflow == UILabelOverflow::ClampContent) {
        // Solves lines * lh - spacing <= maxH + 1 for whole lines: a height of 50, spacing 4 and
        // lh 24 give 55 / 24, so two. At least one line is kept, however low the box.
        std::size_t fit = static_cast<std::size_t>(std::max(1.0f, std::floor((maxH + spacing + 1) / lh)));
        if (lines.size() > fit) lines.resize(fit);
    }
    float textH = static_cast<float>(lines.size()) * lh - spacing;
    float H = static_cast<float>(c.height());
    // The canvas counts y from the top: on a height of 720, a rectangle at y 100 and 50 high has
    // its top at 570.
    float top = H - (screen.y + screen.height);  // canvas y of the rectangle's top
    // Relies on the pivot values running row by row, three to a row, from the top.
    int row = static_cast<int>(label.pivot) / 3;  // 0 top, 1 middle, 2 bottom
    float y0 = row == 0 ? top : row == 1 ? top + (screen.height - textH) * 0.5f : top + screen.height - textH;
    // At least one pixel, so the effect does not vanish on a small screen.
    int outline = label.effect == UILabelEffect::Outline ? std::max(1, static_cast<int>(std::lround(label.effectDistance * scale))) : 0;
    float shadow = label.effect == UILabelEffect::Shadow ? std::max(1.0f, std::round(label.effectDistance * scale)) : 0;
    Color effect = label.effectColor;
    effect.a *= alpha;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        float x = screen.x;
        // The alignment places each line by its own width; the pivot decides only the height.
        if (label.alignment == UITextAlign::Center) x = screen.x + (screen.width - l.width) * 0.5f;
        else if (label.alignment == UITextAlign::Right) x = screen.x + screen.width - l.width;
        // Whole pixels keep the glyph textures from being blurred by filtering.
        x = std::round(x);
        float y = std::round(y0 + static_cast<float>(i) * lh);
        for (const Piece& p : l.pieces) {
            TextureRef t = c.Text(p.text, st);
            if (!t) continue;
            if (outline > 0) {
                TextStyle os = st;
                os.outline = outline;
                TextureRef o = c.Text(p.text, os);
                // The outlined texture is larger by the outline on each side, so it starts that
                // much further up and left. It is drawn first, to lie under the text.
                c.DrawTexture(o, SDL_FRect{x - static_cast<float>(outline), y - static_cast<float>(outline), static_cast<float>(o.width), static_cast<float>(o.height)}, effect);
            } else if (shadow > 0) {
                c.DrawTexture(t, SDL_FRect{x + shadow, y + shadow, static_cast<float>(t.width), static_cast<float>(t.height)}, effect);
            }
            Color col = p.color;
            col.a *= alpha;
            c.DrawTexture(t, SDL_FRect{x, y, static_cast<float>(t.width), static_cast<float>(t.height)}, col);
            // Moves on by the plain texture's width, not the outlined one, so an effect does not
            // push the pieces apart.
            x += static_cast<float>(t.width);
        }
    }
}

}  // namespace rb
