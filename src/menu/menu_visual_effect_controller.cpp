/*
 * Runs the showcase fight behind the menu. Awake measures the demo stickmen while they still stand
 * in their template pose; ShowVisualMenu uses that pose to set them on the spawn points, then
 * dresses, arms and wakes them, and Hide disarms and freezes them. Between the two, Update times
 * how long each one lies and has GetUp put it back on its feet. The measurements and timers are
 * matched to demoPlayers by index, so that list must keep its order after Awake.
 */
#include "menu/menu_visual_effect_controller.h"

#include <algorithm>
#include <string>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/fighter_roster.h"
#include "match/game.h"
#include "match/map.h"
#include "match/weather_selector.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_particles.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(MenuVisualEffectController, Showcase) {
    t.Field("visualObject", &MenuVisualEffectController::visualObject);
    t.Field("demoPlayers", &MenuVisualEffectController::demoPlayers);
    t.Field("demoMap", &MenuVisualEffectController::demoMap);
    t.Field("playerColors", &MenuVisualEffectController::playerColors);
    t.Field("game", &MenuVisualEffectController::game);
    t.Field("topPanel", &MenuVisualEffectController::topPanel);
    t.Op("ShowVisualMenu", &MenuVisualEffectController::ShowVisualMenu);
    t.Op("Hide", &MenuVisualEffectController::Hide);
}

void MenuVisualEffectController::Awake() {
    // The template's standing pose, before anything has moved a limb.
    standingPose_.assign(demoPlayers.size(), {});
    // A height left at 0 marks a stickman that was not measured, and Update passes over it.
    standingHeight_.assign(demoPlayers.size(), 0);
    hipAboveFeet_.assign(demoPlayers.size(), 0);
    lyingFor_.assign(demoPlayers.size(), 0);
    downFor_.assign(demoPlayers.size(), 0);
    for (std::size_t i = 0; i < demoPlayers.size(); ++i) {
        CharacterInformation* s = demoPlayers[i].get();
        if (!s) continue;
        const Transform* root = s->transform();
        // Poses are kept relative to the root, with its position and turn taken out, so StandAt
        // can rebuild them at another place and facing.
        const Quaternion toRoot = Quaternion::Inverse(root->rotation());
        float lowest = Mathf::Infinity;
        for (Rigidbody* r : s->GetComponentsInChildren<Rigidbody>(true)) {
            const Transform* t = r->transform();
            standingPose_[i].push_back({r, toRoot * (t->position() - root->position()), toRoot * t->rotation()});
            lowest = std::min(lowest, t->position().y);
        }
        // Measured between the head and the lowest body's position, not the edge of its collider;
        // Update measures the same way, so the two can be compared.
        if (s->headTransform) standingHeight_[i] = s->headTransform->position().y - lowest;
        if (s->mainRig) hipAboveFeet_[i] = s->mainRig->transform()->position().y - lowest;
    }
    if (demoMap && demoMap->spawnPosition.size() < demoPlayers.size())
        Debug::LogWarning(Format("%s: the showcase stage has %d spawn points for %d demo stickmen; the others stay "
                                 "where they are",
                                 gameObject()->name.c_str(), static_cast<int>(demoMap->spawnPosition.size()),
                                 static_cast<int>(demoPlayers.size())));
}

void MenuVisualEffectController::Update() {
    const float dt = Time::deltaTime();
    for (std::size_t i = 0; i < demoPlayers.size() && i < lyingFor_.size(); ++i) {
        CharacterInformation* s = demoPlayers[i].get();
        // A frozen stickman keeps its timers as they are, since lying still is no sign of being
        // stuck then.
        if (!s || s->freeze || !s->mainRig || !s->headTransform || standingHeight_[i] <= 0) continue;
        float lowest = Mathf::Infinity;
        for (const Ref<Rigidbody>& r : s->rigidbodies)
            if (r) lowest = std::min(lowest, r->position().y);
        // The head's height is taken from the stickman's own lowest body and not from the world,
        // so the test works on a raised platform as well as on the floor.
        const bool lying = s->headTransform->position().y - lowest < kUprightShare * standingHeight_[i];
        const bool still = s->mainRig->velocity().magnitude() < kStillSpeed;
        // One frame of standing or moving starts this count again from zero.
        lyingFor_[i] = lying && still ? lyingFor_[i] + dt : 0;
        // Lying on and off the move (tangled with another, hooked on a ledge, shoved about) for
        // longer than any fall takes to get up from counts too.
        downFor_[i] = lying ? downFor_[i] + dt : 0;
        if (lyingFor_[i] >= kLyingTooLong || downFor_[i] >= kDownTooLong) GetUp(i);
    }
}

void MenuVisualEffectController::GetUp(std::size_t i) {
    // Cleared before the search for ground: if none is found, the next try waits the full time
    // again and does not come every frame. The caller has already checked the stickman and its
    // main body.
    lyingFor_[i] = 0;
    downFor_[i] = 0;
    CharacterInformation* s = demoPlayers[i].get();
    const Vector3 hip = s->mainRig->position();
    // The stage under it, past every fighter and the arena's edges.
    constexpr int kNotStage = 0b11111 << kFirstFighterLayer;
    RaycastHit ground;
    // Starts above the hip, so a hip pressed slightly into the floor still finds the surface.
    // Setting x to 0 also brings a stickman that drifted sideways back to the plane of the fight.
    const Vector3 from{0, hip.y + kGroundSearchAbove, hip.z};
    // No ground below means no move: the stickman stays as it lies.
    if (!Physics::Raycast(from, Vector3::down(), ground, kGroundSearchDepth, Physics::AllLayers & ~kNotStage)) return;
    // With ground at height 3 and a hip measured 0.9 above the lowest body, the hip is put at 3.9.
    StandAt(i, {0, ground.point.y + hipAboveFeet_[i], hip.z});
    if (CharacterParticles* dust = s->particles()) dust->PlayJumpEffect(ground.point);
}

void MenuVisualEffectController::StandAt(std::size_t i, Vector3 at) {
    CharacterInformation* s = demoPlayers[i].get();
    Transform* root = s->transform();
    const Quaternion turn = root->rotation();
    // The root goes where it puts the central body on the spot, the template's pose around it.
    Vector3 hipFromRoot;
    for (const BodyPose& p : standingPose_[i])
        if (p.body && p.body == s->mainRig) hipFromRoot = turn * p.position;
    // The spot is meant for the hip, so the root is set back by the hip's offset: a spot at height
    // 5 and an offset of 1 put the root at 4.
    const Vector3 rootAt = at - hipFromRoot;
    root->SetPosition(rootAt);
    for (const BodyPose& p : standingPose_[i]) {
        Rigidbody* r = p.body.get();
        if (!r) continue;
        // Each body is placed by itself, because the limbs of a fallen stickman no longer hold the
        // template's pose around the root.
        r->SetPosition(rootAt + turn * p.position);
        r->SetRotation(turn * p.rotation);
        // Speed left from the fall would pull the limbs out of the restored pose at once.
        r->SetVelocity(Vector3::zero());
        r->SetAngularVelocity(Vector3::zero());
    }
}

void MenuVisualEffectController::ShowVisualMenu(bool start) {
    if (visualObject) visualObject->SetActive(true);
    // Weapons of an earlier showing are destroyed before the list is emptied; the other way round
    // they would be lost to the clean-up and stay in the scene.
    RemoveWeapons();
    weaponCreated.clear();
    Storage* storage = Storage::instance();
    const int outfits = storage ? static_cast<int>(storage->outfits.size()) : 0;
    const int weapons = storage ? static_cast<int>(storage->weapons.size()) : 0;
    for (std::size_t i = 0; i < demoPlayers.size(); ++i) {
        CharacterInformation* s = demoPlayers[i].get();
        if (!s) continue;
        if (demoMap && i < demoMap->spawnPosition.size() && demoMap->spawnPosition[i] && i < standingPose_.size())
            StandAt(i, demoMap->spawnPosition[i]->position());
        s->gameObject()->name = kNamePrefix + std::to_string(i);
        s->SetColor(i < playerColors.size() ? playerColors[i] : Color::white());
        // Each stickman gets a layer of its own, index 2 the third from the first fighter layer.
        // GetUp leaves out five such layers, which covers indices 0 to 4; a sixth stickman could
        // be taken for ground.
        Game::SetCharacterLayer(s->gameObject(), kFirstFighterLayer + static_cast<int>(i));
        auto* ai = s->GetComponent<AIController>();
        if (ai) {
            ai->SetEnabled(true);
            ai->RegisterEnemies(demoPlayers);
        }
        if (CharacterHealth* h = s->characterHealth.get()) {
            h->Respawn(kDemoHealth);
            // Comes after Respawn, so the setting holds whatever Respawn does with the flag.
            h->CanTakeDamage = false;
            h->SetHealthBar(0, Color::white());
        }
        if (outfits > 0) s->SetOutFit(storage->outfits[static_cast<std::size_t>(Random::Range(0, outfits))]);
        // The delay is reset only when the caller asks for a start; otherwise the AI keeps the one
        // it has.
        if (start && ai) ai->ResetDelay();
        s->DeFreeze();
        // Lets go of whatever is still held, so the hands are free for the weapon of this showing.
        s->DropWeapon();
        SpawnWeapon(Random::Range(0, weapons), s, Vector3::zero(), true, kWeaponLevel);
    }
    if (game && game->weather) game->weather->SetRandomWeather();
}

void MenuVisualEffectController::Hide() {
    for (const Ref<CharacterInformation>& s : demoPlayers) {
        if (!s) continue;
        // Dropped before RemoveWeapons runs below, so that no stickman is left holding a destroyed
        // weapon.
        s->DropWeapon();
        s->Freeze(false);
    }
    // The list itself is emptied when the menu is next shown.
    RemoveWeapons();
    if (visualObject) visualObject->SetActive(false);
}

void MenuVisualEffectController::RemoveWeapons() {
    // An entry may already be gone, since Hide destroys the weapons but keeps the list and
    // ShowVisualMenu comes here again.
    for (const Ref<Weapon>& w : weaponCreated)
        if (w) Destroy(w->gameObject());
}

Weapon* MenuVisualEffectController::SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position,
                                                bool forcePick, int level) {
    // The chance is in percent: a value of 30 would leave about three in ten bare-handed. Null is
    // thus a normal result.
    if (Random::Range(0.0f, 100.0f) < kBareHandedChance) return nullptr;
    Weapon* copy = FighterRoster::MakeWeapon(weaponID, holder, position, forcePick, level);
    // Recorded so that RemoveWeapons can find it later; a weapon missing from this list would
    // outlive the showcase.
    if (copy) weaponCreated.emplace_back(copy);
    return copy;
}

bool MenuVisualEffectController::CanPlaySound() const {
    // Looks at each panel's own switch, not at its parents. With no panels listed, sound is
    // allowed.
    for (const Ref<GameObject>& panel : topPanel)
        if (panel && panel->activeSelf()) return false;
    return true;
}

}  // namespace rb
