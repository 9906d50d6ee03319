#include "labs/stickman_lab.h"

#include <cmath>

#include "platform/input.h"
#include "platform/physics.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_movement.h"
#include "stickman/character_rotation.h"
#include "stickman/character_step.h"
#include "stickman/part_check_collision.h"
#include "stickman/stance_probe.h"

namespace rb {

RB_REFLECT(StickmanLab, Component) {
    t.Field("stickmen", &StickmanLab::stickmen);
    t.Field("colors", &StickmanLab::colors);
    t.Field("outfit", &StickmanLab::outfit);
    t.Field("health", &StickmanLab::health);
    t.Field("outfitIds", &StickmanLab::outfitIds);
    t.Field("respawnAfter", &StickmanLab::respawnAfter);
}

namespace {
// Fighter i and its whole tree live on layer kFirstFighterLayer + i (fighters pass through their own parts).
constexpr int kFirstFighterLayer = 9;
// The player's jump: from the ground, or this soon after leaving it.
constexpr float kJumpGrace = 0.2f;
// Faced a side: the hip's forward axis at least this far along it.
constexpr float kFacing = 0.7f;
// Stickman 0 aims at the nearest fighter within this distance.
constexpr float kAimReach = 1000;
// The stride is counted from this long after a walk key went down, once the walk is under way.
constexpr float kStrideWarmup = 1.0f;
// A lead of the one foot over the other smaller than this is a wobble, not a stride.
constexpr float kStrideSwing = 0.05f;
// A foot on the ground moving slower than this is planted (the body walks at 2 to 3 units a second).
constexpr float kPlantedSpeed = 0.3f;
// A turn counts as from standing after this long on the ground with no walk key.
constexpr float kStandBeforeTurn = 0.5f;
// A turn not done by then has failed; its time is reported as it stands.
constexpr float kTurnGiveUp = 3.0f;
// Idle frames start this long after the last command, when the fighter has settled.
constexpr float kSettle = 1.0f;
// The foot ends of the leg lines, under the stickman's root.
constexpr const char* kFootPaths[2] = {"KneeL/FootLPoint", "KneeR/FootRPoint"};
}  // namespace

float StickmanLab::LowestFootPoint() const {
    float lowest = Mathf::Infinity;
    for (const Foot& f : feet_)
        if (f.point) lowest = std::min(lowest, f.point->position().y);
    return lowest;
}

void StickmanLab::Awake() {
    for (std::size_t i = 0; i < stickmen.size(); ++i)
        if (stickmen[i]) stickmen[i]->gameObject()->SetLayerRecursively(kFirstFighterLayer + static_cast<int>(i));
}

void StickmanLab::Start() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        auto& s = stickmen[i];
        startZ_.push_back(s && s->mainRig ? s->mainRig->position().z : 0);
        disturbed_.push_back(false);
        deadFor_.push_back(0);
        if (!s) continue;
        OutfitData od = outfit;
        if (i < outfitIds.size()) od.id = outfitIds[i];
        s->SetOutFit(od);
        if (i < colors.size()) s->SetColor(colors[i]);
        if (s->characterHealth) {
            s->characterHealth->Respawn(health);
            s->characterHealth->SetHealthBar(1, i < colors.size() ? colors[i] : Color::white());
        }
        if (i > 0 && s->characterHealth) {
            hitTokens_.push_back(s->characterHealth->OnStickmanTakeDamage.Add([this, i](CharacterInformation* a, float d) {
                disturbed_[i] = true;
                CountHit(a, d);
            }));
        }
    }
    if (!stickmen.empty() && stickmen[0]) {
        // Stickman 0 is walked by the keys: its walk is the one measured.
        if (auto* probe = stickmen[0]->GetComponent<StanceProbe>()) probe->isPlayer = true;
        for (int k = 0; k < 2; ++k) {
            Foot& f = feet_[static_cast<std::size_t>(k)];
            f.point = stickmen[0]->transform()->Find(kFootPaths[k]);
            if (f.point) {
                f.sensor = f.point->parent()->GetComponent<PartCheckCollision>();
                f.last = f.point->position();
            }
        }
    }
    StartRoutine(MeasureAfterPinning(), "lab measurements");
}

void StickmanLab::OnDestroy() {
    for (std::size_t i = 1, k = 0; i < stickmen.size() && k < hitTokens_.size(); ++i, ++k)
        if (stickmen[i] && stickmen[i]->characterHealth) stickmen[i]->characterHealth->OnStickmanTakeDamage.Remove(hitTokens_[k]);
}

void StickmanLab::CountHit(CharacterInformation*, float) {
    ++hits_;
    Application::SetProbe("hits_landed", hits_);
}

// Considers living fighters other than s that have a main body and are nearer than kAimReach. On a
// tie the earlier slot wins, and with no candidate the aim is left as it was.
void StickmanLab::AimAtNearest(CharacterInformation& s) {
    if (!s.aimHelper) return;
    CharacterInformation* best = nullptr;
    float bestD = kAimReach;
    for (auto& o : stickmen) {
        if (!o || o.get() == &s || !o->isAlive || !o->mainRig || !s.mainRig) continue;
        float d = Vector3::Distance(o->mainRig->position(), s.mainRig->position());
        if (d < bestD) { bestD = d; best = o.get(); }
    }
    if (best) s.aimHelper->TargetAim(best->mainRig->position());
}

// Held keys are read here, so walking and attacking are applied once per physics step, whatever
// the frame rate. With both walk keys down left wins, matching the choice Update makes for
// walkDir_.
void StickmanLab::FixedUpdate() {
    if (stickmen.empty() || !stickmen[0]) return;
    CharacterInformation& s = *stickmen[0];
    if (!s.isAlive) return;
    AimAtNearest(s);
    auto* step = s.GetComponent<CharacterStep>();
    auto* move = s.characterMovement.get();
    bool left = Input::GetButton("walk_left"), right = Input::GetButton("walk_right");
    if (left && step && move) {
        step->PlayRunAnimation();
        move->Move(1);
    } else if (right && step && move) {
        step->PlayRunAnimation();
        move->Move(-1);
    } else if (step) {
        step->StopRunAnimation();
    }
    if (Input::GetButton("attack"))
        if (auto* f = s.GetComponent<CharacterFighting>()) f->Attack();
}

// Sorts the press into a ground, wall or air jump before passing it on. A ground or wall jump sets
// jumpTick to 1 and an air jump spends it: after a jump from the ground, a second press in the air
// takes it from 1 to 0 and a third returns without jumping.
void StickmanLab::Jump(CharacterInformation& s) {
    if (!s.isAlive || !s.characterMovement) return;
    // The player's jump bookkeeping: ground (with a moment's grace) or wall jumps, then one air jump.
    if (s.sinceGrounded < s.sinceWall) s.wallNormal = Vector3::zero();
    const bool fromGround = s.isGrounded || s.sinceGrounded < kJumpGrace;
    if (fromGround || s.wallNormal != Vector3::zero()) {
        s.jumpTick = 1;
    } else if (s.jumpTick < 1) {
        return;
    } else {
        s.jumpTick -= 1;
    }
    // Only a ground jump's arc is measured; a wall or air jump spoils the one under way.
    inJump_ = fromGround && s.wallNormal == Vector3::zero();
    airClock_ = 0;
    takeOffFeet_ = peakFeet_ = LowestFootPoint();
    // Setting both clocks to 1 puts them past kJumpGrace, so a quick second press does not pass
    // for another ground jump within the 0.2 seconds of grace.
    s.sinceGrounded = 1;
    s.sinceWall = 1;
    s.sinceJumped = 0;
    s.characterMovement->Jump(false, false);
}

// Stickman 0 is left out, since it comes back on the respawn key. The clock runs only while a
// fighter is dead and is held at zero while it lives.
void StickmanLab::RespawnStandBys() {
    if (respawnAfter <= 0) return;
    for (std::size_t i = 1; i < stickmen.size() && i < deadFor_.size(); ++i) {
        auto& s = stickmen[i];
        if (!s || !s->characterHealth) continue;
        if (s->isAlive) {
            deadFor_[i] = 0;
        } else if ((deadFor_[i] += Time::deltaTime()) >= respawnAfter) {
            deadFor_[i] = 0;
            s->characterHealth->Respawn(-1);
        }
    }
}

// Leaves walkDir_, walkHeld_ and sinceCommand_ ready for the end-of-frame measurements. Presses
// are read here, not in FixedUpdate, because a frame may hold no physics step or several, and a
// press could be missed or taken twice.
void StickmanLab::Update() {
    RespawnStandBys();
    if (stickmen.empty() || !stickmen[0]) return;
    CharacterInformation& s = *stickmen[0];
    const float dt = Time::deltaTime();
    bool commanded = false;
    if (Input::GetButtonDown("jump")) {
        Jump(s);
        commanded = true;
    }
    if (Input::GetButtonDown("kill") && s.characterHealth && s.isAlive) {
        s.characterHealth->TakeDamage(10000, nullptr, false);
        commanded = true;
    }
    if (Input::GetButtonDown("respawn") && s.characterHealth && !s.isAlive) {
        s.characterHealth->Respawn(-1);
        commanded = true;
    }
    if (Input::GetButton("attack")) commanded = true;

    // Walk bookkeeping: each stretch walked in one direction counts from where it began.
    int dir = Input::GetButton("walk_left") ? 1 : (Input::GetButton("walk_right") ? -1 : 0);
    float z = s.mainRig ? s.mainRig->position().z : 0;
    auto* rot = s.GetComponent<CharacterRotation>();
    float fz = rot && rot->hip ? rot->hip->transform()->forward().z : 0;
    if (dir != walkDir_) {
        // A turn is timed only from standing and only when the hip faces away from the new
        // direction: with fz at -0.9 and dir 1 the product is negative, so the clock starts.
        // standingFor_ still holds its value from the end of the last frame, as MeasureTurn has
        // yet to reset it.
        if (dir != 0 && walkDir_ == 0 && standingFor_ >= kStandBeforeTurn && fz * static_cast<float>(dir) < 0) {
            turning_ = true;
            turnClock_ = 0;
        }
        walkDir_ = dir;
        walkStartZ_ = z;
        walkHeld_ = 0;
    } else if (dir != 0) {
        walkHeld_ += dt;
    }
    if (dir != 0) commanded = true;
    if (commanded) {
        // Restarts the settling time of MeasureIdle; disturbed_ is never cleared, so one command
        // drops stickman 0 from the idle drift for the whole run.
        sinceCommand_ = 0;
        disturbed_[0] = true;
    }
    if (dir > 0) {
        walkedPlus_ = true;
        bestPlus_ = std::max(bestPlus_, z - walkStartZ_);
    } else if (dir < 0) {
        walkedMinus_ = true;
        bestMinus_ = std::max(bestMinus_, walkStartZ_ - z);
    }
    if (dir > 0 && fz > kFacing) facedLeft_ = true;
    if (dir < 0 && fz < -kFacing) facedRight_ = true;
    if (walkedPlus_ || walkedMinus_) {
        // After walking both ways the weaker direction counts, so one good walk cannot hide a bad
        // one: 5 units one way and 3 the other give 3. After one way only, the other best is still
        // 0 and the maximum picks the walked one.
        float d = walkedPlus_ && walkedMinus_ ? std::min(bestPlus_, bestMinus_) : std::max(bestPlus_, bestMinus_);
        Application::SetProbe("walk_distance", d);
        Application::SetProbe("faced_left", facedLeft_ ? 1 : 0);
        Application::SetProbe("faced_right", facedRight_ ? 1 : 0);
    }
}

void StickmanLab::MeasureUpright() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        auto& s = stickmen[i];
        if (!s) continue;
        for (auto& r : s->rigidbodies) {
            if (!r) continue;
            Vector3 p = r->transform()->position();
            if (!p.IsFinite() || !r->velocity().IsFinite()) ++nanCount_;
            else maxPlaneOffset_ = std::max(maxPlaneOffset_, std::fabs(p.x));
        }
    }
    // A fighter nobody drove or hit should stay where it was put.
    for (std::size_t i = 0; i < stickmen.size() && i < startZ_.size(); ++i)
        if (stickmen[i] && stickmen[i]->mainRig && !disturbed_[i])
            idleDrift_ = std::max(idleDrift_, std::fabs(stickmen[i]->mainRig->position().z - startZ_[i]));
}

void StickmanLab::MeasureStride(CharacterInformation& s, float dt) {
    const bool counting = s.isAlive && walkDir_ != 0 && walkHeld_ >= kStrideWarmup && feet_[0].point && feet_[1].point;
    if (counting) {
        strideTime_ += dt;
        float lead = feet_[0].point->position().z - feet_[1].point->position().z;
        // Inside the dead band foot is 0 and the earlier leader stays: leads of 0.2, 0.03, -0.02
        // and -0.1 make one reversal.
        int foot = lead > kStrideSwing ? 1 : (lead < -kStrideSwing ? -1 : 0);
        if (foot != 0) {
            if (leadingFoot_ != 0 && foot != leadingFoot_) ++reversals_;
            leadingFoot_ = foot;
        }
        ++walkFrames_;
        for (const Foot& f : feet_) {
            Vector3 p = f.point->position(), d = p - f.last;
            float speed = dt > 0 ? std::sqrt(d.y * d.y + d.z * d.z) / dt : 0;
            if (f.sensor && f.sensor->isGrounded && speed < kPlantedSpeed) {
                ++plantedFrames_;
                // One planted foot is enough; stopping here keeps the ratio at 1 or below when
                // both are down.
                break;
            }
        }
        Application::SetProbe("stride_reversals_per_s", reversals_ / strideTime_);
        Application::SetProbe("foot_plant_ratio", static_cast<double>(plantedFrames_) / walkFrames_);
    } else {
        // Forgetting the leader keeps the first lead of the next walk from counting as a reversal.
        leadingFoot_ = 0;
    }
    // Refreshed even when nothing is counted, so that the next speed spans one frame and not the
    // whole pause.
    for (Foot& f : feet_)
        if (f.point) f.last = f.point->position();
}

void StickmanLab::MeasureTurn(CharacterInformation& s, float dt) {
    standingFor_ = s.isAlive && s.isGrounded && walkDir_ == 0 ? standingFor_ + dt : 0;
    if (!turning_) return;
    turnClock_ += dt;
    auto* rot = s.GetComponent<CharacterRotation>();
    // Multiplying by walkDir_ makes facing the walked way positive for both directions; reaching
    // 0.7 means being within about 45 degrees of it.
    float along = rot && rot->hip ? rot->hip->transform()->forward().z * static_cast<float>(walkDir_) : 0;
    // Letting go of the key, dying or running out of time also ends the turn, and its time is
    // reported like that of a finished one.
    if (along >= kFacing || walkDir_ == 0 || !s.isAlive || turnClock_ >= kTurnGiveUp) {
        turning_ = false;
        slowestTurn_ = std::max(slowestTurn_, turnClock_);
        Application::SetProbe("turn_time_s", turnClock_);
        Application::SetProbe("turn_time_max_s", slowestTurn_);
    }
}

void StickmanLab::MeasureJump(CharacterInformation& s, float dt) {
    if (!inJump_) return;
    if (!s.isAlive) {
        inJump_ = false;
        return;
    }
    airClock_ += dt;
    peakFeet_ = std::max(peakFeet_, LowestFootPoint());
    // The hub never counts ground this soon after a jump; before that isGrounded is last frame's.
    if (airClock_ > CharacterInformation::kNoGroundAfterJump && s.isGrounded) {
        inJump_ = false;
        Application::SetProbe("airtime_s", airClock_);
        Application::SetProbe("jump_height", peakFeet_ - takeOffFeet_);
    }
}

void StickmanLab::MeasureFooting(CharacterInformation& s) {
    if (!s.isAlive || !s.isGrounded) return;
    highestGround_ = std::max(highestGround_, s.landPosition.y);
    Application::SetProbe("highest_ground", highestGround_);
}

void StickmanLab::MeasureIdle(CharacterInformation& s, float dt) {
    sinceCommand_ += dt;
    if (!s.isAlive || !s.isGrounded || sinceCommand_ < kSettle || turning_ || !s.mainRig) return;
    auto* rot = s.GetComponent<CharacterRotation>();
    Rigidbody* hip = rot && rot->hip ? rot->hip.get() : s.mainRig.get();
    float yaw = hip->angularVelocity().y;
    yawSquares_ += static_cast<double>(yaw) * yaw;
    ++idleFrames_;
    // Root mean square over the idle frames so far, so swings to either side add up instead of
    // cancelling: rates of 1 and -3 give the root of 5, about 2.2.
    Application::SetProbe("yaw_jitter", std::sqrt(yawSquares_ / static_cast<double>(idleFrames_)));
}

Routine StickmanLab::MeasureAfterPinning() {
    for (;;) {
        co_await EndOfFrame();
        const float dt = Time::deltaTime();
        MeasureUpright();
        if (!stickmen.empty() && stickmen[0]) {
            CharacterInformation& s = *stickmen[0];
            MeasureStride(s, dt);
            MeasureTurn(s, dt);
            MeasureJump(s, dt);
            MeasureFooting(s);
            MeasureIdle(s, dt);
        }
        Application::SetProbe("game_seconds", Time::time());
        Application::SetProbe("idle_drift", idleDrift_);
        Application::SetProbe("nan_count", nanCount_);
        Application::SetProbe("max_plane_offset", maxPlaneOffset_);
        Application::SetProbe("hits_landed", hits_);
        if (stickmen.size() > 1 && stickmen[1] && stickmen[1]->characterHealth)
            Application::SetProbe("stickman1_health", stickmen[1]->characterHealth->currentHealth);
    }
}

}  // namespace rb
