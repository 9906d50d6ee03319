// The engine side of ShareSheet and SystemLinks (platform/share.h). Engine-internal.
#pragma once

#include <string>

namespace rb {

class ShareService {
public:
    static constexpr double kToastSeconds = 3;  // long enough to read a path, short enough to forget
    static constexpr std::size_t kMaxShareBytes = 64u << 20;  // far above any screenshot

    // Where a headless run, or one given its own data folder, saves shared pictures: inside that folder.
    static constexpr const char* kDataPicturesFolder = "pictures";

    // The user's pictures folder: `xdgPicturesDir` (the environment's XDG_PICTURES_DIR), else
    // XDG_PICTURES_DIR of `xdgConfigHome`/user-dirs.dirs (or `home`/.config/user-dirs.dirs), else
    // `home`/Pictures; "$HOME/" at the start of either stands for `home`. Empty without a home.
    // Null means unset.
    static std::string PicturesFolder(const char* home, const char* xdgConfigHome, const char* xdgPicturesDir = nullptr);
    // Where the share sheet saves: the data folder's kDataPicturesFolder in a headless run or one
    // with its own data folder (so tests never write into the user's folders), else PicturesFolder
    // of this process's environment.
    static std::string SharedPicturesFolder();
    // The text the share toast shows now; empty when none shows.
    static std::string toast();
    // Forgets the toast, the last share and the last address opened (tests, restarts).
    static void Reset();
};

}  // namespace rb
