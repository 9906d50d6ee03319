// One game per data folder. Two games writing one store would each read its own copy in memory and
// overwrite the other's coins, so the first holds the folder for its whole life and a second one
// is refused before it reads anything. Natively an advisory lock (flock) on the file
// "ragbrawl.lock" in the folder, which the system lets go when the process ends however it ends;
// in the browser a Web Lock that the page takes before the game starts (web/ragbrawl_pre.js), so a
// second tab says so and never starts. Engine-internal; the application takes it at start-up.
#pragma once

#include <string>

namespace rb {

// Holds the data folder `folder` until the process ends. False, with a one-line reason in *fault,
// when another game holds it. A folder where no lock can be made (a read-only one) is used
// without one, with a warning: no game can write there either.
bool LockDataFolder(const std::string& folder, std::string* fault);

inline constexpr const char* kDataFolderLockFile = "ragbrawl.lock";

}  // namespace rb
