// Stage hazards and the arena's edges, run on the real templates: fighters from "Stickman", the saw,
// the lasers and the platform from their prefabs, the edges from a camera's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_particles.h"
#include "support/fighters.h"
#include "support/store.h"
#include "weapons/bullet.h"
#include "weapons/create_edge.h"
#include "weapons/laser.h"
#include "weapons/laser_turret.h"
#include "weapons/saw.h"
#include "weapons/touch_me_and_take_damage.h"
#include "weapons/unstable_platf.h"

namespace rb {
namespace {

constexpr int kStepsPerSecond = 60;
// What the rules of the hazards give, written out so that a wrong constant in the code fails here.
constexpr float kSawHit = 15;            // a saw's hurt, on the touch and every step it lasts
constexpr float kSawVolume = 0.1f;       // the saw's own audio source
constexpr float kSawTripShortest = 1;    // a saw takes 1 to 2 s each way
constexpr float kSawTripLongest = 2;
constexpr float kTurretHit = 3;          // a laser turret's hurt, every frame the beam rests on a part
constexpr float kGiveWaySeconds = 0.8f;  // a touched platform gives way this long after
constexpr float kLastingShare = 2;       // a hurting surface's lasting touch: damage × 2 × the step
constexpr int kEdgeLayer = 13;           // the arena's four walls
// An accepted hit opens a window of 0.1 s; at 60 steps a second the next one lands 7 steps later.
constexpr int kStepsPerWindow = 7;

// A world with a floor tagged "Ground" along the arena (its top at y = 0), where fighters from the
// real template spawn.
class Hazards : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        MakeFloor();
    }
    // An empty world again, with its floor unless asked otherwise.
    void Fresh(bool floor = true) {
        Runtime::Get().Reset();
        if (floor) MakeFloor();
    }
    void MakeFloor() { test::MakeFloor(); }
    CharacterInformation* Spawn(Vector3 at, int slot) { return test::SpawnFighter(at, slot); }
    // A fighter standing on the floor, past its spawn grace.
    CharacterInformation* Standing(Vector3 at, int slot) {
        CharacterInformation* s = Spawn(at, slot);
        Frames(kStepsPerSecond);
        return s;
    }
    template <class T>
    T* Make(const char* prefab, Vector3 at, Quaternion rotation = Quaternion::identity()) {
        GameObject* tpl = LoadPrefab(prefab);
        EXPECT_NE(tpl, nullptr) << prefab;
        return Instantiate(tpl->GetComponent<T>(), at, rotation);
    }
    // A saw that stays where it is put: its travel is switched off before it first moves.
    Saw* StillSaw(Vector3 at) {
        Saw* saw = Make<Saw>("Saw", at);
        saw->GetComponent<TweenPosition>()->SetEnabled(false);
        return saw;
    }
    float SawRadius(const Saw* saw) const {
        return saw->GetComponent<SphereCollider>()->radius * saw->transform()->lossyScale().y;
    }
    // A plain body (no body part) held to the arena's plane; it turns in the plane when `turns`.
    static GameObject* Box(Vector3 at, float size, bool turns = true) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(at);
        auto* body = go->AddComponent<Rigidbody>();
        body->constraints.freezePositionX = true;
        body->constraints.freezeRotationX = !turns;
        body->constraints.freezeRotationY = true;
        body->constraints.freezeRotationZ = true;
        go->AddComponent<BoxCollider>()->size = {size, size, size};
        return go;
    }
    // A shot with nobody's name on it, flying from `at` along `dir`.
    static Bullet* Shot(Vector3 at, Vector3 dir) {
        GameObject* tpl = LoadPrefab("Bullet");
        auto* b = Instantiate(tpl->GetComponent<Bullet>(), at, Quaternion::LookRotation(dir, Vector3::up()));
        b->SetBullet(0, nullptr);
        return b;
    }
    // Every hit a fighter accepts: its amount and the frame it came in.
    struct Hits {
        std::vector<float> amounts;
        std::vector<long> frames;
        int count() const { return static_cast<int>(amounts.size()); }
    };
    static void Listen(CharacterInformation* s, Hits& h) {
        s->characterHealth->OnStickmanTakeDamage.Add([&h](CharacterInformation* attacker, float d) {
            EXPECT_EQ(attacker, nullptr) << "hazards hit in nobody's name";
            h.amounts.push_back(d);
            h.frames.push_back(Time::frameCount());
        });
    }
};

TEST_F(Hazards, ASawWithoutASpinSideTakesOneAtRandomAndASetSideStays) {
    ASSERT_EQ(LoadPrefab("Saw")->GetComponent<Saw>()->rotateSide, 0);
    constexpr int kSaws = 200;
    int plus = 0;
    float shortest = 10, longest = 0;
    Saw* kept = nullptr;
    for (int i = 0; i < kSaws; ++i) {
        Saw* s = Make<Saw>("Saw", {0, 20, 3.0f * static_cast<float>(i)});
        ASSERT_TRUE(s->rotateSide == 1 || s->rotateSide == -1) << s->rotateSide;
        plus += s->rotateSide == 1;
        auto* trip = s->GetComponent<TweenPosition>();
        EXPECT_EQ(trip->style, UITweenStyle::PingPong);
        shortest = std::min(shortest, trip->duration);
        longest = std::max(longest, trip->duration);
        if (kept) Destroy(s->gameObject());
        else kept = s;
    }
    // Half of 200 give or take 4.2 standard deviations.
    EXPECT_GT(plus, 70);
    EXPECT_LT(plus, 130);
    EXPECT_GE(shortest, kSawTripShortest);
    EXPECT_LE(longest, kSawTripLongest);
    EXPECT_GT(longest - shortest, 0.5f) << "each saw draws its own trip time";
    for (int side : {1, -1}) {
        kept->rotateSide = side;
        EXPECT_EQ(Instantiate(kept)->rotateSide, side) << "a saw made with a side keeps it";
    }
}

// A box laid on top of the blade balances there unless the blade carries it off. One that cannot
// turn (and slips freely) must slide the way the blade's rim moves on screen; one that can turn must
// be set turning the blade's way. Both whichever way the blade spins.
TEST_F(Hazards, ASawTurnsItsWayAndShovesWhatLiesOnItAlongItsMovingRim) {
    for (int side : {1, -1}) {
        Fresh();
        Saw* saw = StillSaw({0, 1.5f, 0});
        Saw* second = StillSaw({0, 1.5f, 10});
        for (Saw* s : {saw, second}) {
            s->rotateSide = side;
            s->rotateSpeed = 90;
        }
        Transform* blade = saw->rotator.get();
        ASSERT_NE(blade, nullptr);
        const float r = SawRadius(saw);
        const Vector3 rimTop = blade->InverseTransformPoint(saw->transform()->position() + Vector3::up() * r);
        const Quaternion local0 = blade->localRotation(), world0 = blade->rotation();
        const Vector3 top0 = blade->TransformPoint(rimTop);
        GameObject* sliding = Box({0, 1.5f + r + 0.15f, 0}, 0.3f, false);
        GameObject* turning = Box({0, 1.5f + r + 0.15f, 10}, 0.3f, true);
        sliding->GetComponent<BoxCollider>()->friction = 0;  // held by friction, the shove could not show
        const float z0 = sliding->transform()->position().z;
        Frames(1);
        const Vector3 rimMoves = blade->TransformPoint(rimTop) - top0;
        ASSERT_GT(std::fabs(rimMoves.z), 1e-3f);
        EXPECT_NEAR(rimMoves.x, 0, 1e-4f) << "the blade turns in the arena's plane";
        float degrees = 0;
        Vector3 axis;
        (blade->rotation() * Quaternion::Inverse(world0)).ToAngleAxis(degrees, axis);
        const float bladeTurnsAboutX = degrees * axis.x;
        Frames(4);
        const float boxTurnsAboutX = turning->GetComponent<Rigidbody>()->angularVelocity().x;
        EXPECT_GT(std::fabs(boxTurnsAboutX), 0.5f) << "side " << side << ": the box was not set turning";
        EXPECT_EQ(boxTurnsAboutX > 0, bladeTurnsAboutX > 0) << "side " << side << ": set turning against the blade";
        Frames(kStepsPerSecond / 2 - 5);
        (Quaternion::Inverse(local0) * blade->localRotation()).ToAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees * Mathf::Sign(axis.z), 45.0f * static_cast<float>(side), 0.5f)
            << "90 degrees a second about the blade's own z, for half a second";
        Frames(kStepsPerSecond / 2);
        const float dz = sliding->transform()->position().z - z0;
        EXPECT_GT(std::fabs(dz), 0.2f) << "side " << side << ": the box stayed on the blade";
        EXPECT_EQ(dz > 0, rimMoves.z > 0) << "side " << side << ": shoved against the rim's motion";
    }
}

// A blade wide enough to stand on (radius 3), with no shove, rises under a standing fighter's
// feet: the touch hurts at once and the lasting touch hurts again every hit window.
TEST_F(Hazards, ASawHurtsOnTheTouchAndOnEveryStepWhileTheTouchLasts) {
    // Kerbs either side keep the frictionless feet from sliding off the blade's crown.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* kerb = GameObject::Create("Kerb");
        kerb->transform()->SetPosition({0, 0.15f, side * 0.55f});
        kerb->AddComponent<BoxCollider>()->size = {1, 0.3f, 0.3f};
    }
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    s->characterHealth->Respawn(1000);  // enough for every hit of the watch
    Frames(kStepsPerSecond);
    Saw* saw = StillSaw({0, -10, 0});
    saw->torqueHit = 0;
    saw->transform()->SetLocalScale({5, 5, 5});
    const float r = SawRadius(saw);
    ASSERT_NEAR(r, 3, 1e-3f);
    saw->transform()->SetPosition({0, -r - 0.05f, 0});  // just under the floor's top: no touch yet
    Hits h;
    Listen(s, h);
    Frames(10);
    ASSERT_EQ(h.count(), 0);
    const long lifted = Time::frameCount();
    saw->transform()->SetPosition({0, -r + 0.04f, 0});
    constexpr int kWatched = 90;
    Frames(kWatched);
    ASSERT_GE(h.count(), 1);
    EXPECT_LE(h.frames.front() - lifted, 2) << "the touch hurts at once";
    // The lift makes the feet skip once; then, standing, they are hurt as soon as each hit window
    // has passed, which a hurt only on touching could not do.
    int windowAfterWindow = 0;
    for (std::size_t i = 1; i < h.frames.size(); ++i) {
        long gap = h.frames[i] - h.frames[i - 1];
        windowAfterWindow += gap >= kStepsPerWindow - 1 && gap <= kStepsPerWindow;
    }
    EXPECT_GE(windowAfterWindow, 8) << "a lasting touch keeps hurting";
    for (float d : h.amounts) EXPECT_FLOAT_EQ(d, kSawHit);
    EXPECT_FLOAT_EQ(s->characterHealth->currentHealth, 1000 - kSawHit * static_cast<float>(h.count()));
}

TEST_F(Hazards, ASawsHitSoundPlaysWhenATouchStartsNotWhileItLastsAndNotWithSoundOff) {
    const float clip = Audio::ClipLength("saw_hit");
    ASSERT_GT(clip, 0);
    const int clipSteps = static_cast<int>(std::ceil(clip * kStepsPerSecond));
    for (bool sound : {true, false}) {
        Fresh(false);
        PersistenData::SetSound(sound);
        Saw* saw = StillSaw({0, -10, 0});
        saw->torqueHit = 0;
        saw->transform()->SetLocalScale({5, 5, 5});
        const float r = SawRadius(saw);
        saw->transform()->SetPosition({0, -r, 0});
        const float top = 0;
        AudioSource* audio = saw->sawAudio.get();
        ASSERT_NE(audio, nullptr);
        EXPECT_FLOAT_EQ(audio->volume, kSawVolume);
        Box({0, top + 0.15f, 0}, 0.3f);
        Frames(2);
        EXPECT_EQ(audio->isPlaying(), sound) << "a touch starts";
        Frames(clipSteps);
        for (int i = 0; i < kStepsPerSecond; ++i) {
            Frames(1);
            ASSERT_FALSE(audio->isPlaying()) << "the box still lies on the blade, " << i << " steps after the sound";
        }
        constexpr float kBeside = 0.5f;  // clear of the first box, where the blade's rim lies lower
        Box({0, std::sqrt(r * r - kBeside * kBeside) - r + 0.15f, kBeside}, 0.3f);
        Frames(2);
        EXPECT_EQ(audio->isPlaying(), sound) << "another touch starts";
    }
}

// Where the beams end: on what they hit, else 50 units from a turret (whatever its reach) or at the
// reach along a plain laser's start point's right axis. The floor's top is at y = 0.
TEST_F(Hazards, LaserBeamsEndOnWhatTheyHitOrAtTheirClearLength) {
    struct Case {
        const char* what;
        bool turret;
        float reach;
        Vector3 end;
    };
    // The turret hangs at y = 5 with its lens 0.28 below; the laser's start point sits at (0, 2, 2.8)
    // and looks toward -z, where a wall's face stands at z = -1.5.
    const Case cases[] = {
        {"turret over the floor", true, 10, {0, 0, 0}},
        {"turret whose reach stops short of the floor", true, 3, {0, -45, 0}},
        {"laser at the wall", false, 12, {0, 2, -1.5f}},
        {"laser whose reach stops short of the wall", false, 3, {0, 2, -0.2f}},
    };
    for (const Case& c : cases) {
        Fresh();
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition({0, 2, -2});
        wall->AddComponent<BoxCollider>()->size = {1, 4, 1};
        LaserBase* beam = c.turret ? static_cast<LaserBase*>(Make<LaserTurret>("LaserTurret", {0, 5, 0}))
                                   : static_cast<LaserBase*>(Make<Laser>("Laser", {0, 2, 3}));
        beam->maxLaserDistance = c.reach;
        Frames(2);
        const Vector3 start = beam->startRaycastPoint->position();
        const Vector3 end = beam->endLaser->position();
        EXPECT_NEAR(Vector3::Distance(end, c.end), 0, 2e-3f) << c.what << ": ends at " << end.y << ", " << end.z;
        ASSERT_EQ(beam->laserbeam->positionCount(), 2) << c.what;
        EXPECT_NEAR(Vector3::Distance(beam->laserbeam->WorldPoint(0), start), 0, 1e-4f) << c.what;
        EXPECT_NEAR(Vector3::Distance(beam->laserbeam->WorldPoint(1), end), 0, 1e-4f) << c.what;
        for (LaserGlow* glow : beam->GetComponentsInChildren<LaserGlow>()) {
            auto* line = glow->GetComponent<LineRenderer>();
            ASSERT_EQ(line->positionCount(), 2) << c.what;
            EXPECT_NEAR(Vector3::Distance(line->WorldPoint(1), end), 0, 1e-4f) << c.what << ": the glow follows the beam";
        }
    }
}

// The beam rests on a standing fighter's torso: 3 a frame, which the hit window turns into 3 a
// window, and never a push (a push would also show the take-damage effect).
TEST_F(Hazards, ALaserTurretHurtsThreeAWindowAndNeverPushes) {
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    ParticleSystem* pushed = s->particles()->takeDamageEffect.get();
    ASSERT_NE(pushed, nullptr);
    const long effects = pushed->emittedCount();
    Hits h;
    Listen(s, h);
    const float torso = s->transform()->Find("UpperBody/Torso")->position().y;
    // Turned so that its lens, and the beam, point toward -z at the torso's height.
    Make<LaserTurret>("LaserTurret", {0, torso, 3}, Quaternion::Euler(90, 0, 0));
    Frames(kStepsPerSecond);
    const int windows = kStepsPerSecond / kStepsPerWindow;
    EXPECT_GE(h.count(), windows);
    EXPECT_LE(h.count(), windows + 1);
    for (float d : h.amounts) EXPECT_FLOAT_EQ(d, kTurretHit);
    EXPECT_FLOAT_EQ(s->characterHealth->currentHealth, 100 - kTurretHit * static_cast<float>(h.count()));
    EXPECT_EQ(pushed->emittedCount(), effects) << "the beam pushed a body part";
}

// A platform held 3 units over the floor, touched one way or another; the fall is measured as the
// first step the platform is lower than it was held.
TEST_F(Hazards, AnUnstablePlatformFallsOnceAndEightTenthsOfASecondAfterItsFirstTouch) {
    enum class By { Fighter, Shot, EarlierShot, FighterThenShot, PlainBody };
    struct Case {
        const char* what;
        By by;
        bool falls;
    };
    const Case cases[] = {
        {"a fighter lands on it", By::Fighter, true},
        {"a shot hits it", By::Shot, true},
        // A shot removes itself on the contact; whichever side hears of it first, the platform wakes.
        {"a shot made before the platform hits it", By::EarlierShot, true},
        {"a fighter lands on it and a shot hits it half a second later", By::FighterThenShot, true},
        {"a plain box lands on it", By::PlainBody, false},
    };
    constexpr float kHeld = 3;
    constexpr int kDelaySteps = static_cast<int>(kGiveWaySeconds * kStepsPerSecond);
    for (const Case& c : cases) {
        Fresh();
        if (c.by == By::EarlierShot) Shot({0, 1, 0}, Vector3::up());
        auto* p = Make<UnstablePlatf>("UnstablePlatform", {0, kHeld, 0});
        auto* body = p->GetComponent<Rigidbody>();
        const float top = kHeld + p->GetComponent<BoxCollider>()->size.y / 2;
        if (c.by != By::EarlierShot) {
            Frames(5);
            ASSERT_TRUE(body->isKinematic) << c.what;
            ASSERT_FALSE(p->tryingToDrop) << c.what;
        }
        switch (c.by) {
            case By::Fighter:
            case By::FighterThenShot: Spawn({0, top + 0.02f, 0}, 0); break;
            case By::Shot: Shot({0, 1, 0}, Vector3::up()); break;
            case By::PlainBody: Box({0, top + 0.2f, 0}, 0.3f); break;
            case By::EarlierShot: break;
        }
        long touched = -1, fell = -1;
        for (int i = 0; i < 2 * kStepsPerSecond && fell < 0; ++i) {
            Frames(1);
            if (touched < 0 && p->tryingToDrop) touched = Time::frameCount();
            if (c.by == By::FighterThenShot && touched >= 0 && Time::frameCount() == touched + kStepsPerSecond / 2)
                Shot({0, 1, 0}, Vector3::up());
            if (p->transform()->position().y < kHeld - 1e-3f) fell = Time::frameCount();
        }
        if (!c.falls) {
            EXPECT_LT(touched, 0) << c.what;
            EXPECT_LT(fell, 0) << c.what;
            EXPECT_TRUE(body->isKinematic) << c.what;
            continue;
        }
        ASSERT_GE(touched, 0) << c.what << ": never gave way";
        ASSERT_GE(fell, 0) << c.what << ": never fell";
        EXPECT_GE(fell - touched, kDelaySteps) << c.what;
        EXPECT_LE(fell - touched, kDelaySteps + 2) << c.what;
        Frames(kStepsPerSecond / 2);
        EXPECT_LT(p->transform()->position().y, kHeld - 0.5f) << c.what << ": it falls on";
    }
}

TEST_F(Hazards, EnablingAPlatformAgainHoldsItWhereItIs) {
    // Once while it waits to fall: switching it off stops the wait, so it never falls.
    auto* waiting = Make<UnstablePlatf>("UnstablePlatform", {0, 3, 0});
    Shot({0, 1, 0}, Vector3::up());
    Frames(10);
    ASSERT_TRUE(waiting->tryingToDrop);
    waiting->gameObject()->SetActive(false);
    waiting->gameObject()->SetActive(true);
    EXPECT_FALSE(waiting->tryingToDrop);
    Frames(kStepsPerSecond);
    EXPECT_NEAR(waiting->transform()->position().y, 3, 1e-3f);
    // Once after it fell: it stays where it was caught, and gives way again when touched.
    auto* fallen = Make<UnstablePlatf>("UnstablePlatform", {0, 3, 6});
    Shot({0, 1, 6}, Vector3::up());
    Frames(kStepsPerSecond + 20);
    const float caught = fallen->transform()->position().y;
    ASSERT_LT(caught, 2.5f);
    fallen->gameObject()->SetActive(false);
    fallen->gameObject()->SetActive(true);
    Frames(kStepsPerSecond / 2);
    EXPECT_TRUE(fallen->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_NEAR(fallen->transform()->position().y, caught, 1e-3f);
    Shot({0, caught, 9}, Vector3::back());
    Frames(5);
    EXPECT_TRUE(fallen->tryingToDrop);
}

// A plate appears under a standing fighter's feet: the touch takes the plate's damage; the lasting
// touch asks damage × 2 × 1/60 a step, which counts only from one point up (damage 30 at this step).
TEST_F(Hazards, AHurtingSurfaceHurtsOnTouchAndWhileTouchedOnlyAboveTheOnePointMinimum) {
    struct Case {
        float damage;
        bool lastingHurts;
    };
    for (Case c : {Case{10, false}, Case{29, false}, Case{31, true}}) {
        Fresh();
        CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
        Hits h;
        Listen(s, h);
        GameObject* plate = GameObject::Create("Plate");
        plate->tag = "Ground";
        plate->AddComponent<BoxCollider>()->size = {1, 0.1f, 2};  // its top 0.05 over the floor's
        plate->AddComponent<TouchMeAndTakeDamage>()->damage = c.damage;
        constexpr int kWatched = 90;
        Frames(kWatched);
        ASSERT_GE(h.count(), 1) << c.damage;
        EXPECT_FLOAT_EQ(h.amounts.front(), c.damage) << "the touch";
        // A foot that skips and lands again touches again, for the whole damage; only a lasting
        // touch asks for the small amount.
        const float perStep = c.damage * kLastingShare / kStepsPerSecond;
        int touches = 0, lasting = 0;
        for (float d : h.amounts) {
            touches += d == c.damage;
            lasting += std::fabs(d - perStep) < 1e-4f;
        }
        EXPECT_EQ(touches + lasting, h.count()) << c.damage;
        if (c.lastingHurts) EXPECT_GE(lasting, kWatched / kStepsPerWindow - 2) << c.damage;
        else EXPECT_EQ(lasting, 0) << c.damage << ": " << perStep << " a step is below the minimum";
    }
}

// The edges of a view centred on (0, 3, 2), found by casting rays at the edge layer only. The
// edges may be made before the camera (a scene lists them first): they wait for it.
TEST_F(Hazards, TheEdgesFrameTheViewForWideAndSquarerScreens) {
    struct View {
        int w, h;
        bool edgesFirst;
    };
    constexpr float kHalfHeight = 5;  // the camera's orthographic size
    constexpr float kDepth = 4;       // the walls' thickness (the component's default)
    const Vector3 centre{0, 3, 2};
    for (View v : {View{1280, 720, false}, View{1024, 768, true}}) {
        Fresh(false);
        test::StartDrawing(v.w, v.h);
        struct Stop {
            ~Stop() { test::StopDrawing(); }
        } stop;
        auto makeCamera = [&] {
            GameObject* cam = GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->transform()->SetPositionAndRotation(centre + Vector3{-10, 0, 0}, Quaternion::Euler(0, 90, 0));
            cam->AddComponent<Camera>()->orthographicSize = kHalfHeight;
        };
        if (!v.edgesFirst) makeCamera();
        GameObject* edges = GameObject::Create("Edges");
        edges->transform()->SetPosition(centre);
        auto* edge = edges->AddComponent<CreateEdge>();
        if (v.edgesFirst) makeCamera();
        Frames(1);
        const float sx = kHalfHeight * static_cast<float>(v.w) / static_cast<float>(v.h), sy = kHalfHeight;
        const std::string view = std::to_string(v.w) + "x" + std::to_string(v.h);
        EXPECT_NEAR(edge->screenSize.x, sx, 1e-3f) << view;
        EXPECT_NEAR(edge->screenSize.y, sy, 1e-3f) << view;
        const int mask = 1 << kEdgeLayer;
        struct Look {
            Vector3 from, dir;
            const char* wall;
            float distance;
        };
        // +z is the screen's left.
        const Look looks[] = {
            {centre, Vector3::back(), "Right", sx},
            {centre, Vector3::forward(), "Left", sx},
            {centre, Vector3::up(), "Top", 1.25f * sy},
            {centre, Vector3::down(), "Bottom", 1.25f * sy},
            {centre + Vector3{0, 1.25f * sy + kDepth + 1, 0}, Vector3::down(), "Top", 1},  // its thickness
            {centre + Vector3{0, 0, -sx - kDepth - 1}, Vector3::forward(), "Right", 1},
            {centre + Vector3{45, 0, 0}, Vector3::down(), "Bottom", 1.25f * sy},  // far off the plane
            {centre + Vector3{0, 1.45f * sy, 0}, Vector3::forward(), "Left", sx},  // beside the top wall
        };
        for (const Look& l : looks) {
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(l.from, l.dir, hit, 100, mask)) << view << ": no wall toward " << l.wall;
            EXPECT_EQ(hit.collider->gameObject()->name, l.wall) << view;
            EXPECT_NEAR(hit.distance, l.distance, 2e-3f) << view << ": " << l.wall;
        }
        ASSERT_EQ(edges->transform()->childCount(), 4);
        for (Transform* wall : edges->transform()->children()) {
            EXPECT_EQ(wall->gameObject()->layer(), kEdgeLayer) << wall->gameObject()->name;
            EXPECT_EQ(wall->gameObject()->CompareTag("KillOnTouch"), wall->gameObject()->name == "Bottom") << wall->gameObject()->name;
        }
        EXPECT_EQ(edge->bottomCollider->gameObject()->name, "Bottom");
        EXPECT_EQ(edge->leftCollider->gameObject()->name, "Left");
    }
    // Without any camera there is no view to frame: a warning, and no walls.
    Fresh(false);
    GameObject* lone = GameObject::Create("Edges");
    lone->AddComponent<CreateEdge>();
    Frames(1);
    EXPECT_TRUE(log->Warned("no main camera"));
    EXPECT_EQ(lone->transform()->childCount(), 0);
}

// The default 1280 x 720 view centred on (0, 3, 0): the bottom wall's face lies at y = -3.25.
TEST_F(Hazards, TheBottomEdgeKillsAFallingFighterRemovesAGrenadeAndLetsAFallenPlatformThrough) {
    Fresh(false);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPositionAndRotation({-10, 3, 0}, Quaternion::Euler(0, 90, 0));
    cam->AddComponent<Camera>()->orthographicSize = 5;
    GameObject* edges = GameObject::Create("Edges");
    edges->transform()->SetPosition({0, 3, 0});
    edges->AddComponent<CreateEdge>();
    GameObject* ledge = GameObject::Create("Ledge");
    ledge->tag = "Ground";
    ledge->transform()->SetPosition({0, -0.5f, 0});
    ledge->AddComponent<BoxCollider>()->size = {1, 1, 3};
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    ASSERT_TRUE(s->isAlive);
    Destroy(ledge);
    auto* platform = Make<UnstablePlatf>("UnstablePlatform", {0, 1, 5});
    Shot({0, -1, 5}, Vector3::up());
    GameObject* tpl = LoadPrefab("Grenade");
    Ref<Grenade> grenade = Instantiate(tpl->GetComponent<Grenade>(), {0, -2, -5}, Quaternion::LookRotation(Vector3{0, -1, -1}.normalized()));
    grenade->SetBullet(10, nullptr);
    grenade->body()->useGravity = true;
    Frames(3 * kStepsPerSecond);
    EXPECT_FALSE(s->isAlive) << "the fighter fell onto the bottom edge";
    EXPECT_LE(s->characterHealth->currentHealth, 0);
    EXPECT_FALSE(grenade) << "the grenade is gone";
    EXPECT_LT(platform->transform()->position().y, -3.25f - 4 - 1) << "the fallen platform went on through the edge";
}

// The lab scene holds every hazard with a fighter in it.
TEST_F(Hazards, TheHazardLabRunsWithEveryHazardAtWork) {
    test::GameRun run = test::RunGame({"--scene", "HazardLab", "--seconds", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.report.is_discarded()) << run.output;
    const auto& probes = run.report["probes"];
    EXPECT_LT(probes["health_0"].get<double>(), 100) << "the saw reached its fighter";
    EXPECT_LT(probes["health_1"].get<double>(), 100) << "the turret's beam reached its fighter";
    EXPECT_LE(probes["health_2"].get<double>(), 0) << "the platform's fighter fell out";
    // Each landing of a foot is a touch for the whole damage (the hot surface's template sets 5); a
    // foot at rest on it never hurts (its lasting amount is below the one-point minimum).
    const double plate = probes["health_3"].get<double>();
    EXPECT_LT(plate, 100) << "the plate hurts the fighter that lands on it";
    EXPECT_GE(plate, 50) << "only when a foot lands";
    EXPECT_DOUBLE_EQ(std::fmod(plate, 5), 0) << "whole touches only";
    EXPECT_DOUBLE_EQ(probes["platforms_fallen"].get<double>(), 1);
}

}  // namespace
}  // namespace rb
