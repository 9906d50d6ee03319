#include "stickman/stance_probe.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_rotation.h"
#include "stickman/character_step.h"
#include "stickman/held_weapon.h"

namespace rb {

RB_REFLECT(StanceProbe, Component) {
    t.Field("info", &StanceProbe::info);
}

namespace {
// Get-up times are kept to the frame, up to a minute; longer ones count as a minute (the longest
// is kept apart), so the tally stays the same size however long the run.
constexpr float kBinsPerSecond = 60;
constexpr int kBins = 60 * 60 + 1;

// The walk is measured once it is under way (the body needs about half a second to reach its
// pace from standing) and only where nothing holds it back: no wall touched, no punch of its own
// (a swing stops the walk for its first quarter second and the body has to speed up again), no
// hit taken or shot fired (its recoil), and no fighter in the way.
constexpr float kWalkUnderWay = 0.5f;
constexpr float kClearOfWall = 0.3f;
constexpr float kClearOfPunch = 0.5f;
constexpr float kClearOfHit = 0.5f;
constexpr float kClearOfShot = 0.5f;
// Another fighter's central body this close ahead along the arena, and level with it, blocks the way.
constexpr float kInTheWayAhead = 1.2f;
constexpr float kInTheWayLevel = 1.5f;

enum Kind { kPlayer, kOpponents, kShowcase, kKinds };
constexpr const char* kPrefix[kKinds] = {"player_", "opponents_", "showcase_"};

struct KindTally {
    double living = 0, upright = 0, down = 0;  // seconds
    std::array<int, kBins> getupBins{};
    int getups = 0;
    float getupMax = 0, downLongest = 0, atWallLongest = 0;
    void AddGetUp(float seconds) {
        int bin = std::clamp(static_cast<int>(std::lround(seconds * kBinsPerSecond)), 0, kBins - 1);
        ++getupBins[static_cast<std::size_t>(bin)];
        ++getups;
        getupMax = std::max(getupMax, seconds);
    }
};

struct Tally {
    std::array<KindTally, kKinds> kinds;
    double walkSeconds = 0, walkDistance = 0;
    std::vector<StanceProbe*> probes;  // every probe awake, in the order they started
    long writtenInFrame = -1;
    void Reset() {
        kinds = {};
        walkSeconds = walkDistance = 0;
        writtenInFrame = -1;
    }
};

Tally& TheTally() {
    static Tally t;
    return t;
}

// The smallest get-up time that at least `share` of the counted get-ups took no longer than.
double GetUpQuantile(const std::array<int, kBins>& bins, int count, double share) {
    if (count <= 0) return 0;
    const double wanted = share * count;
    int seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins[static_cast<std::size_t>(i)];
        if (seen >= wanted) return i / kBinsPerSecond;
    }
    return (kBins - 1) / kBinsPerSecond;
}

void WriteKind(const std::string& prefix, const KindTally& k) {
    if (k.living <= 0) return;
    Application::SetProbe(prefix + "upright_ratio", k.upright / k.living);
    Application::SetProbe(prefix + "down_share", k.down / k.living);
    Application::SetProbe(prefix + "getups", k.getups);
    Application::SetProbe(prefix + "getup_median_s", GetUpQuantile(k.getupBins, k.getups, 0.5));
    Application::SetProbe(prefix + "getup_p90_s", GetUpQuantile(k.getupBins, k.getups, 0.9));
    Application::SetProbe(prefix + "getup_max_s", k.getupMax);
    Application::SetProbe(prefix + "down_longest_s", k.downLongest);
    Application::SetProbe(prefix + "at_wall_longest_s", k.atWallLongest);
}

void WriteProbes(const Tally& t) {
    KindTally all;
    for (int i = 0; i < kKinds; ++i) {
        const KindTally& k = t.kinds[static_cast<std::size_t>(i)];
        WriteKind(kPrefix[i], k);
        all.living += k.living;
        all.upright += k.upright;
        all.down += k.down;
        all.getups += k.getups;
        for (int b = 0; b < kBins; ++b) all.getupBins[static_cast<std::size_t>(b)] += k.getupBins[static_cast<std::size_t>(b)];
        all.getupMax = std::max(all.getupMax, k.getupMax);
        all.downLongest = std::max(all.downLongest, k.downLongest);
        all.atWallLongest = std::max(all.atWallLongest, k.atWallLongest);
    }
    WriteKind("", all);
    if (t.walkSeconds > 0) {
        Application::SetProbe("walk_speed", t.walkDistance / t.walkSeconds);
        Application::SetProbe("walk_seconds", t.walkSeconds);
    }
}
}  // namespace

float StanceProbe::HeadAboveFeet(const CharacterInformation& s) {
    if (!s.headTransform) return 0;
    // The bodies' nodes, as the head's: a spawner that has just moved the stickman has moved them
    // all, while the bodies themselves follow at the next physics step.
    float lowest = Mathf::Infinity;
    for (const auto& r : s.rigidbodies)
        if (r) lowest = std::min(lowest, r->transform()->position().y);
    return lowest == Mathf::Infinity ? 0 : s.headTransform->position().y - lowest;
}

void StanceProbe::ResetTally() { TheTally().Reset(); }

void StanceProbe::Start() {
    if (!info) info = GetComponent<CharacterInformation>();
    // The template's pose, before the first step has moved a limb.
    if (info) standingHeight_ = HeadAboveFeet(*info);
    TheTally().probes.push_back(this);
}

void StanceProbe::OnDestroy() {
    auto& p = TheTally().probes;
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
}

void StanceProbe::LateUpdate() {
    Tally& tally = TheTally();
    // The first probe to run in a frame writes the tally: what every fighter added up to the last frame.
    if (tally.writtenInFrame != Time::frameCount()) {
        tally.writtenInFrame = Time::frameCount();
        WriteProbes(tally);
    }
    if (!info || standingHeight_ <= 0) return;
    const CharacterInformation& s = *info;
    const float dt = Time::deltaTime();
    if (!s.isAlive) {
        // A knockout: the fall that led to it is not a get-up, and the limp time is nobody's.
        down_ = false;
        downFor_ = backUpFor_ = 0;
        walkingFor_ = atWallFor_ = standingFor_ = 0;
        return;
    }
    if (s.freeze || dt <= 0) return;
    KindTally& k = tally.kinds[isPlayer ? kPlayer : (s.isDemo ? kShowcase : kOpponents)];
    const bool upright = HeadAboveFeet(s) >= kUprightShare * standingHeight_;
    k.living += dt;
    if (upright) k.upright += dt;
    // At a wall and not standing on the ground: pinned, crumpled or climbing it. A second standing
    // upright on the ground, or away from the wall, ends the stretch.
    const bool standing = s.isGrounded && upright;
    standingFor_ = standing ? standingFor_ + dt : 0;
    if (s.sinceWall >= kAtWall || standingFor_ >= kStandingFreesFromWall) atWallFor_ = 0;
    else if (!standing) atWallFor_ += dt;
    k.atWallLongest = std::max(k.atWallLongest, atWallFor_);
    if (!down_ && !upright) {
        down_ = true;
        downFor_ = backUpFor_ = 0;
    }
    if (down_) {
        downFor_ += dt;
        if (upright) {
            backUpFor_ += dt;
            if (backUpFor_ >= kBackUpFor) {
                // On its feet since the first frame of this upright run.
                const float took = downFor_ - backUpFor_;
                k.AddGetUp(took);
                k.downLongest = std::max(k.downLongest, took);
                down_ = false;
            }
        } else {
            // A bob above the line that did not last was still part of the fall.
            k.down += dt + backUpFor_;
            backUpFor_ = 0;
            k.downLongest = std::max(k.downLongest, downFor_);
        }
    }
    CountWalk(dt);
}

bool StanceProbe::WalkCounts() const {
    const CharacterInformation& s = *info;
    if (down_ || !s.isGrounded || s.sinceWall < kClearOfWall || !s.mainRig) return false;
    if (walkingFor_ < kWalkUnderWay) return false;
    if (auto* f = s.GetComponent<CharacterFighting>()) {
        if (f->sincePunch < kClearOfPunch) return false;
        // A shot's recoil pushes the shooter back, as a hit does.
        if (f->hasWeapon() && f->weapon->sinceShoot < kClearOfShot) return false;
    }
    if (s.characterHealth && s.characterHealth->sinceDamage < kClearOfHit) return false;
    const auto* rot = s.GetComponent<CharacterRotation>();
    const float way = rot && rot->lookingRight ? -1.0f : 1.0f;
    const Vector3 me = s.mainRig->position();
    for (const StanceProbe* other : TheTally().probes) {
        if (other == this || !other->info || !other->info->isAlive || !other->info->mainRig) continue;
        if (!other->info->gameObject()->activeInHierarchy()) continue;
        const Vector3 o = other->info->mainRig->position();
        const float ahead = (o.z - me.z) * way;
        if (ahead > 0 && ahead < kInTheWayAhead && std::fabs(o.y - me.y) < kInTheWayLevel) return false;
    }
    return true;
}

void StanceProbe::CountWalk(float dt) {
    const auto* step = isPlayer ? info->GetComponent<CharacterStep>() : nullptr;
    if (!step || !step->running) {
        walkingFor_ = 0;
        return;
    }
    walkingFor_ += dt;
    if (!WalkCounts()) return;
    const auto* rot = info->GetComponent<CharacterRotation>();
    const float way = rot && rot->lookingRight ? -1.0f : 1.0f;
    Tally& tally = TheTally();
    tally.walkSeconds += dt;
    tally.walkDistance += info->mainRig->velocity().z * way * dt;
}

}  // namespace rb
