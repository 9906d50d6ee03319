// A development tool: the FightLab scene's driver, a whole fight outside the match. Stickman 0 is
// the player's, steered through the control panel (its buttons, keys, mouse or pad, or an --input
// script); the others are computer opponents; free weapons of every attack kind and exploding
// crates lie about. The lab runs the fight as a match runs it for the panel (power-ups come out of
// the stored stock) and keeps it going by lab rules: a dead fighter stands up again where it fell
// after respawnAfter seconds, and the arena is restocked with weapons and crates.
//
// Report probes: kills, deaths, shots_fired and shots_hit (projectiles other than grenades, and
// those that hurt a fighter), grenades_fired, punches_landed, explosions, ai_weapon_pickups,
// player_damage_dealt, player_shots_fired, player_powerups_used, armed_aim_error_deg (the mean
// angle between a held weapon's barrel and its holder's aim), nan_count and upright_ratio_settled
// (living fighters upright, leaving out the lab's own getting-up after a respawn); the stickmen's
// own probe (StanceProbe) adds upright_ratio, down_share and the get-up times.
#pragma once

#include <cstdint>
#include <vector>

#include "control/fighter_roster.h"
#include "platform/core.h"

namespace rb {

class BombCrate;
class CharacterInformation;
class Controller;
class UILabel;
class Weapon;

class FightLab : public FighterRoster {
    RB_TYPE(FightLab)
public:
    // Scene fields: the fighters
    std::vector<Ref<CharacterInformation>> stickmen;  // slot order; slot 0 is the player's
    std::vector<Color> colors;
    std::vector<int> outfitIds;   // per stickman; missing entries wear outfit 0
    float health = 100;
    Ref<Controller> controller;   // the control panel's, steering slot 0
    std::vector<Ref<UILabel>> powerUpCounts;  // the panel's stock labels, in catalogue order
    int opponentLevel = 0;        // the quick-play level the opponents aim for
    float respawnAfter = 4;       // seconds a dead fighter lies before it stands up again
    int powerUpStock = 3;         // each power-up's stored stock is topped up to this at the start
    // A computer opponent steers slot 0 as well and the panel is hidden: a fight of four
    // opponents, for benchmarks.
    bool computerPlaysPlayer = false;

    // Scene fields: restocking
    std::vector<Ref<Weapon>> dropWeapons;  // templates, one drawn at random per drop
    int keepFreeWeapons = 3;      // fewer free weapons than this: one is dropped
    float dropEvery = 5;          // seconds between two looks at the stock
    Ref<BombCrate> crateTemplate;
    int keepCrates = 2;
    float crateEvery = 10;
    float dropHeight = 6;         // drops fall from this height above the lab object...
    float dropHalfWidth = 6;      // ...anywhere this far either side of it

    FightKind fightKind() const override { return FightKind::Match; }
    const std::vector<Ref<CharacterInformation>>& Fighters() const override { return stickmen; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class HitKind { Shot, Punch, Other };
    struct TrackedWeapon {
        Ref<Weapon> weapon;
        int ammo = 0;
        Ref<CharacterInformation> holder;  // the last one: the last shot drops the weapon
    };
    struct Listening {
        Ref<CharacterInformation> stickman;
        std::uint64_t damage = 0, death = 0, weapon = 0;
    };

    void SetUpFighters();
    void SetUpPlayer();
    void Track(Weapon* w);
    void CountShots();
    void Restock(float dt);
    void RespawnTheDead(float dt);
    void OnHit(CharacterInformation* victim, CharacterInformation* attacker, float damage);
    HitKind KindOfHit(const CharacterInformation& victim, const CharacterInformation* attacker) const;
    void ShowPowerUpStock();
    void Measure();
    void WriteProbes();
    Routine MeasureAfterPinning();

    // Runtime state
    std::vector<TrackedWeapon> weapons_;
    std::vector<Ref<BombCrate>> crates_;
    std::vector<Listening> listening_;
    std::vector<float> standingHeight_, deadFor_;
    std::vector<float> highFor_;  // seconds on end each fighter's head has been near the ceiling
    std::vector<float> sinceRespawn_;  // seconds since the lab last brought each fighter back
    std::uint64_t powerUpToken_ = 0, shakeToken_ = 0;
    float sinceDrop_ = 0, sinceCrate_ = 0;
    int kills_ = 0, deaths_ = 0, shotsFired_ = 0, shotsHit_ = 0, grenadesFired_ = 0, punchesLanded_ = 0;
    int explosions_ = 0, aiPickups_ = 0, playerShots_ = 0, playerPowerUps_ = 0, nanCount_ = 0;
    float playerDamage_ = 0;
    long armedFrames_ = 0;
    long settledFrames_ = 0, settledUprightFrames_ = 0;  // living frames not spent getting up
    double aimErrorSum_ = 0;
    double aiHighSeconds_ = 0;  // summed over the three opponents
    double aiLongestHigh_ = 0;  // the longest single stay of any opponent
};

}  // namespace rb
