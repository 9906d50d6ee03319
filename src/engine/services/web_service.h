// The engine side of platform/web.h: one worker thread runs every transfer through one libcurl
// multi handle, so a hundred requests cost one thread, and stopping it ends every transfer at once
// (a server that never answers cannot hold the game's exit). Engine-internal.
#pragma once

#include <cstddef>

namespace rb {

class WebService {
public:
    // Ends every request still running ("cancelled: the game is closing") and stops the worker.
    // A request made afterwards starts it again.
    static void Shutdown();
    // Requests handed to the worker and not finished yet.
    static std::size_t running();
};

}  // namespace rb
