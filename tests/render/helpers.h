// Shared by the drawing, input and sound tests: a clean world, the asset folder, running the game.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"

namespace rbtest {

inline void FreshWorld() {
    rb::AppState::Get().assetDir = std::string(RAGBRAWL_SOURCE_DIR) + "/assets";
    rb::Runtime::Get().Reset();
}

// Draws into an off-screen surface of the given size (as `--headless --capture` does).
inline void StartDrawing(int w, int h) {
    rb::EngineOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.captureDir = (std::filesystem::temp_directory_path() / "ragbrawl-test-nocapture").string();
    o.captureEvery = 1e6f;  // never writes a file
    rb::RenderSystem::Get().Init(o);
}

inline void StopDrawing() {
    rb::RenderSystem::Get().Shutdown();
    rb::EngineOptions o;
    rb::RenderSystem::Get().Init(o);  // headless, not drawing, 1280 × 720
}

// Runs the game binary and returns its report.
inline nlohmann::json RunGame(const std::string& args) {
    std::string cmd = std::string(RAGBRAWL_BINARY) + " --headless --report - " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    int rc = p ? pclose(p) : -1;
    EXPECT_EQ(rc, 0) << cmd;
    auto j = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << out;
    return j;
}

}  // namespace rbtest
