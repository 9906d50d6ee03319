// A label's text through the colour-tag parser: no fault, and the runs hold exactly the text with its
// tags taken out, each run non-empty and in another colour than the run before it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/widgets.h"

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// How long the tag at `i` is ("[RRGGBB]", "[RRGGBBAA]", "[-]"), 0 for none: a second reading of the
// format, written apart from the parser's.
std::size_t TagAt(std::string_view s, std::size_t i) {
    if (s[i] != '[') return 0;
    if (s.substr(i, 3) == "[-]") return 3;
    std::size_t digits = 0;
    while (i + 1 + digits < s.size() && digits < 8 && IsHex(s[i + 1 + digits])) ++digits;
    bool closed = i + 1 + digits < s.size() && s[i + 1 + digits] == ']';
    return closed && (digits == 6 || digits == 8) ? digits + 2 : 0;
}

std::string WithoutTags(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = TagAt(s, i)) i += n;
        else out += s[i++];
    }
    return out;
}

bool InUnitRange(const rb::Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!(v >= 0 && v <= 1)) return false;
    return true;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A label's tint: its colour with the alpha of the fade it is drawn at.
    const rb::Color tint(0.5f, 1, 0.25f, 0.75f);

    auto runs = rb::ParseColorTags(text, tint);
    std::string joined;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Check(!runs[i].text.empty() && InUnitRange(runs[i].color));
        Check(i == 0 || !(runs[i].color == runs[i - 1].color));
        joined += runs[i].text;
    }
    Check(joined == WithoutTags(text));

    // With tags off every byte is text, in the tint alone.
    auto plain = rb::ParseColorTags(text, tint, false);
    Check(text.empty() ? plain.empty() : plain.size() == 1 && plain[0].text == text && plain[0].color == tint);
    return 0;
}
