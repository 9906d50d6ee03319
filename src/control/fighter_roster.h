// Whoever runs the fight the player's stickman is in: the match controller or the tutorial. Both
// own the fight's stickmen and both derive from this, so the player's Controller can aim over and
// freeze through the same list they keep, live, and hold its owner by Ref (it turns false when the
// owner's scene goes). A component rather than a bare interface for that reason: a Ref needs one.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterInformation;
class Controller;
class GameObject;
class Weapon;

// A match spends power-up stock and reports the player's shots; the tutorial and a versus match
// (people against each other on one screen) do neither.
enum class FightKind : int { Match, Tutorial, Versus };

class FighterRoster : public Component {
    RB_TYPE(FighterRoster)
public:
    virtual FightKind fightKind() const = 0;
    // Every stickman of the fight in slot order, the player's own among them; entries may be empty.
    virtual const std::vector<Ref<CharacterInformation>>& Fighters() const = 0;

    // Makes catalogue weapon `weaponID` at `level` at `position`: into `holder`'s hands when given,
    // else lying across the arena and spinning in its plane. Null when the catalogue has no such
    // weapon. The fight that asked owns the copy.
    static Weapon* MakeWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level);
    // How a fight shows a stickman's health bar over its head.
    struct BarLook {
        float scale;
        Color color;
    };
    // What every fight of the match's kind (a match, the tutorial) does with its stickmen once they
    // are made, in this order: stickman i onto layer kFirstFighterLayer + i; the first (the
    // player's) steered by `player` in `owner`'s fight, its bar `own`, every other's `others`; the
    // computer off in the first and, when `computer`, on in the others, each against all; the first
    // taking `playerDamageReduce` of every hit. Empty slots are passed over.
    static void SetUpFighters(const std::vector<Ref<CharacterInformation>>& fighters, Controller* player,
                              FighterRoster* owner, BarLook own, BarLook others, bool computer, float playerDamageReduce);
    // `object` and everything under it onto `layer`.
    static void SetCharacterLayer(GameObject* object, int layer);

    static constexpr int kFirstFighterLayer = 9;   // stickman i of a fight lives on layer 9 + i
    static constexpr float kWeaponYaw = 90;        // new weapons lie across the arena
    static constexpr float kSpinTorque = 1000000;  // a free weapon enters spinning in the arena plane
};

}  // namespace rb
