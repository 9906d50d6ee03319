/*
 * Gives each test a freshly reset runtime and a temporary asset folder of its own, then restores
 * the previous folder, while trace lines collect in one static list that setup clears.
 */
#include "test_support.h"

#include <fstream>
#include <random>

#include "engine/core/app_state.h"

namespace rb::test {

std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

void World::SetUp() {
    Runtime::Get().Reset();
    Trace().clear();
    savedAssets_ = AppState::Get().assetDir;
    std::random_device rd;
    assets_ = std::filesystem::temp_directory_path() / ("rb-assets-" + std::to_string(rd()));
    std::filesystem::create_directories(assets_ / "scenes");
    std::filesystem::create_directories(assets_ / "prefabs");
    AppState::Get().assetDir = assets_.string();
}

void World::TearDown() {
    Runtime::Get().Reset();
    AppState::Get().assetDir = savedAssets_;
    std::error_code ec;
    // With an error code, a failed removal does not throw during teardown.
    std::filesystem::remove_all(assets_, ec);
}

void World::WriteAsset(const std::string& relPath, const std::string& text) {
    std::ofstream(assets_ / relPath) << text;
}

}  // namespace rb::test
