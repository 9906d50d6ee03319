#include "autopilot/route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb {

namespace {

// A climb needs room beside the higher top to take off from: the lower one reaches this far past it.
constexpr float kTakeOffRoom = 0.5f;
// A drop needs the lower top to reach this far past the upper one's end, or it lands back on top.
constexpr float kLandingRoom = 0.3f;
// One hop costs as much as a walk this long, so fewer hops win over a shorter walk.
constexpr float kHopCost = 100;

float Gap(const SideBox& a, const SideBox& b) { return std::max(0.0f, std::max(a.z0, b.z0) - std::min(a.z1, b.z1)); }

bool Standable(const SideBox& s) { return s.width() >= ArenaView::kMinStandWidth && !s.hurts; }

// One move gets from the top of a to the top of b.
bool Reaches(const SideBox& a, const SideBox& b) {
    const float rise = b.y1 - a.y1, gap = Gap(a, b);
    if (gap > kLeapReach) return false;
    if (rise > kLevelStep)
        return rise <= kClimbReach && (gap > 0 || a.z0 < b.z0 - kTakeOffRoom || a.z1 > b.z1 + kTakeOffRoom);
    if (rise < -kLevelStep) return gap > 0 || b.z0 < a.z0 - kLandingRoom || b.z1 > a.z1 + kLandingRoom;
    return true;
}

float Clamp(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f; }

}  // namespace

std::vector<int> FindRoute(const ArenaView& arena, int from, int to) {
    const auto& s = arena.solids;
    const int n = static_cast<int>(s.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return {};
    std::vector<float> cost(static_cast<std::size_t>(n), std::numeric_limits<float>::infinity());
    std::vector<int> back(static_cast<std::size_t>(n), -1);
    std::vector<bool> done(static_cast<std::size_t>(n), false);
    cost[static_cast<std::size_t>(from)] = 0;
    for (;;) {
        int u = -1;
        for (int i = 0; i < n; ++i)
            if (!done[static_cast<std::size_t>(i)] && std::isfinite(cost[static_cast<std::size_t>(i)]) &&
                (u < 0 || cost[static_cast<std::size_t>(i)] < cost[static_cast<std::size_t>(u)]))
                u = i;
        if (u < 0 || u == to) break;
        done[static_cast<std::size_t>(u)] = true;
        const SideBox& a = s[static_cast<std::size_t>(u)];
        for (int v = 0; v < n; ++v) {
            const SideBox& b = s[static_cast<std::size_t>(v)];
            if (v == u || done[static_cast<std::size_t>(v)] || !Standable(b) || !Reaches(a, b)) continue;
            float c = cost[static_cast<std::size_t>(u)] + kHopCost + std::fabs(b.centre() - a.centre());
            if (c < cost[static_cast<std::size_t>(v)]) {
                cost[static_cast<std::size_t>(v)] = c;
                back[static_cast<std::size_t>(v)] = u;
            }
        }
    }
    if (!std::isfinite(cost[static_cast<std::size_t>(to)])) return {};
    std::vector<int> route;
    for (int v = to; v >= 0; v = back[static_cast<std::size_t>(v)]) route.push_back(v);
    std::reverse(route.begin(), route.end());
    return route;
}

RouteStep PlanStep(const ArenaView& arena, float z, float feet, bool grounded, float goalZ, float goalFeet) {
    RouteStep step;
    step.walkTo = goalZ;
    const int here = arena.SupportOf(z, feet), there = arena.SupportOf(goalZ, goalFeet);
    if (here < 0 || there < 0 || here == there) return step;  // in the air, or on the goal's top
    const std::vector<int> route = FindRoute(arena, here, there);
    if (route.size() < 2) return step;  // no way known: straight at it, it may come down
    step.hops = static_cast<int>(route.size()) - 1;
    const SideBox& a = arena.solids[static_cast<std::size_t>(route[0])];
    const SideBox& b = arena.solids[static_cast<std::size_t>(route[1])];
    const float rise = b.y1 - a.y1;
    if (rise > kLevelStep) {
        step.climbing = true;
        step.nextTop = b.y1;
        // Climb by the end of b nearer to us, taking off from beside it, never from underneath.
        const int out = z < b.centre() ? -1 : 1;
        const float end = out < 0 ? b.z0 : b.z1;
        if (b.Spans(z, ArenaView::kStandMargin * 0.5f)) {
            step.walkTo = end + static_cast<float>(out) * (kTakeOffOut + 0.3f);
            return step;
        }
        const float inward = Clamp(goalZ, b.z0 + 0.3f, b.z1 - 0.3f);
        step.walkTo = inward;
        step.jump = grounded && std::fabs(z - end) <= kTakeOffWithin;
        return step;
    }
    const float land = Clamp(goalZ, b.z0 + 0.3f, b.z1 - 0.3f);
    if (rise < -kLevelStep) {
        // Off the end of a toward where we land; when that lies under a, by the nearer end.
        if (!a.Spans(land)) {
            step.walkTo = land;
        } else {
            // By the end that makes the shorter walk there and back, of those b reaches past.
            const float viaLow = std::fabs(z - a.z0) + std::fabs(a.z0 - land), viaHigh = std::fabs(z - a.z1) + std::fabs(a.z1 - land);
            const bool lowOk = b.z0 < a.z0 - kLandingRoom, highOk = b.z1 > a.z1 + kLandingRoom;
            const bool useLow = lowOk && (viaLow <= viaHigh || !highOk);
            step.walkTo = useLow ? a.z0 - kDropPast : a.z1 + kDropPast;
        }
        return step;
    }
    // One level: walk across, hopping a gap near its edge.
    step.walkTo = land;
    if (Gap(a, b) > 0.2f) {
        const float edge = b.centre() > a.centre() ? a.z1 : a.z0;
        step.jump = grounded && std::fabs(z - edge) < 0.7f;
    }
    return step;
}

}  // namespace rb
