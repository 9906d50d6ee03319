/*
 * Keeps a fight going without a match around it and measures it as it runs. Start prepares the
 * fighters, gives slot 0 to the control panel or to a computer, adopts the weapons and crates
 * already in the arena and starts the measuring routine. After that, event handlers count hits,
 * deaths, pickups and blasts, while Update revives the dead, restocks the arena and works out
 * shots from spent ammunition. At the end of the frame the routine samples stance and aim and
 * publishes the totals as probes. The per-fighter lists share their index with stickmen, so its
 * order must not change once Start has run.
 */
#include "labs/fight_lab.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "control/ai_controller.h"
#include "control/controller.h"
#include "platform/physics.h"
#include "platform/widgets.h"
#include "progress/outfit_data.h"
#include "progress/power_up.h"
#include "catalogue/storage.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_punch.h"
#include "stickman/stance_probe.h"
#include "weapons/bomb_crate.h"
#include "weapons/bullet.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(FightLab, FighterRoster) {
    t.Field("stickmen", &FightLab::stickmen);
    t.Field("colors", &FightLab::colors);
    t.Field("outfitIds", &FightLab::outfitIds);
    t.Field("health", &FightLab::health);
    t.Field("controller", &FightLab::controller);
    t.Field("powerUpCounts", &FightLab::powerUpCounts);
    t.Field("opponentLevel", &FightLab::opponentLevel);
    t.Field("respawnAfter", &FightLab::respawnAfter);
    t.Field("powerUpStock", &FightLab::powerUpStock);
    t.Field("computerPlaysPlayer", &FightLab::computerPlaysPlayer);
    t.Field("dropWeapons", &FightLab::dropWeapons);
    t.Field("keepFreeWeapons", &FightLab::keepFreeWeapons);
    t.Field("dropEvery", &FightLab::dropEvery);
    t.Field("crateTemplate", &FightLab::crateTemplate);
    t.Field("keepCrates", &FightLab::keepCrates);
    t.Field("crateEvery", &FightLab::crateEvery);
    t.Field("dropHeight", &FightLab::dropHeight);
    t.Field("dropHalfWidth", &FightLab::dropHalfWidth);
}

namespace {
// Fighter i and its whole tree live on layer kFirstFighterLayer + i, as in a match.
constexpr int kFirstFighterLayer = 9;
// An opponent with its head this high is above anyone standing on the platform: near the ceiling.
constexpr float kHighAbove = 5.5f;
// A fighter the lab brings back to life gets up from where it fell for this long: not a fall of the fight.
constexpr float kGettingUp = 3.0f;
// Blasts, and nothing else, ask for this camera shake.
constexpr Vector3 kBlastShake{0, 4, 0};
// A hit is put down to a projectile or a swinging limb of the attacker that is this close to one
// of the victim's bodies as the hit lands (a projectile covers 1.7 units a step).
constexpr float kHitReach = 1.0f;
// A dropped copy spins as the match's drops do: far past the weapon's spin cap.
constexpr float kDropSpin = 1000000.0f;
// Weapons below this fell out of the arena.
constexpr float kFallenOutBelow = -6.5f;
// Weapons and crates this far along the arena from the lab at the start are its own (the arena is
// 24 units wide; a benchmark's copies of the lab stand much farther apart).
constexpr float kArenaReach = 40.0f;

// True if any existing body lies strictly closer to p than reach; empty slots in the list are
// skipped.
bool NearBody(const CharacterInformation& s, Vector3 p, float reach) {
    for (const auto& r : s.rigidbodies)
        if (r && Vector3::Distance(r->position(), p) < reach) return true;
    return false;
}
}  // namespace

// Slots 0 to 3 get layers 9 to 12. An empty slot still uses up its number, so a fighter's layer
// follows from its slot alone.
void FightLab::Awake() {
    for (std::size_t i = 0; i < stickmen.size(); ++i)
        if (stickmen[i]) stickmen[i]->gameObject()->SetLayerRecursively(kFirstFighterLayer + static_cast<int>(i));
}

void FightLab::Start() {
    SetUpFighters();
    SetUpPlayer();
    // What lies in this lab's own arena (benchmarks set several labs side by side).
    const Vector3 middle = transform()->position();
    // Only the distance along z counts, the direction in which the arena stretches.
    for (Weapon* w : FindObjectsOfType<Weapon>())
        if (std::abs(w->transform()->position().z - middle.z) < kArenaReach) Track(w);
    for (BombCrate* c : FindObjectsOfType<BombCrate>())
        if (std::abs(c->transform()->position().z - middle.z) < kArenaReach) crates_.emplace_back(c);
    // The event is static and outlives this lab, and the handler holds this, so OnDestroy has to
    // remove it through the token. The vector is compared exactly: another shake strength is not
    // counted as a blast.
    shakeToken_ = CharacterInformation::OnCameraShake.Add([this](Vector3 v) {
        if (v == kBlastShake) ++explosions_;
    });
    // Publishes the starting values, so the probes exist before the first end of frame.
    WriteProbes();
    StartRoutine(MeasureAfterPinning(), "fight lab measurements");
}

// Fills the per-fighter lists, dresses and heals each fighter, subscribes to its events and sets
// up its computer control.
void FightLab::SetUpFighters() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        CharacterInformation* s = stickmen[i].get();
        // Pushed before the test for an empty slot, so that index i means the same fighter in
        // every list. The height taken here, before the fight, is the yardstick for Measure's
        // upright test.
        standingHeight_.push_back(s ? StanceProbe::HeadAboveFeet(*s) : 0);
        deadFor_.push_back(0);
        highFor_.push_back(0);
        // Starts at the full getting-up time, so the first life counts as settled from its first
        // frame; only a respawn by the lab sets it back to 0.
        sinceRespawn_.push_back(kGettingUp);
        if (!s) continue;
        OutfitData od;
        od.id = i < outfitIds.size() ? outfitIds[i] : 0;
        s->SetOutFit(od);
        Color c = i < colors.size() ? colors[i] : Color::white();
        s->SetColor(c);
        if (s->characterHealth) {
            s->characterHealth->Respawn(health);
            s->characterHealth->SetHealthBar(1, c);
        }
        Listening l;
        // The tokens are kept with the fighter they belong to, since OnDestroy needs both to
        // unsubscribe.
        l.stickman = s;
        if (CharacterHealth* h = s->characterHealth.get()) {
            l.damage = h->OnStickmanTakeDamage.Add([this, s](CharacterInformation* a, float d) { OnHit(s, a, d); });
            // A death without an attacker raises deaths but not kills.
            l.death = h->OnStickmanDie.Add([this](CharacterInformation*, CharacterInformation* attacker) {
                ++deaths_;
                if (attacker) ++kills_;
            });
        }
        // Slot 0 is left out even when a computer plays it, so the pickup count covers the
        // opponents only.
        if (auto* f = s->GetComponent<CharacterFighting>(); f && i > 0)
            l.weapon = f->OnWeaponChange.Add([this](bool armed) {
                if (armed) ++aiPickups_;
            });
        listening_.push_back(l);
        // A slot 0 steered by the panel gets no enemies or level here. When the computer plays it,
        // a missing AIController is added; other slots without one only get a warning.
        if (i == 0 && !computerPlaysPlayer) continue;
        auto* ai = s->GetComponent<AIController>();
        if (!ai && i == 0) ai = s->gameObject()->AddComponent<AIController>();
        if (!ai) {
            Debug::LogWarning(Format("FightLab: stickman %d has no AIController; it stands by", static_cast<int>(i)));
            continue;
        }
        // The whole list is handed over, the fighter itself included.
        ai->RegisterEnemies(stickmen);
        ai->level = opponentLevel;
    }
}

// Connects the panel to slot 0. When the computer plays that slot, the panel is hidden and the
// function ends there: no stock is topped up and no power-up use is counted.
void FightLab::SetUpPlayer() {
    if (!controller) {
        Debug::LogWarning("FightLab: no control panel; stickman 0 stands by");
        return;
    }
    if (computerPlaysPlayer) {
        controller->HideController(true);
        return;
    }
    // Only raises the stock: with powerUpStock at 3, an amount of 1 becomes 3 and an amount of 5
    // stays.
    if (Storage* catalogue = Storage::instance())
        for (const PowerUp& p : catalogue->powerUps)
            if (p.Amount() < powerUpStock) p.SetAmount(powerUpStock);
    controller->SetControl(stickmen.empty() ? nullptr : stickmen[0].get(), this);
    controller->ShowController();
    // Each change notice counts as one power-up used. The direct call below fills the labels
    // before the first notice comes.
    powerUpToken_ = controller->OnPowerUpCountChange.Add([this] {
        ++playerPowerUps_;
        ShowPowerUpStock();
    });
    ShowPowerUpStock();
}

// The handlers hold this, so they must go before the lab does; otherwise a surviving fighter, the
// panel or the static shake event would call into a destroyed object. Fighters that are already
// gone are skipped.
void FightLab::OnDestroy() {
    for (Listening& l : listening_) {
        if (!l.stickman) continue;
        if (CharacterHealth* h = l.stickman->characterHealth.get()) {
            h->OnStickmanTakeDamage.Remove(l.damage);
            h->OnStickmanDie.Remove(l.death);
        }
        if (auto* f = l.stickman->GetComponent<CharacterFighting>()) f->OnWeaponChange.Remove(l.weapon);
    }
    if (controller) controller->OnPowerUpCountChange.Remove(powerUpToken_);
    CharacterInformation::OnCameraShake.Remove(shakeToken_);
}

// Pairs labels and power-ups by index and stops at the shorter list; empty label slots are passed
// over.
void FightLab::ShowPowerUpStock() {
    Storage* catalogue = Storage::instance();
    if (!catalogue) return;
    for (std::size_t i = 0; i < powerUpCounts.size() && i < catalogue->powerUps.size(); ++i)
        if (powerUpCounts[i]) powerUpCounts[i]->SetText(std::to_string(catalogue->powerUps[i].Amount()));
}

// ---------------------------------------------------------------------------------------------
// The frame: lab rules, then the bookkeeping
// ---------------------------------------------------------------------------------------------

void FightLab::Update() {
    const float dt = Time::deltaTime();
    RespawnTheDead(dt);
    Restock(dt);
    CountShots();
}

// Adds up the time each fighter has been dead and revives it once respawnAfter is reached. Being
// alive clears the count, so every death waits the full time.
void FightLab::RespawnTheDead(float dt) {
    for (std::size_t i = 0; i < stickmen.size() && i < deadFor_.size(); ++i) {
        CharacterInformation* s = stickmen[i].get();
        if (!s || !s->characterHealth) continue;
        if (s->isAlive) {
            deadFor_[i] = 0;
        } else if ((deadFor_[i] += dt) >= respawnAfter) {
            deadFor_[i] = 0;
            s->characterHealth->Respawn(-1);
            // Opens the getting-up window that Measure leaves out of the settled figures.
            sinceRespawn_[i] = 0;
        }
    }
}

void FightLab::Restock(float dt) {
    const Vector3 middle = transform()->position();  // drops fall about the lab's own place
    sinceDrop_ += dt;
    sinceCrate_ += dt;
    // The timer restarts at each look, whether or not something is dropped, and a look drops one
    // weapon at most. With none free, keepFreeWeapons at 3 and dropEvery at 5, refilling takes
    // three looks, about 15 seconds.
    if (sinceDrop_ >= dropEvery && !dropWeapons.empty()) {
        sinceDrop_ = 0;
        int free = 0;
        // Free means without an owner, with at least one round left and not fallen out. Empty or
        // fallen weapons stay tracked but do not hold back a new drop.
        for (const TrackedWeapon& t : weapons_)
            if (t.weapon && !t.weapon->owner && t.weapon->currentAmmo >= 1 &&
                t.weapon->transform()->position().y > kFallenOutBelow)
                ++free;
        const Weapon* tpl = nullptr;
        if (free < keepFreeWeapons)
            tpl = dropWeapons[static_cast<std::size_t>(Random::Range(0, static_cast<int>(dropWeapons.size())))].get();
        // An empty template slot may be drawn; this look then passes without a drop.
        if (tpl) {
            // Drops spread along z only and stay in the plane x = 0.
            Vector3 at{0, middle.y + dropHeight, middle.z + Random::Range(-dropHalfWidth, dropHalfWidth)};
            Weapon* w = Instantiate(tpl, at, Quaternion::Euler(0, 90, 0));
            w->SetLevel(0);
            if (Rigidbody* b = w->body()) b->AddTorque(Vector3::right() * kDropSpin, ForceMode::Acceleration);
            // Tracked after SetLevel, so the ammunition noted is what the weapon has at its final
            // level.
            Track(w);
        }
    }
    // Destroyed crates leave empty references; they go first, so that the size below is the number
    // of crates still there.
    crates_.erase(std::remove_if(crates_.begin(), crates_.end(), [](const Ref<BombCrate>& c) { return !c; }), crates_.end());
    // A new crate comes crateEvery seconds after the stock ran short, not at once.
    if (static_cast<int>(crates_.size()) >= keepCrates) sinceCrate_ = 0;
    // The timer restarts with each crate, so two lost together come back one by one: with
    // crateEvery at 10, after about 10 and 20 seconds.
    if (sinceCrate_ >= crateEvery && crateTemplate && static_cast<int>(crates_.size()) < keepCrates) {
        sinceCrate_ = 0;
        Vector3 at{0, middle.y + dropHeight, middle.z + Random::Range(-dropHalfWidth, dropHalfWidth)};
        crates_.emplace_back(Instantiate(crateTemplate.get(), at, Quaternion::identity()));
    }
}

// A weapon listed twice would have its shots counted twice, hence the search. Its present
// ammunition is the baseline, so rounds spent earlier are not counted.
void FightLab::Track(Weapon* w) {
    if (!w) return;
    for (const TrackedWeapon& t : weapons_)
        if (t.weapon.get() == w) return;
    weapons_.push_back({w, w->currentAmmo, w->owner});
}

// Ammunition spent since the last frame is shots fired, credited to whoever held the weapon.
void FightLab::CountShots() {
    weapons_.erase(std::remove_if(weapons_.begin(), weapons_.end(), [](const TrackedWeapon& t) { return !t.weapon; }),
                   weapons_.end());
    for (TrackedWeapon& t : weapons_) {
        Weapon& w = *t.weapon;
        // From 10 rounds to 7 means 3 spent. A refill makes this negative and is ignored, but the
        // baseline is updated before that test, so later shots are measured from the new amount.
        int spent = t.ammo - w.currentAmmo;
        // A weapon that left its holder's hands since the last frame is credited to the holder
        // noted then.
        CharacterInformation* shooter = w.owner ? w.owner.get() : t.holder.get();
        t.ammo = w.currentAmmo;
        t.holder = w.owner;
        if (spent <= 0) continue;
        // Grenades have their own count and are left out of both shots fired and the player's
        // shots.
        if (w.attackType == Weapon_Attack_Type::Grenade) {
            grenadesFired_ += spent;
            continue;
        }
        // Two rounds of a weapon that fires 5 at once count as 10 projectiles; a count of 0 is
        // taken as 1.
        int projectiles = w.attackType == Weapon_Attack_Type::Multiple ? spent * std::max(1, w.multipleShotCount) : spent;
        shotsFired_ += projectiles;
        if (shooter && !stickmen.empty() && shooter == stickmen[0].get()) playerShots_ += projectiles;
    }
}

// Sorts the hit by kind. Damage by slot 0 is added whatever the kind, so blasts credited to it
// count too. The victim must not be null.
void FightLab::OnHit(CharacterInformation* victim, CharacterInformation* attacker, float damage) {
    switch (KindOfHit(*victim, attacker)) {
        case HitKind::Shot: ++shotsHit_; break;
        case HitKind::Punch: ++punchesLanded_; break;
        case HitKind::Other: break;
    }
    if (attacker && !stickmen.empty() && attacker == stickmen[0].get()) playerDamage_ += damage;
}

// Hits arrive inside the contact (or blast) that deals them, while the projectile or the swing is
// still there to be found.
FightLab::HitKind FightLab::KindOfHit(const CharacterInformation& victim, const CharacterInformation* attacker) const {
    if (!attacker) return HitKind::Other;
    // Projectiles are checked before limbs, so a hit with both in reach counts as a shot. Grenades
    // are skipped here, which keeps shots hit comparable with shots fired.
    for (Bullet* b : FindObjectsOfType<Bullet>())
        if (b->shooter.get() == attacker && !dynamic_cast<Grenade*>(b) && NearBody(victim, b->transform()->position(), kHitReach))
            return HitKind::Shot;
    // Only limbs with isSetPunch on count; a hand that merely happens to be near does not make a
    // punch.
    if (auto* f = attacker->GetComponent<CharacterFighting>())
        for (CharacterPunch* p : {f->leftHandPunch.get(), f->rightHandPunch.get(), f->leftKneePunch.get()})
            if (p && p->isSetPunch && NearBody(victim, p->transform()->position(), kHitReach)) return HitKind::Punch;
    return HitKind::Other;
}

// ---------------------------------------------------------------------------------------------
// Measurements, after the plane pinning of the frame
// ---------------------------------------------------------------------------------------------

void FightLab::Measure() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        CharacterInformation* s = stickmen[i].get();
        if (!s) continue;
        // Done before the test for life, so bodies of the dead are checked too. The count is per
        // body and frame: one broken body over 10 frames adds 10.
        for (const auto& r : s->rigidbodies)
            if (r && !(r->position().IsFinite() && r->velocity().IsFinite())) ++nanCount_;
        if (!s->isAlive || i >= standingHeight_.size()) continue;
        bool upright = StanceProbe::HeadAboveFeet(*s) >= StanceProbe::kUprightShare * standingHeight_[i];
        // The condition also advances the timer, and only for living fighters. At 60 frames a
        // second, roughly the first 180 frames after a respawn are left out.
        if (i < sinceRespawn_.size() && (sinceRespawn_[i] += Time::deltaTime()) >= kGettingUp) {
            ++settledFrames_;
            if (upright) ++settledUprightFrames_;
        }
        if (i > 0 && i < highFor_.size()) {
            // Coming down resets the current stay but not the total: stays of 2 and 3 seconds give
            // 5 in all and 3 as the longest. A fighter without a head is not high.
            bool high = s->headTransform && s->headTransform->position().y > kHighAbove;
            highFor_[i] = high ? highFor_[i] + Time::deltaTime() : 0;
            if (high) aiHighSeconds_ += Time::deltaTime();
            aiLongestHigh_ = std::max(aiLongestHigh_, static_cast<double>(highFor_[i]));
        }
        auto* f = s->GetComponent<CharacterFighting>();
        // Sampled only while the fighter is armed, has an aim helper and is not frozen. The
        // weapon's right axis is taken as the direction of its barrel.
        if (f && f->hasWeapon() && f->aimHelper && !s->freeze) {
            aimErrorSum_ += Vector3::Angle(f->weapon->transform()->right(), f->aimHelper->Value());
            ++armedFrames_;
        }
    }
}

// Overwrites the probes with the running totals; called once from Start and then at each end of
// frame.
void FightLab::WriteProbes() {
    Application::SetProbe("kills", kills_);
    Application::SetProbe("deaths", deaths_);
    Application::SetProbe("shots_fired", shotsFired_);
    Application::SetProbe("shots_hit", shotsHit_);
    Application::SetProbe("grenades_fired", grenadesFired_);
    Application::SetProbe("punches_landed", punchesLanded_);
    Application::SetProbe("explosions", explosions_);
    Application::SetProbe("ai_weapon_pickups", aiPickups_);
    Application::SetProbe("player_damage_dealt", playerDamage_);
    Application::SetProbe("player_shots_fired", playerShots_);
    Application::SetProbe("player_powerups_used", playerPowerUps_);
    Application::SetProbe("nan_count", nanCount_);
    Application::SetProbe("ai_high_seconds", aiHighSeconds_);
    Application::SetProbe("ai_longest_high_seconds", aiLongestHigh_);
    // The upright share (the stickmen's own probe writes it) without the lab's own getting-up
    // after a respawn, which a match never has.
    Application::SetProbe("upright_ratio_settled", settledFrames_ > 0 ? static_cast<double>(settledUprightFrames_) /
                                                                            static_cast<double>(settledFrames_)
                                                                      : 1.0);
    // The mean over armed frames: 300 degrees summed over 100 frames gives 3. It is 0 until there
    // is a sample, which avoids dividing by zero.
    Application::SetProbe("armed_aim_error_deg", armedFrames_ > 0 ? aimErrorSum_ / static_cast<double>(armedFrames_) : 0.0);
}

// Waits first, so the samples see the poses as the frame leaves them, and measures before writing,
// so the probes include the current frame.
Routine FightLab::MeasureAfterPinning() {
    for (;;) {
        co_await EndOfFrame();
        Measure();
        WriteProbes();
    }
}

}  // namespace rb
