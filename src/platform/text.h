// The game's texts in the player's language: 中文, English and Tiếng Việt.
//
// Every text is written once in the game's data or code in its source form (as the game has always
// shown it, mostly Chinese: "新手教程", "关卡 {0} 完成"), and that source text is its key in the
// tables assets/text/zh.json, en.json and vi.json, which give each key as that language shows it. A
// label's text is looked up when it is drawn, so a language switch changes every visible text in the
// next frame, and every later one. A key the current language lacks is shown as its source text, once
// said in the log and counted in the probe `untranslated_texts`. A text without a word in it (a number,
// "x3", "+250", "12/18", "∞") reads the same in every language and is never looked up. The probe
// `text_language` is the language in use at the end of the run.
//
// A table entry is a text, or for a count an object of plural forms: {"one": "Win {0} level", "other":
// "Win {0} levels"}, chosen by argument {0} ("one" when it is 1; "other" otherwise and in languages
// without plurals). Arguments are {0} … {9} in any order; a translation may leave one out or repeat it.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rb {

// A text with arguments, to show in the current language: its source (the table key) and the values
// of its {0}, {1}, … Built with Tr().
struct LocalText {
    std::string key;
    std::vector<std::string> args;

    // The source text with its arguments filled in: what the text reads as in the source language.
    std::string Source() const;
    bool operator==(const LocalText&) const = default;
};

namespace text_detail {
inline std::string Arg(std::string_view s) { return std::string(s); }
inline std::string Arg(const char* s) { return std::string(s); }
inline std::string Arg(const std::string& s) { return s; }
template <class N>
std::string Arg(N n) requires std::is_integral_v<N> { return std::to_string(n); }
}  // namespace text_detail

// Tr("关卡 {0} 完成", level + 1): the text shown as "Level 3 complete" in English.
template <class... A>
LocalText Tr(std::string_view key, const A&... args) {
    return LocalText{std::string(key), {text_detail::Arg(args)...}};
}

class Texts {
public:
    // The stored Language index: 0 中文, 1 English, 2 Tiếng Việt.
    static constexpr int kChinese = 0, kEnglish = 1, kVietnamese = 2, kLanguages = 3;
    // "zh", "en", "vi": the table file's name; "" out of range.
    static std::string_view Code(int language);
    // The language of a code ("zh", "en", "vi", any case), or -1.
    static int FromCode(std::string_view code);
    // The language a locale or language tag asks for ("zh_CN.UTF-8", "zh-Hant", "vi_VN", "vi"):
    // Chinese 0, Vietnamese 2, anything else English 1; -1 for none (empty).
    static int FromLocale(std::string_view locale);
    // The system's language: on a desktop the first of LC_ALL, LC_MESSAGES and LANG that is set, in
    // the browser the first of navigator.languages that is Chinese, English or Vietnamese; English
    // when none says.
    static int SystemLanguage();
    // The language given for this run (--language), or -1.
    static int RunLanguage();

    static int Language();
    // From the next text drawn on; the run's --language no longer applies (RunLanguage is -1). An
    // index out of range is refused with a warning.
    static void SetLanguage(int language);

    // The text in the current language with its arguments filled in. Its source text (filled) when
    // the current language has no entry for it.
    static std::string Show(std::string_view key, const std::vector<std::string>& args = {});
    static std::string Show(const LocalText& text) { return Show(text.key, text.args); }
    // Whether `language` has an entry for `key` (tests and tools).
    static bool Has(int language, std::string_view key);
    // The text in a given language, or "" when it has no entry (tests and tools).
    static std::string In(int language, std::string_view key, const std::vector<std::string>& args = {});
    // Every key of a language's table (tests and tools).
    static std::vector<std::string> Keys(int language);
    // Whether a text has a word to translate: a Chinese character, or two Latin letters in a row.
    static bool NeedsTranslation(std::string_view text);
    // A pattern with {0} … {9} filled in from `args`; other braces are kept as they are.
    static std::string Fill(std::string_view pattern, const std::vector<std::string>& args);
};

}  // namespace rb
