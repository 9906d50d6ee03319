// `ragbrawl --help` names every option the command line accepts, taken from the parser itself, and
// says what the exit codes mean.
#include <algorithm>
#include <cctype>

#include "app/options.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Whether `name` stands in `text` as a whole option name: "--capture" is not found inside "--capture-every".
bool NamesOption(const std::string& text, const std::string& name) {
    auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool startsClean = at == 0 || !partOfName(text[at - 1]);
        bool endsClean = at + name.size() == text.size() || !partOfName(text[at + name.size()]);
        if (startsClean && endsClean) return true;
    }
    return false;
}

TEST(Help, NamesEveryOptionTheParserAcceptsAndTheExitCodes) {
    const std::vector<std::string> names = OptionNames();
    // The list comes from the parser: these two stand for "it is not empty and holds both kinds".
    ASSERT_NE(std::find(names.begin(), names.end(), "--help"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "--headless"), names.end());

    GameArgs how;
    how.args = {"--help"};
    how.headless = false;
    how.report = false;
    GameRun r = RunGame(how);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const std::string& name : names) EXPECT_TRUE(NamesOption(r.output, name)) << name << " is missing from\n" << r.output;

    const std::size_t codes = r.output.find("Exit codes:");
    ASSERT_NE(codes, std::string::npos) << r.output;
    for (const char* code : {"\n  0  ", "\n  2  "}) EXPECT_NE(r.output.find(code, codes), std::string::npos) << code << "\n" << r.output;
}

// The switches (options without a value), which the browser's page turns on with key=1.
TEST(Help, FlagNamesAreTheSwitchesAlone) {
    std::vector<std::string> flags = FlagNames();
    std::sort(flags.begin(), flags.end());
    EXPECT_EQ(flags, (std::vector<std::string>{"--autoplay", "--headless", "--help", "--slow-motion"}));
}

}  // namespace
}  // namespace rb::test
