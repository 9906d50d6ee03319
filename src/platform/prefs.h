// The player's stored data: a key/value store of 32-bit integers, floats and texts that lasts
// between runs (the file prefs.sqlite in the data folder).
//
// Every read goes to the store and every write is stored before the call returns (write-through):
// there is no cache, so two readers — also in two processes — never disagree, and a write that has
// returned survives the process being killed. Nothing deletes a key and nothing needs a flush.
//
// A key holds one value. Reading it as another kind (a text read as an integer, say) gives the
// default, with a warning the first time; an integer also reads as a float. An absent key gives
// the default silently.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace rb {

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // A refused write (a full disk, say) is reported in the debug log as an error.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
};

}  // namespace rb
