#include "engine/prefs/folder_lock.h"

namespace rb {

// The page takes the folder's Web Lock before main() runs and starts the game only once it holds it
// (web/ragbrawl_pre.js): a second tab is stopped there, with its message on the page, so every game
// that reaches this point holds the folder already.
bool LockDataFolder(const std::string&, std::string*) { return true; }

}  // namespace rb
