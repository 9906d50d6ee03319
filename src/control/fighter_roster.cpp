/*
 * Prepares a fight's stickmen from one shared list and makes weapons from catalogue templates. The
 * slot number carries meaning: index 0 is the player's stickman, and the index also picks the
 * layer. Entries may be empty, so the loops test a slot before using it. A weapon copy gets its
 * level before it reaches a hand or is left to spin.
 */
#include "control/fighter_roster.h"

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/controller.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(FighterRoster, Component) {}

void FighterRoster::SetUpFighters(const std::vector<Ref<CharacterInformation>>& fighters, Controller* player,
                                  FighterRoster* owner, BarLook own, BarLook others, bool computer,
                                  float playerDamageReduce) {
    if (fighters.empty()) return;
    // The layer follows the slot, not the number of stickmen present: with slot 1 empty, slot 2
    // still gets 9 + 2 = 11.
    for (std::size_t i = 0; i < fighters.size(); ++i)
        if (fighters[i]) SetCharacterLayer(fighters[i]->gameObject(), kFirstFighterLayer + static_cast<int>(i));
    CharacterInformation* first = fighters[0].get();
    if (player) player->SetControl(first, owner);
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        CharacterHealth* h = fighters[i] ? fighters[i]->characterHealth.get() : nullptr;
        if (!h) continue;
        const BarLook& look = i == 0 ? own : others;
        h->SetHealthBar(look.scale, look.color);
    }
    // With slot 0 empty, the layers and the other bars are already set, but no AIController is
    // touched and playerDamageReduce goes unused.
    if (!first) return;
    if (auto* ai = first->GetComponent<AIController>()) ai->SetEnabled(false);
    for (std::size_t i = 1; i < fighters.size(); ++i) {
        auto* ai = fighters[i] ? fighters[i]->GetComponent<AIController>() : nullptr;
        if (!ai) continue;
        ai->SetEnabled(computer);
        // Runs even when `computer` is false. The list passed is the whole one, this stickman and
        // empty slots included.
        ai->RegisterEnemies(fighters);
    }
    if (first->characterHealth) first->characterHealth->damageReduceMultiplier = playerDamageReduce;
}

void FighterRoster::SetCharacterLayer(GameObject* object, int layer) {
    if (!object) return;
    object->SetLayer(layer);
    for (Transform* child : object->transform()->children()) SetCharacterLayer(child->gameObject(), layer);
}

Weapon* FighterRoster::MakeWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level) {
    Storage* storage = Storage::instance();
    Weapon* tpl = storage ? storage->FindWeapon(weaponID) : nullptr;
    if (!tpl) return nullptr;
    Weapon* copy = Instantiate(tpl, position, Quaternion::Euler(0, kWeaponYaw, 0));
    copy->SetLevel(level);
    CharacterFighting* hands = holder ? holder->GetComponent<CharacterFighting>() : nullptr;
    // forcePick matters only here. A holder without CharacterFighting ends in the spin branch,
    // just as no holder does.
    if (hands) hands->PickupWeapon(copy, forcePick);
    else if (Rigidbody* body = copy->body()) body->AddTorque({kSpinTorque, 0, 0}, ForceMode::Acceleration);
    return copy;
}

}  // namespace rb
