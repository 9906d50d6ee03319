// Weapons and exploding boxes during a fight. Every weapon a match makes goes through SpawnWeapon
// and is recorded, so that the next wave or the end of the match can remove it.
#include "match/game.h"

#include <vector>

#include "catalogue/storage.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "weapons/weapon.h"

namespace rb {

namespace {
// New weapons lie across the arena: turned a quarter about the vertical.
// Dropped weapons come at their base level.
constexpr int kDropLevel = 0;
}  // namespace

Weapon* Game::SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level) {
    Weapon* copy = MakeWeapon(weaponID, holder, position, forcePick, level);
    if (copy) weaponCreated.emplace_back(copy);
    return copy;
}

void Game::StartDropRoutine() {
    spawnWeaponCoro = StartRoutine(coroSpawnWeapon(reDropTime), "coroSpawnWeapon");
    allowSpawn = false;
}

void Game::OpenDrops() {
    sinceSpawnWeapon = 0;
    allowSpawn = true;
    if (Random::Range(0.0f, 100.0f) < static_cast<float>(kBoxChancePercent)) {
        sinceSpawnBox = kFirstBoxAfter;
        StopRoutineIfRunning(SpawnExplodingBoxCoro);
        SpawnExplodingBoxCoro = StartRoutine(coroSpawnExplodingBox(kBoxInterval), "coroSpawnExplodingBox");
    }
}

void Game::CloseDrops() {
    StopRoutineIfRunning(SpawnExplodingBoxCoro);
    StopRoutineIfRunning(spawnWeaponCoro);
}

Routine Game::coroSpawnWeapon(float delayTime) {
    for (;;) {
        if (sinceSpawnWeapon <= 0 && allowSpawn) {
            sinceSpawnWeapon = delayTime;
            // What nobody picked up from the last drop goes; what a fighter holds stays.
            for (const Ref<Weapon>& w : previousSpawn) {
                if (!w || w->owner) continue;
                Weapon* gone = w.get();
                std::erase_if(weaponCreated, [gone](const Ref<Weapon>& c) { return c.get() == gone; });
                Destroy(gone->gameObject());
            }
            previousSpawn.clear();
            Storage* storage = Storage::instance();
            int kinds = storage ? static_cast<int>(storage->weapons.size()) : 0;
            for (const Ref<Transform>& point : weaponSpawns) {
                if (!point) continue;
                Weapon* w = SpawnWeapon(Random::Range(0, kinds), nullptr, point->position(), false, kDropLevel);
                if (w) previousSpawn.emplace_back(w);
            }
        }
        sinceSpawnWeapon -= Time::fixedDeltaTime();
        co_await NextFixedStep();
    }
}

Routine Game::coroSpawnExplodingBox(float delayTime) {
    for (;;) {
        if (sinceSpawnBox <= 0) {
            sinceSpawnBox = delayTime;
            if (explodingBox) {
                float z = static_cast<float>(Random::Range(kBoxZFrom, kBoxZTo));
                createdBox.emplace_back(Instantiate(explodingBox.get(), {0, kBoxHeight, z}, Quaternion::identity()));
            }
        }
        sinceSpawnBox -= Time::fixedDeltaTime();
        co_await NextFixedStep();
    }
}

}  // namespace rb
