#include "control/fighter_roster.h"

#include "platform/physics.h"
#include "catalogue/storage.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(FighterRoster, Component) {}

Weapon* FighterRoster::MakeWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level) {
    Storage* storage = Storage::instance();
    Weapon* tpl = storage ? storage->FindWeapon(weaponID) : nullptr;
    if (!tpl) return nullptr;
    Weapon* copy = Instantiate(tpl, position, Quaternion::Euler(0, kWeaponYaw, 0));
    copy->SetLevel(level);
    CharacterFighting* hands = holder ? holder->GetComponent<CharacterFighting>() : nullptr;
    if (hands) hands->PickupWeapon(copy, forcePick);
    else if (Rigidbody* body = copy->body()) body->AddTorque({kSpinTorque, 0, 0}, ForceMode::Acceleration);
    return copy;
}

}  // namespace rb
