// The showcase fight behind the main menu: a few demo stickmen, computer-controlled, in random
// outfits and with upgraded weapons, fight for ever on a stage of their own. They never lose
// health, show no health bars and fall silent while a menu panel covers the view. The match
// controller sets the showcase up each time the menu is shown and packs it away when a match
// starts; each showing is built from scratch, so nothing of the last one (a weapon, a pose, a
// stickman left in a heap) carries over.
//
// The demo stickmen never fall for good, so the backdrop has one rule a match does not need: one
// that lies still for a while (wedged on a ledge's edge, pinned in a heap) gets back on its feet
// where it lies, in a puff of dust.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "stickman/showcase.h"

namespace rb {

class CharacterInformation;
class Game;
class Map;
class Weapon;

class MenuVisualEffectController : public Showcase {
    RB_TYPE(MenuVisualEffectController)
public:
    // Scene fields
    Ref<GameObject> visualObject;                      // root of the showcase, shown with the menu
    std::vector<Ref<CharacterInformation>> demoPlayers;  // demo stickman i starts at spawn point i
    Ref<Map> demoMap;                                  // the showcase stage
    std::vector<Color> playerColors;                   // colour of demo stickman i
    Ref<Game> game;                                    // its layer operation and weather are used
    std::vector<Ref<GameObject>> topPanel;             // menu panels that silence the demo while open

    // Runtime state
    std::vector<Ref<Weapon>> weaponCreated;  // the weapons made for the showcase

    void Awake() override;
    void Update() override;

    // Sets the showcase up; `start` is the match controller's: the first menu after start-up.
    void ShowVisualMenu(bool start) override;
    // Packs it away: the stickmen held still and out of reach, their weapons gone, the root hidden.
    void Hide() override;
    // Four showings in ten arm the stickman: the rest fight bare-handed. Null when nothing was made
    // (that draw, or no catalogue weapon with this id).
    Weapon* SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level);
    // False while any top panel is active by its own flag.
    bool CanPlaySound() const override;

    // Showcase weapons come upgraded: level 12 scales damage by 1.4258, the cool-down by 0.6938.
    static constexpr int kWeaponLevel = 12;
    // Out of 100: below this, a stickman gets no weapon this showing.
    static constexpr float kBareHandedChance = 40;
    static constexpr float kDemoHealth = 100;
    static constexpr int kFirstFighterLayer = 9;  // demo stickman i lives on layer 9 + i, as in a match
    static constexpr const char* kNamePrefix = "DemoPlayer";
    // Lying: the head lower than this share of the standing height above the lowest body; still:
    // the central body slower than this. This long lying still, and it gets up.
    static constexpr float kUprightShare = 0.75f;
    static constexpr float kStillSpeed = 0.6f;
    static constexpr float kLyingTooLong = 2.0f;
    // Down this long, still or not, and it gets up all the same (a fall takes a second or two).
    static constexpr float kDownTooLong = 5.0f;
    // The ground under a stickman getting up is looked for from this far above its central body.
    static constexpr float kGroundSearchAbove = 0.5f, kGroundSearchDepth = 20;

private:
    // Where each body of a stickman sits relative to its root in the template's standing pose,
    // taken when the showcase wakes.
    struct BodyPose {
        Ref<Rigidbody> body;
        Vector3 position;
        Quaternion rotation;
    };
    // Stands stickman i in its template pose with its central body at `at` (a stage's spawn points
    // are at a standing hip's height), every body at rest: wherever the last showing left its limbs
    // (mid-jump, in a heap, far from its root), it starts afresh.
    void StandAt(std::size_t i, Vector3 at);
    // Stickman i back on its feet on the ground under it.
    void GetUp(std::size_t i);
    void RemoveWeapons();

    std::vector<std::vector<BodyPose>> standingPose_;
    std::vector<float> standingHeight_;  // head above the lowest body, standing
    std::vector<float> hipAboveFeet_;    // the central body above the lowest one, standing
    std::vector<float> lyingFor_;        // seconds each has lain still
    std::vector<float> downFor_;         // seconds each has been down, still or not
};

}  // namespace rb
