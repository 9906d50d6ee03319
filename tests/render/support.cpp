// Every test program of this folder leaves an empty world behind, so nothing outlives main.
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"

namespace {
struct EmptyWorldAtExit : ::testing::Environment {
    void TearDown() override {
        rb::Runtime::Get().Reset();
        rb::RenderSystem::Get().Shutdown();
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new EmptyWorldAtExit);
}  // namespace
