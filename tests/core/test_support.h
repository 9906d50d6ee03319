// Shared fixtures of the core tests: a wiped world, a temporary asset folder, a recorded trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/core.h"

namespace rb::test {

// Every test starts from an empty world at time 0 and leaves one behind.
class World : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Runtime::Get().Frame(dt);
    }
    // A temporary asset folder with scenes/ and prefabs/, removed afterwards.
    void WriteAsset(const std::string& relPath, const std::string& text);
    std::filesystem::path assets_;
    std::string savedAssets_;
};

// A trace of named events, shared by the recording components of a test.
std::vector<std::string>& Trace();

}  // namespace rb::test
