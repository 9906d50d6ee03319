// The text tables behind platform/text.h: loading them, and what the run asked for. Engine-internal.
#pragma once

#include <string>
#include <string_view>

namespace rb {

class TextTables {
public:
    // A table's file may not be larger than this: the game's texts are a few kilobytes, so a larger
    // file is not one of them and is not read into memory.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    // Reads assets/text/zh.json, en.json and vi.json from `textFolder`. A table that is missing or
    // malformed is said once in the log (naming the file and what is wrong) and left empty, so that
    // language shows the source texts; an entry that is not a text or a plural object is said and
    // skipped. Returns the number of tables read.
    static int Load(const std::string& textFolder);
    // Reads one table from JSON text; "" when it was taken, else what is wrong with it (the table is
    // then empty). Entries that are not texts are skipped, each named in `skipped`.
    static std::string LoadTable(int language, std::string_view json, std::string* skipped = nullptr);
    static void Clear();

    // --language for this run (-1: none), which the game's stored choice does not override.
    static void SetRunLanguage(int language);
    // The keys shown in a language that lacked them, since the start or the last ResetMisses.
    static int Misses();
    static void ResetMisses();
};

}  // namespace rb
