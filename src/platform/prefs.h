// The player's stored data: a key/value store of 32-bit integers, floats and texts that lasts
// between runs (the file prefs.sqlite in the data folder).
//
// Reads come from a copy in memory, loaded once when the store opens; every write changes that copy
// and is stored in the file before the call returns (write-through), so a write that has returned
// survives the process being killed. One game holds the data folder at a time, so nobody else
// changes the file while it runs. Nothing deletes a key and nothing needs a flush.
//
// A key holds one value. Reading it as another kind (a text read as an integer, say) gives the
// default, with a warning the first time; an integer also reads as a float. An absent key gives
// the default silently.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rb {

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    // A stored integer outside [min, max] reads as the default, with one warning for the key.
    static int GetInt(std::string_view key, int defaultValue, int min, int max);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // A write the file refuses for now (a full disk, say) is kept in memory, reads back at once,
    // and is stored once the file can be written again; the debug log says so once, as an error.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);

    // Several writes as one: what `operation` writes reaches the file in one commit when it
    // returns, so a process killed at any moment keeps all of it or none. Called inside another
    // transaction, its writes join the outer one, which commits once, when it returns.
    // `operation` may do anything a button handler may, including open further transactions.
    static void Transaction(const std::function<void()>& operation);
    // Runs `then` once the writes made so far are committed: at once outside a transaction, at the
    // end of the outermost one inside. `stored` is false while a fault keeps them in memory only,
    // and for a store that lives in memory for this run.
    static void AfterCommit(std::function<void(bool stored)> then);
};

}  // namespace rb
