// The hub of one stickman: the state every other stickman component reads each frame (alive,
// ground and wall contact, timers), the links to its parts and siblings, the per-match tallies,
// its sounds and its outfit. Ground and walls are sensed by PartCheckCollision sensors on body
// parts. The hub also carries the stickmen's one way out to the camera: the shake request.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "progress/outfit_data.h"

namespace rb {

class AimHelper;
class CharacterHealth;
class CharacterMovement;
class CharacterParticles;
class CharacterRenderer;
class Showcase;
class PartCheckCollision;
class TweenPosition;

class CharacterInformation : public Component {
    RB_TYPE(CharacterInformation)
public:
    // Scene fields
    bool isAlive = true;
    float sinceWall = 1;
    float shortestDistanceFromHeadToGround = 0;
    Ref<Transform> headTransform;
    Ref<Rigidbody> mainRig;
    Ref<Rigidbody> holderRig;
    Ref<CharacterRenderer> characterRenderer;
    Ref<CharacterHealth> characterHealth;
    Ref<CharacterMovement> characterMovement;
    Ref<TweenPosition> tweener;
    bool isDemo = false;
    std::string gethit = "hit", jump = "jump", pickup = "pickup", swing = "swing", die = "death";
    Ref<Showcase> menuVisual;              // showcase stickmen only: it says when they may be heard
    int playerLayer = 0;
    std::vector<Ref<GameObject>> OutfitSet;

    // Runtime state
    bool isGrounded = false;
    float sinceGrounded = 0;
    float isFallen = 0;  // despite the name, seconds since the last respawn; −10 while dead
    float sinceJumped = 0;
    bool freeze = false;
    int jumpTick = 0;    // air jumps left
    Vector3 landPosition;  // the ground contact the last ground check chose
    Vector3 wallNormal;  // zero: no wall known
    std::vector<Ref<PartCheckCollision>> groundCheckers;
    std::vector<Ref<Rigidbody>> rigidbodies;  // every body of the stickman, gathered as it wakes
    RoutineHandle cImmo;
    int kills = 0;
    int headShots = 0;
    float damage = 0;
    int waves = 0;  // waves reached; the match adds one on the player's stickman at every new wave
    Ref<AudioSource> source;
    Ref<AimHelper> aimHelper;
    OutfitData activeOutfit;
    bool hasOutfit = false;  // activeOutfit was set by SetOutFit

    // A stickman's move (a swing, a jump) asks for a camera shake along this direction; the match's
    // camera-shake controller listens.
    inline static Event<Vector3> OnCameraShake;
    // Every stickman's speed, each frame it has a main body (the daily missions count the player's
    // running); listeners only read.
    inline static Event<CharacterInformation*, float> OnAnyMove;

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
