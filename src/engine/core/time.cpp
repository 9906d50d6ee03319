/*
 * Answers the game's clock and random-number calls from the one Runtime, keeping no state of its
 * own. During a fixed step, time and both delta getters switch to the fixed clock, so shared code
 * reads matching values from FixedUpdate and Update. Random draws all advance the runtime's single
 * generator, so the seed and the order of calls decide the results.
 */
#include "platform/time.h"

#include "engine/core/runtime.h"
#include "platform/debug.h"
#include "platform/random.h"

namespace rb {

namespace {
Runtime::Clock& K() { return Runtime::Get().clock(); }
// A finer fixed step would run thousands of physics steps in one long frame.
constexpr float kMinFixedStep = 0.0001f;
}  // namespace

float Time::deltaTime() { return K().inFixedStep ? K().fixedDeltaTime : K().deltaTime; }
float Time::unscaledDeltaTime() { return K().inFixedStep ? K().fixedDeltaTime : K().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return K().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    // The negated comparison also catches NaN, which fails every comparison; infinity passes it
    // and needs isfinite. A refused value leaves the old step in force.
    if (!(s > kMinFixedStep) || !std::isfinite(s)) {
        Debug::LogWarning(Format("fixed step %g refused: it must be a positive number", static_cast<double>(s)));
        return;
    }
    K().fixedDeltaTime = s;
}
float Time::timeScale() { return K().timeScale; }
void Time::SetTimeScale(float s) {
    if (!(s >= 0) || !std::isfinite(s)) {
        Debug::LogWarning(Format("time scale %g refused: it must be zero or positive", static_cast<double>(s)));
        return;
    }
    K().timeScale = s;
}
float Time::time() { return static_cast<float>(K().inFixedStep ? K().fixedTime : K().time); }
float Time::fixedTime() { return static_cast<float>(K().fixedTime); }
float Time::unscaledTime() { return static_cast<float>(K().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(K().realtime); }
long Time::frameCount() { return K().frameCount; }
bool Time::inFixedTimeStep() { return K().inFixedStep; }

// --- Random ------------------------------------------------------------------------------------

void Random::InitState(std::uint32_t seed) { Runtime::Get().rng().seed(seed); }

int Random::Range(int a, int b) {
    // An empty or reversed range returns a without a draw, so the sequence does not advance.
    // Otherwise b is excluded: Range(0, 3) gives 0, 1 or 2.
    if (b <= a) return a;
    std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
    return static_cast<int>(d(Runtime::Get().rng()));
}

float Random::Range(float a, float b) {
    // Dividing by the largest draw makes both ends reachable.
    double u = static_cast<double>(Runtime::Get().rng()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

float Random::value() { return Range(0.0f, 1.0f); }

Vector2 Random::insideUnitCircle() {
    // Points in the square's corners are redrawn, which keeps the spread over the disc even. About
    // 79% of tries land inside, so the number of draws used varies.
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

}  // namespace rb
