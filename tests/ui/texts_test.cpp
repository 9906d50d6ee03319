// The game's texts in three languages: the tables every text is looked up in, what a label shows,
// a language switch showing at once, formats with counts, the system's language, and tables that
// are missing, malformed or too large.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/text/text_tables.h"
#include "platform/application.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace rb::test {
namespace {

using TextsTest = World;

// Parses without exceptions: a missing or malformed file comes back as a discarded value, which is
// neither an object nor an array. The caller has to test for that, as the language test does with
// is_object().
nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

// The {n} placeholders of a pattern.
std::set<std::string> Placeholders(const std::string& s) {
    std::set<std::string> out;
    // Matches a single digit between braces, so {0} to {9} are found and {10} is not. Collecting
    // into a set drops order and repeats: "{1} against {0}, {1}!" and "{0} 对 {1}" both give {0}
    // and {1}.
    static const std::regex re(R"(\{[0-9]\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) out.insert(it->str());
    return out;
}

// Every text of the game's own scenes and prefabs (the development labs aside) that a player reads:
// labels' texts that are translated, and the catalogue's and weapons' names and descriptions.
std::set<std::string> SceneTexts() {
    std::set<std::string> out;
    // A std::function, because a lambda held in auto could not name itself in the recursive calls
    // below.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
        if (v.is_object()) {
            const bool label = v.value("type", "") == "UILabel";
            for (auto& [k, x] : v.items()) {
                // A label's text counts unless the label sets translate to false, and itemName and
                // desc count wherever they stand. A plain name is mostly an object's name, so it
                // counts just where the same object also has a spriteName and a price.
                const bool shown = (label && k == "text" && v.value("translate", true)) || k == "itemName" || k == "desc" ||
                                   (k == "name" && v.contains("spriteName") && v.contains("price"));
                if (shown && x.is_string() && Texts::NeedsTranslation(x.get<std::string>())) out.insert(x.get<std::string>());
                else walk(x);
            }
        } else if (v.is_array()) {
            for (const auto& x : v) walk(x);
        }
    };
    // The iterator does not descend into subfolders. A file that fails to parse adds no texts and
    // raises no failure here, so the caller's lower bound on the count is what notices a large
    // loss.
    for (const char* folder : {"assets/prefabs", "assets/scenes"})
        for (const auto& e : fs::directory_iterator(Source(folder)))
            if (e.path().extension() == ".json") walk(ReadJson(e.path()));
    return out;
}

TEST_F(TextsTest, EveryTextHasAllThreeLanguagesWithTheSameArguments) {
    std::vector<nlohmann::json> tables;
    for (const char* code : {"zh", "en", "vi"}) {
        // The order zh, en, vi has to match the indices 0, 1, 2 that Texts::Code takes, since the
        // loop below uses one number for both.
        tables.push_back(ReadJson(Source(std::string("assets/text/") + code + ".json")));
        ASSERT_TRUE(tables.back().is_object()) << code;
    }
    const nlohmann::json& zh = tables[0];
    // Keeps the comparisons below from passing on tables that are nearly empty.
    EXPECT_GE(zh.size(), 100u);
    for (int lang = 0; lang < 3; ++lang) {
        // Equal sizes together with the contains() check on each key prove that the key sets are
        // the same. Either check alone would let a language lack a text.
        EXPECT_EQ(tables[static_cast<std::size_t>(lang)].size(), zh.size()) << Texts::Code(lang) << " has other texts than zh";
        for (auto& [key, value] : tables[static_cast<std::size_t>(lang)].items()) {
            EXPECT_TRUE(zh.contains(key)) << Texts::Code(lang) << " has \"" << key << "\", which zh lacks";
            std::vector<std::string> forms;
            // An entry is one string, or an object of plural forms that must have "other" and may
            // have "one".
            if (value.is_string()) forms.push_back(value.get<std::string>());
            else if (value.is_object() && value.contains("other")) {
                for (auto& [form, text] : value.items()) {
                    EXPECT_TRUE(form == "one" || form == "other") << key << ": " << form;
                    forms.push_back(text.get<std::string>());
                }
            } else ADD_FAILURE() << Texts::Code(lang) << " \"" << key << "\" is neither a text nor plural forms";
            for (const std::string& f : forms) {
                EXPECT_FALSE(f.empty()) << Texts::Code(lang) << " \"" << key << "\"";
                // The key is itself the source pattern, so its placeholders are the ones each form
                // must carry. The singular needs {0} as well, although its number is 1.
                EXPECT_EQ(Placeholders(f), Placeholders(key)) << Texts::Code(lang) << " \"" << key << "\" → \"" << f << "\"";
            }
        }
    }
    // What the tables hold is what the game reads.
    for (int lang = 0; lang < 3; ++lang) EXPECT_EQ(Texts::Keys(lang).size(), zh.size()) << Texts::Code(lang);
}

TEST_F(TextsTest, EveryTextOfTheScenesAndPrefabsIsInEveryLanguage) {
    const std::set<std::string> texts = SceneTexts();
    // A lower bound, so that a walk which stops finding texts fails here instead of leaving the
    // loops below nothing to check.
    EXPECT_GE(texts.size(), 80u);
    // A placeholder the game replaces before it shows ("关卡 1" for "关卡 {0}") is found by its pattern.
    auto pattern = [](std::string t) { return std::regex_replace(t, std::regex("[0-9]+"), "{0}", std::regex_constants::format_first_only); };
    // A scene may hold a text with its number already filled in. "关卡 12" is accepted if the table
    // has that exact text or "关卡 {0}"; just the first run of digits is replaced.
    for (const std::string& t : texts)
        for (int lang = 0; lang < Texts::kLanguages; ++lang)
            EXPECT_TRUE(Texts::Has(lang, t) || Texts::Has(lang, pattern(t))) << Texts::Code(lang) << " lacks \"" << t << "\"";
}

TEST_F(TextsTest, ALabelShowsItsTextInTheCurrentLanguageAndSwitchesAtOnce) {
    auto* go = GameObject::Create("Label");
    auto* l = go->AddComponent<UILabel>();
    l->SetText("开始");
    EXPECT_EQ(l->ShownText(), "开始");
    Texts::SetLanguage(Texts::kEnglish);
    // No frame runs between the switch and this read, so the label may not wait for an update to
    // change its text.
    EXPECT_EQ(l->ShownText(), "Play");
    Texts::SetLanguage(Texts::kVietnamese);
    EXPECT_EQ(l->ShownText(), "Chơi");

    // A text with arguments keeps them through a switch; to code it reads as its source.
    l->SetText(Tr("关卡 {0} 完成", 12));
    // The text field holds the filled source text whatever language is on, so code that compares
    // it does not depend on the player's choice.
    EXPECT_EQ(l->text, "关卡 12 完成");
    EXPECT_EQ(l->ShownText(), "Hoàn thành màn 12");
    Texts::SetLanguage(Texts::kEnglish);
    // The label has to keep the pattern and the 12 apart. The Vietnamese sentence alone could not
    // be turned into the English one.
    EXPECT_EQ(l->ShownText(), "Level 12 complete");
    // Written over directly, the label shows what was written.
    l->text = "你赢了";
    // The assignment bypasses SetText, yet the pattern and argument of the earlier Tr must no
    // longer apply.
    EXPECT_EQ(l->ShownText(), "You won");

    // A language's own name is never translated.
    l->translate = false;
    l->SetText("中文");
    EXPECT_EQ(l->ShownText(), "中文");

    // Numbers and signs are the same in every language, and never missed.
    l->translate = true;
    for (const char* same : {"+250", "x3", "12/18", "∞", "[FF0000FF]3[-][ffffff]/18[-]", ""}) {
        l->SetText(same);
        EXPECT_EQ(l->ShownText(), same);
    }
    EXPECT_EQ(TextTables::Misses(), 0);
    // The default of -1 tells a probe that was not published from one that reports 0.
    EXPECT_EQ(Application::GetProbe("untranslated_texts", -1), 0);
}

TEST_F(TextsTest, CountsTakeTheRightFormAndArgumentsGoWhereTheLanguagePutsThem) {
    Texts::SetLanguage(Texts::kEnglish);
    EXPECT_EQ(Texts::Show(Tr("消灭 {0} 敌人", 1)), "Kill 1 enemy");
    EXPECT_EQ(Texts::Show(Tr("消灭 {0} 敌人", 18)), "Kill 18 enemies");
    // English takes the singular for 1 alone, so 0 uses the plural form as 18 does.
    EXPECT_EQ(Texts::Show(Tr("捡起 {0} 武器", 0)), "Pick up 0 weapons");
    EXPECT_EQ(Texts::Show(Tr("完成 {0} 关卡", 1)), "Clear 1 level");
    Texts::SetLanguage(Texts::kVietnamese);
    EXPECT_EQ(Texts::Show(Tr("消灭 {0} 敌人", 1)), "Hạ 1 đối thủ");
    EXPECT_EQ(Texts::Show(Tr("消灭 {0} 敌人", 18)), "Hạ 18 đối thủ");
    Texts::SetLanguage(Texts::kChinese);
    EXPECT_EQ(Texts::Show(Tr("消灭 {0} 敌人", 18)), "消灭 18 敌人");

    // A translation may put its arguments in another order, repeat one or leave one out.
    ASSERT_EQ(TextTables::LoadTable(Texts::kEnglish, R"({"{0} 对 {1}": "{1} against {0}, {1}!", "仅 {0} {1}": "only {1}"})"), "");
    Texts::SetLanguage(Texts::kEnglish);
    // {0} is "A" and {1} is "B", so the pattern "{1} against {0}, {1}!" fills to "B against A,
    // B!".
    EXPECT_EQ(Texts::Show(Tr("{0} 对 {1}", "A", "B")), "B against A, B!");
    EXPECT_EQ(Texts::Show(Tr("仅 {0} {1}", 1, 2)), "only 2");
    // A placeholder without its argument, or not one at all, stays as written.
    EXPECT_EQ(Texts::Fill("{0} {1} {x} {", {"a"}), "a {1} {x} {");
    // The small table above went into TextTables' shared state, which outlives this test body, so
    // the shipped tables are loaded again.
    TextTables::Load(Source("assets/text"));
}

TEST_F(TextsTest, AMissingTextShowsItsSourceAndIsCountedOnce) {
    Texts::SetLanguage(Texts::kVietnamese);
    EXPECT_EQ(Texts::Show(Tr("新的文字 {0}", 3)), "新的文字 3");
    EXPECT_EQ(Texts::Show("New text"), "New text");
    EXPECT_EQ(Texts::Show("新的文字 {0}", {"4"}), "新的文字 4");
    // Three calls make two misses. A miss is counted by its pattern, so "新的文字 {0}" with 3 and then
    // with "4" is one, and "New text" is the other.
    EXPECT_EQ(TextTables::Misses(), 2);
    EXPECT_EQ(Application::GetProbe("untranslated_texts", -1), 2);
    ASSERT_EQ(log->warnings.size(), 2u);
    EXPECT_NE(log->warnings[0].find("no Vietnamese text for \"新的文字 {0}\" in assets/text/vi.json"), std::string::npos) << log->warnings[0];
    log->warnings.clear();
}

TEST_F(TextsTest, AMissingMalformedOrHugeTableIsSaidAndItsLanguageShowsTheSourceTexts) {
    TempDir dir;
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before Load reads them. Here one entry is good, one is a number and one has plural forms
    // without "other".
    std::ofstream(fs::path(dir.path) / "zh.json") << R"({"开始": "开始", "坏": 3, "复数": {"one": "x"}})";
    std::ofstream(fs::path(dir.path) / "en.json") << R"({"开始": "Play",)";
    std::ofstream(fs::path(dir.path) / "vi.json") << std::string(TextTables::kMaxFileBytes + 10, ' ');
    // Just zh counts as loaded, in spite of its two bad entries. The warnings follow in the order
    // zh, en, vi, which the indices below rely on.
    EXPECT_EQ(TextTables::Load(dir.path), 1);
    ASSERT_EQ(log->warnings.size(), 3u);
    EXPECT_NE(log->warnings[0].find("zh.json: the entries \"坏\", \"复数\" are neither a text"), std::string::npos) << log->warnings[0];
    EXPECT_NE(log->warnings[1].find("en.json: not valid JSON: the English texts show as the game writes them"), std::string::npos)
        << log->warnings[1];
    EXPECT_NE(log->warnings[2].find("vi.json (larger than 1024 KiB"), std::string::npos) << log->warnings[2];
    log->warnings.clear();
    // Bad entries are dropped one by one; the good one beside them still loads.
    EXPECT_TRUE(Texts::Has(Texts::kChinese, "开始"));
    Texts::SetLanguage(Texts::kEnglish);
    EXPECT_EQ(Texts::Show("开始"), "开始");
    // Drops whatever showing that text logged, so that the indices below count from the next Load.
    log->warnings.clear();

    fs::remove(fs::path(dir.path) / "en.json");
    TextTables::Load(dir.path);
    ASSERT_FALSE(log->warnings.empty());
    // The zh table still has its bad entries and warns first, so the missing English file is at
    // index 1.
    EXPECT_NE(log->warnings[1].find("cannot read the texts " + dir.path + "/en.json (No such file or directory)"), std::string::npos)
        << log->warnings[1];
    log->warnings.clear();
    TextTables::Load(Source("assets/text"));
    // The miss count is shared as well, and this test showed texts from tables made to fail, so it
    // goes back to zero.
    TextTables::ResetMisses();
}

TEST(Languages, LocalesAndCodesNameTheirLanguage) {
    const struct {
        const char* locale;
        int language;
    } cases[] = {{"zh_CN.UTF-8", 0}, {"zh_TW", 0}, {"zh-Hant-HK", 0}, {"ZH", 0}, {"vi_VN.UTF-8", 2}, {"vi", 2},
                 {"en_US.UTF-8", 1}, {"en-GB", 1}, {"fr_FR.UTF-8", 1}, {"C", 1},  {"POSIX", 1}, {"C.UTF-8", 1},
                 {"", -1}};
    // The language part decides, whatever its case, region or encoding. A locale that names
    // another language, or "C", gives English, while an empty one gives -1 for no answer.
    for (const auto& c : cases) EXPECT_EQ(Texts::FromLocale(c.locale), c.language) << c.locale;
    EXPECT_EQ(Texts::FromCode("zh"), 0);
    EXPECT_EQ(Texts::FromCode("EN"), 1);
    EXPECT_EQ(Texts::FromCode("vi"), 2);
    // Unlike a locale, an unknown code does not fall back to English: "fr" is -1 here and 1 in
    // FromLocale.
    EXPECT_EQ(Texts::FromCode("fr"), -1);
    EXPECT_EQ(Texts::FromCode(""), -1);
    EXPECT_EQ(Texts::Code(3), "");
}

TEST(Languages, TheSystemsLanguageComesFromLcAllThenLcMessagesThenLang) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    // The value is copied into a string, since setenv and unsetenv may invalidate what getenv
    // returned. An empty optional marks a variable that was not set, which differs from one set to
    // "".
    for (const char* n : names) saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    const struct {
        const char *all, *messages, *lang;
        int language;
    } cases[] = {{"", "", "", 1},           {"", "", "zh_CN.UTF-8", 0},          {"", "vi_VN.UTF-8", "zh_CN.UTF-8", 2},
                 {"en_US.UTF-8", "vi_VN", "zh_CN", 1}, {"", "", "de_DE.UTF-8", 1}, {"vi", "", "", 2}};
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) {
            // An empty string in the table stands for an unset variable.
            if (*values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        // With LC_ALL unset, "vi_VN.UTF-8" in LC_MESSAGES wins over "zh_CN.UTF-8" in LANG and
        // gives 2. With all three unset the answer is English, 1.
        EXPECT_EQ(Texts::SystemLanguage(), c.language) << c.all << " | " << c.messages << " | " << c.lang;
    }
    // The environment belongs to the whole process, so later tests would otherwise run under the
    // last case's variables.
    for (int i = 0; i < 3; ++i) {
        if (saved[static_cast<std::size_t>(i)]) setenv(names[i], saved[static_cast<std::size_t>(i)]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST(Languages, OnlyWordsAreTranslated) {
    for (const char* word : {"开始", "Fight!", "You", "关卡 {0}", "[FFEA00]黄色[-]", "Ngày 2"}) EXPECT_TRUE(Texts::NeedsTranslation(word)) << word;
    // Letters alone do not make a word: the x of a count and the hex digits inside a colour tag
    // are passed over.
    for (const char* same : {"", "x3", "+250", "1,250", "0:45", "∞", "[FF0000FF]3[-]/18", "·", "[DA3735FF]"})
        EXPECT_FALSE(Texts::NeedsTranslation(same)) << same;
}

}  // namespace
}  // namespace rb::test
