// Handing things to the system: opening an address, and the share sheet.
#pragma once

#include <string>
#include <string_view>

namespace rb {

class SystemLinks {
public:
    // Opens an http(s) address, or the application store's own "market://" link, with the system's
    // handler (never through a shell). False, with a warning, for any other address.
    static bool OpenURL(std::string_view url);
    // The last address handed to the system (tests and the report).
    static const std::string& lastOpened();
};

class ShareSheet {
public:
    // Offers a file with a subject and a text to the system's share sheet. On desktops the sheet
    // saves a copy of the file into the user's pictures folder and tells where, in the log and on
    // screen. False, with a warning, when the file cannot be read or saved.
    static bool Share(const std::string& filePath, std::string_view subject, std::string_view text);
    // Where the last share saved its copy; empty before any.
    static const std::string& lastSavedPath();
};

}  // namespace rb
