// The text tables, the current language and the lookups of platform/text.h.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <memory>
#endif

#include <nlohmann/json.hpp>

#include "engine/core/system.h"
#include "engine/text/text_tables.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/text.h"

#ifdef __EMSCRIPTEN__
#include "engine/services/browser_page.h"
#endif

namespace rb {

namespace {

// Holds one table of texts per language, decides which language is shown, and turns a key with its
// arguments into the text on screen. TextSystem::Init fills the tables and sets the language; from
// then on Show looks a key up in the current table and falls back to the key itself, noting the
// miss. The key doubles as the source text, so a missing translation still gives something
// readable. Everything works on the one State behind S(), and Init must set the language before
// the run's language, because SetLanguage resets the latter.
constexpr const char* kProbe = "untranslated_texts";
constexpr const char* kLanguageProbe = "text_language";  // the language the run ended in
constexpr std::string_view kCodes[Texts::kLanguages] = {"zh", "en", "vi"};
constexpr const char* kNames[Texts::kLanguages] = {"Chinese", "English", "Vietnamese"};

// `other` is the normal text; `one` replaces it when the first argument is "1".
struct Entry {
    std::string other;
    std::string one;  // empty: no singular form
};

// The std::less<> comparator lets Find search a table with a string_view without building a
// std::string.
struct State {
    std::map<std::string, Entry, std::less<>> tables[Texts::kLanguages];
    int language = Texts::kEnglish;
    int runLanguage = -1;
    // Pairs of language and key, so a key missing in two languages counts twice but is logged once
    // for each.
    std::set<std::pair<int, std::string>, std::less<>> missed;
};

// Built on first call, so use during static initialisation finds it ready.
State& S() {
    static State s;
    return s;
}

// Guards the indexing of tables, kCodes and kNames by a caller's number; -1, the value for "none",
// fails it.
bool InRange(int language) { return language >= 0 && language < Texts::kLanguages; }

// The primary subtag of a locale or language tag, lower case: "zh" of "zh_CN.UTF-8" and "zh-Hant".
std::string PrimaryTag(std::string_view locale) {
    std::string out;
    // Stops at the first character that is not a letter, so "en_US" gives "en" and "C" gives "c".
    // The cast is needed because std::isalpha is undefined for negative char values.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Decodes the UTF-8 character at s[i] and moves i past it; i must be below s.size(). The bytes E4
// B8 AD give n = 3, then 0x4, 0x138 and 0x4E2D. A byte that cannot lead a sequence counts as one
// character, so i always advances. On a cut-off sequence i can end beyond s.size(), so callers
// must loop with `<`, not `!=`.
unsigned NextCodePoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    unsigned cp = n == 1 ? c : c & (0xFFu >> (n + 1));
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    i += static_cast<std::size_t>(n);
    return cp;
}

bool IsChinese(unsigned cp) { return (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF); }
bool IsLatinLetter(unsigned cp) {
    // 0xD7 and 0xF7 are the signs × and ÷, which sit among the accented letters. The last range
    // holds most of the Vietnamese letters with tone marks. Testing cp < 0x80 first keeps the
    // argument of std::isalpha in range.
    return (cp < 0x80 && std::isalpha(static_cast<int>(cp))) || (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
           (cp >= 0x1E00 && cp <= 0x1EFF);
}

// The length of the colour tag ("[FF0000FF]", "[-]") at text[i], or 0: tags hold hex digits, not words.
std::size_t ColourTagAt(std::string_view text, std::size_t i) {
    // The length returned includes both brackets: "[FF0000]" gives 8. An unclosed bracket, or a
    // body of another length, gives 0 and is read as ordinary text.
    if (text[i] != '[') return 0;
    std::size_t close = text.find(']', i);
    if (close == std::string_view::npos) return 0;
    std::string_view body = text.substr(i + 1, close - i - 1);
    bool tag = body == "-" || ((body.size() == 6 || body.size() == 8) && body.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos);
    return tag ? close - i + 1 : 0;
}

// The pointer refers into the table, so it is valid only until that language is loaded again or
// cleared.
const Entry* Find(int language, std::string_view key) {
    if (!InRange(language)) return nullptr;
    auto& table = S().tables[language];
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

std::string Pick(const Entry& e, const std::vector<std::string>& args) {
    // The comparison is on the text of the argument: "1" picks the singular, "01" and "1.0" do
    // not.
    const std::string& pattern = !e.one.empty() && !args.empty() && args[0] == "1" ? e.one : e.other;
    return Texts::Fill(pattern, args);
}

std::string ReadBounded(const std::string& path, std::string& fault) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fault = std::strerror(errno);
        return {};
    }
    // One byte more than the limit is asked for: getting it proves the file too large without
    // reading the rest.
    std::string bytes(TextTables::kMaxFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
    // badbit means a failed read.
    if (in.bad()) {
        fault = "cannot read it";
        return {};
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > TextTables::kMaxFileBytes)
        fault = "larger than " + std::to_string(TextTables::kMaxFileBytes / 1024) + " KiB, which no text table is";
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------------------------

std::string Texts::Fill(std::string_view pattern, const std::vector<std::string>& args) {
    // Placeholders are {0} to {9}, one digit each. One without an argument stays visible:
    // "{0}/{1}" with only "3" gives "3/{1}". Inserted arguments are not scanned again, so braces
    // inside a player's text are left alone.
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (n < args.size()) {
                out += args[n];
                // Together with the loop's own ++i this passes the three characters of the
                // placeholder.
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Fills the key itself without looking in a table, so the result is the same in every language.
std::string LocalText::Source() const { return Texts::Fill(key, args); }

bool Texts::NeedsTranslation(std::string_view s) {
    // One Chinese character is enough, but Latin needs two letters in a row: "HP" counts as words,
    // while "x3" and "12/30" do not.
    bool previousLatin = false;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t tag = ColourTagAt(s, i)) {
            i += tag;
            // Letters on either side of a tag do not make a pair.
            previousLatin = false;
            continue;
        }
        unsigned cp = NextCodePoint(s, i);
        if (IsChinese(cp)) return true;
        bool latin = IsLatinLetter(cp);
        if (latin && previousLatin) return true;
        previousLatin = latin;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Languages
// ---------------------------------------------------------------------------------------------

std::string_view Texts::Code(int language) { return InRange(language) ? kCodes[language] : std::string_view(); }

// Takes whole codes only, in either case: "ZH" matches, "zh-CN" gives -1. FromLocale is the one
// that accepts longer tags.
int Texts::FromCode(std::string_view code) {
    std::string lower;
    for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < kLanguages; ++i)
        if (lower == kCodes[i]) return i;
    return -1;
}

// -1 only for an empty locale; a language without a table, such as "fr_FR", becomes English.
int Texts::FromLocale(std::string_view locale) {
    if (locale.empty()) return -1;
    std::string tag = PrimaryTag(locale);
    if (tag == "zh") return kChinese;
    if (tag == "vi") return kVietnamese;
    return kEnglish;
}

int Texts::SystemLanguage() {
#ifdef __EMSCRIPTEN__
    // The string is released with free when `list` goes out of scope; a null pointer is read as an
    // empty list.
    std::unique_ptr<char, decltype(&std::free)> list(rb_page_languages(), &std::free);
    // With exceptions off, malformed JSON yields a discarded value, which is not an array, so the
    // result is English.
    nlohmann::json tags = nlohmann::json::parse(list ? list.get() : "[]", nullptr, false);
    if (tags.is_array())
        for (const auto& t : tags) {
            if (!t.is_string()) continue;
            std::string tag = PrimaryTag(t.get<std::string>());
            // Unknown tags are passed over here, since FromLocale would turn them into English at
            // once: "fr" followed by "vi" gives Vietnamese.
            if (tag == "zh" || tag == "en" || tag == "vi") return FromLocale(tag);
        }
    return kEnglish;
#else
    // POSIX's order: LC_ALL overrides every category, LC_MESSAGES names the language of messages,
    // LANG is the default of all.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (v && *v) return FromLocale(v);
    }
    return kEnglish;
#endif
}

int Texts::RunLanguage() { return S().runLanguage; }
int Texts::Language() { return S().language; }

void Texts::SetLanguage(int language) {
    if (!InRange(language)) {
        Debug::LogWarning("no language " + std::to_string(language) + " (0 中文, 1 English, 2 Tiếng Việt): the texts stay as they are");
        return;
    }
    S().language = language;
    // A language set here ends the one given for the run, which is why Init calls SetRunLanguage
    // after this method.
    S().runLanguage = -1;
    Application::SetProbe(kLanguageProbe, language);
}

// ---------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------

std::string Texts::Show(std::string_view key, const std::vector<std::string>& args) {
    State& s = S();
    if (const Entry* e = Find(s.language, key)) return Pick(*e, args);
    // The order matters: keys without words are never recorded, and emplace reports true only for
    // a new pair, so a label drawn every frame logs its miss once.
    if (NeedsTranslation(key) && s.missed.emplace(s.language, std::string(key)).second) {
        Debug::LogWarning(std::string("no ") + kNames[s.language] + " text for \"" + std::string(key) + "\" in assets/text/" +
                          std::string(kCodes[s.language]) + ".json: shown as it is");
        Application::SetProbe(kProbe, static_cast<double>(s.missed.size()));
    }
    return Fill(key, args);
}

bool Texts::Has(int language, std::string_view key) { return Find(language, key) != nullptr; }

// Unlike Show, a missing key gives "" and records no miss. An entry that is itself empty also
// gives "", so use Has to tell them apart.
std::string Texts::In(int language, std::string_view key, const std::vector<std::string>& args) {
    const Entry* e = Find(language, key);
    return e ? Pick(*e, args) : std::string();
}

// The keys come out sorted, as the map holds them.
std::vector<std::string> Texts::Keys(int language) {
    std::vector<std::string> out;
    if (!InRange(language)) return out;
    for (const auto& [k, v] : S().tables[language]) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

std::string TextTables::LoadTable(int language, std::string_view json, std::string* skipped) {
    if (!InRange(language)) return "no such language";
    auto& table = S().tables[language];
    // Cleared before parsing, so each failure below leaves the table empty rather than holding an
    // earlier load.
    table.clear();
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object()) return "not a JSON object of texts";
    for (const auto& [key, value] : doc.items()) {
        Entry e;
        if (value.is_string()) {
            e.other = value.get<std::string>();
        } else if (value.is_object() && value.contains("other") && value["other"].is_string() &&
                   (!value.contains("one") || value["one"].is_string())) {
            e.other = value["other"].get<std::string>();
            if (value.contains("one")) e.one = value["one"].get<std::string>();
        } else {
            // Builds a list such as "a", "b" for the log. A plural object whose `one` is not a
            // string lands here too, even when its `other` is good.
            if (skipped) *skipped += (skipped->empty() ? "\"" : ", \"") + key + "\"";
            continue;
        }
        table.emplace(key, std::move(e));
    }
    return {};
}

int TextTables::Load(const std::string& textFolder) {
    int read = 0;
    for (int i = 0; i < Texts::kLanguages; ++i) {
        const std::string path = textFolder + "/" + std::string(kCodes[i]) + ".json";
        const std::string fallback = std::string(": the ") + kNames[i] + " texts show as the game writes them (mostly Chinese)";
        std::string fault;
        std::string bytes = ReadBounded(path, fault);
        if (!fault.empty()) {
            // LoadTable is not reached on this path, so the table has to be emptied here.
            S().tables[i].clear();
            Debug::LogWarning("cannot read the texts " + path + " (" + fault + ")" + fallback);
            continue;
        }
        std::string skipped;
        fault = LoadTable(i, bytes, &skipped);
        if (!fault.empty()) {
            Debug::LogWarning("cannot read the texts " + path + ": " + fault + fallback);
            continue;
        }
        if (!skipped.empty())
            Debug::LogWarning(path + ": the entries " + skipped + " are neither a text nor {\"one\": …, \"other\": …}; skipped");
        // A table with skipped entries still counts as read.
        ++read;
    }
    return read;
}

// The current language and the run's language stay as they are.
void TextTables::Clear() {
    for (auto& t : S().tables) t.clear();
    S().missed.clear();
}

void TextTables::SetRunLanguage(int language) { S().runLanguage = InRange(language) ? language : -1; }
int TextTables::Misses() { return static_cast<int>(S().missed.size()); }
// Forgetting the misses also lets each missing key be logged again.
void TextTables::ResetMisses() {
    S().missed.clear();
    Application::SetProbe(kProbe, 0);
}

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

namespace {
class TextSystem final : public EngineSystem {
public:
    const char* Name() const override { return "texts"; }
    void Init(const EngineOptions& o) override {
        TextTables::Load(o.assetDir + "/text");
        // The game puts its stored choice in place over the system's once its store is open.
        Texts::SetLanguage(o.language >= 0 ? o.language : Texts::SystemLanguage());
        // Must follow SetLanguage, which resets this value to -1. A negative or unknown number is
        // stored as -1.
        TextTables::SetRunLanguage(o.language);
        TextTables::ResetMisses();
    }
};
}  // namespace

EngineSystem& TextFacility() {
    static TextSystem system;
    return system;
}

}  // namespace rb
