// The engine side of ShareSheet and SystemLinks (platform/share.h). Engine-internal.
#pragma once

#include <string>

namespace rb {

class ShareService {
public:
    static constexpr double kToastSeconds = 3;  // long enough to read a path, short enough to forget
    static constexpr std::size_t kMaxShareBytes = 64u << 20;  // far above any screenshot

    // The user's pictures folder: XDG_PICTURES_DIR of `xdgConfigHome`/user-dirs.dirs (or
    // `home`/.config/user-dirs.dirs), else `home`/Pictures; empty without a home. Null means unset.
    static std::string PicturesFolder(const char* home, const char* xdgConfigHome);
    // The text the share toast shows now; empty when none shows.
    static std::string toast();
    // Forgets the toast, the last share and the last address opened (tests, restarts).
    static void Reset();
};

}  // namespace rb
