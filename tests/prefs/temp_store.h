// Test helpers: a temporary data folder, a store opened on it for the game to use, and a
// recorder of the debug log.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/prefs/local_date.h"
#include "engine/prefs/preference_store.h"
#include "platform/debug.h"

namespace rbtest {

namespace fs = std::filesystem;

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "ragbrawl-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (fs::path(path) / name).string(); }
    // Names in the folder that start with `prefix`.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Store files moved aside as damaged, without their -wal and -shm companions.
    std::vector<std::string> MovedStores() const {
        std::vector<std::string> out;
        for (const std::string& n : Starting("prefs.sqlite.damaged")) {
            bool companion = n.size() > 4 && (n.ends_with("-wal") || n.ends_with("-shm"));
            if (!companion) out.push_back(n);
        }
        return out;
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Records warnings and errors while alive.
struct LogRecorder {
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    LogRecorder() {
        rb::Debug::SetSink([this](rb::LogKind k, std::string_view line) {
            if (k == rb::LogKind::Warning) warnings.emplace_back(line);
            if (k == rb::LogKind::Error) errors.emplace_back(line);
        });
    }
    ~LogRecorder() { rb::Debug::SetSink(nullptr); }
    bool Warned(const std::string& part) const {
        for (auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};

// A clean world and a fresh store in a temporary data folder, installed for the game.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        rb::Runtime::Get().Reset();
        rb::AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
        store = rb::InstallPreferenceStore(rb::PreferenceStore::OpenFolder(dir.path));
    }
    void TearDown() override {
        rb::Runtime::Get().Reset();
        rb::InstallPreferenceStore(nullptr);
        rb::PinToday(std::nullopt);
    }
    TempDir dir;
    rb::PreferenceStore* store = nullptr;
};

}  // namespace rbtest
