// The hub of one stickman: the state every other stickman component reads each frame (alive,
// ground and wall contact, timers), the links to its parts and siblings, the per-match tallies,
// its sounds and its outfit. Ground and walls are sensed by PartCheckCollision sensors on body parts.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "progress/outfit_data.h"

namespace rb {

class CharacterInformation;
class CharacterRenderer;
class CharacterHealth;
class CharacterMovement;
class CharacterParticles;
class AimHelper;
class TweenPosition;

// A ground/wall sensor on one body part. Contacts with objects tagged "Ground" count: up to 75° from
// up is ground, up to 95° a wall, steeper (ceilings, undersides) is ignored.
class PartCheckCollision : public Component {
    RB_TYPE(PartCheckCollision)
public:
    bool isGrounded = false;
    Vector3 collisionPosition;
    bool JustSwitched = false;
    Ref<CharacterInformation> info;
    bool isVitalPart = false;

    void Start() override;
    // A sensor stays grounded for exactly one step after its last ground report.
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override { Sense(c); }
    void OnCollisionStay(const Collision& c) override { Sense(c); }

    static constexpr float kGroundAngle = 75.0f;
    static constexpr float kWallAngle = 95.0f;
    void Sense(const Collision& c);
};

class CharacterInformation : public Component {
    RB_TYPE(CharacterInformation)
public:
    bool isAlive = true;
    bool isGrounded = false;
    float sinceGrounded = 0;
    float sinceWall = 1;
    float isFallen = 0;  // despite the name, seconds since the last respawn; −10 while dead
    float shortestDistanceFromHeadToGround = 0;
    float sinceJumped = 0;
    bool freeze = false;
    int jumpTick = 0;
    Vector3 landPosition;
    Vector3 wallNormal;  // zero: no wall known
    std::vector<Ref<PartCheckCollision>> groundCheckers;
    Ref<Transform> headTransform;
    Ref<Rigidbody> mainRig;
    Ref<Rigidbody> holderRig;
    std::vector<Ref<Rigidbody>> rigidbodies;
    Ref<CharacterRenderer> characterRenderer;
    Ref<CharacterHealth> characterHealth;
    Ref<CharacterMovement> characterMovement;
    Ref<TweenPosition> tweener;
    RoutineHandle cImmo;
    bool isDemo = false;
    int kills = 0;
    int headShots = 0;
    float damage = 0;
    int waves = 0;
    Ref<AudioSource> source;
    std::string gethit = "hit", jump = "jump", pickup = "pickup", swing = "swing", die = "death";
    int playerLayer = 0;
    Ref<AimHelper> aimHelper;
    std::vector<Ref<GameObject>> OutfitSet;
    OutfitData activeOutfit;
    bool hasOutfit = false;  // activeOutfit was set by SetOutFit

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetOutFit(const OutfitData& od);
    void SetColor(Color c);
    void ShowHit();
    void Heal();
    void Immortal(float duration);
    void Freeze(bool enableCollider);
    void DeFreeze();
    void DropWeapon();
    void PlayGetHit() { PlayClip(gethit); }
    void PlayJump() { PlayClip(jump); }
    void PlayPickup() { PlayClip(pickup); }
    void PlaySwing() { PlayClip(swing); }
    void PlayDie() { PlayClip(die); }
    void CheckIfGrounded();

    CharacterParticles* particles() const;

    static constexpr float kNoGroundAfterJump = 0.2f;

private:
    Routine coroImmortal(float duration);
    void SetBodies(bool kinematic, bool collidersOn);
    void PlayClip(const std::string& clip);
};

}  // namespace rb
