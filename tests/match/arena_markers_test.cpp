// What the fight shows besides the fighters, in the real "Gameplay" scene: a glow under a weapon
// lying free and an arrow once the player's fighter can walk onto it, a marker at the edge of the
// view for a fighter thrown out of it, and the shield of a fighter that cannot be hurt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "match/arena_markers.h"
#include "match/game.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "support/support.h"
#include "weapons/weapon.h"

namespace rb::test {
namespace {

class Markers : public DrawnGameplay {
protected:
    void SetUp() override {
        DrawnGameplay::SetUp();
        ASSERT_TRUE(StartIdleFight(game));
        markers = FindObjectOfType<ArenaMarkers>();
        ASSERT_NE(markers, nullptr);
    }
    static void Keep(const std::string& name) { KeepFrame(name); }
    static int Shown(const std::vector<Ref<SpriteRenderer>>& pool) {
        int n = 0;
        for (const auto& s : pool)
            if (s && s->gameObject()->activeInHierarchy()) ++n;
        return n;
    }
    static const SpriteRenderer* First(const std::vector<Ref<SpriteRenderer>>& pool) {
        for (const auto& s : pool)
            if (s && s->gameObject()->activeInHierarchy()) return s.get();
        return nullptr;
    }
    CharacterInformation* Player() const { return game->players[0].get(); }

    ArenaMarkers* markers = nullptr;
};

TEST_F(Markers, AWeaponLyingFreeGlowsAndSaysWhenItIsWithinReach) {
    auto lyingFree = [&] {
        int n = 0;
        for (const auto& w : game->weaponCreated)
            if (w && !w->owner) ++n;
        return n;
    };
    Vector3 hip = Player()->mainRig->transform()->position();
    // One far from the player, and one at its feet.
    Weapon* far = game->SpawnWeapon(0, nullptr, {0, 9, hip.z > 0 ? -6.0f : 6.0f}, false, 0);
    ASSERT_NE(far, nullptr);
    Frames(3);
    EXPECT_GE(lyingFree(), 1);
    EXPECT_EQ(Shown(markers->glows), lyingFree()) << "one glow for each weapon lying free";
    EXPECT_EQ(Shown(markers->arrows), 0) << "nothing within the player's reach yet";
    const SpriteRenderer* glow = First(markers->glows);
    ASSERT_NE(glow, nullptr);
    EXPECT_GT(glow->color.a, 0.4f);
    Weapon* near = game->SpawnWeapon(1, nullptr, hip + Vector3{0, 0.3f, 0.6f}, false, 0);
    ASSERT_NE(near, nullptr);
    Frames(1);
    Keep("markers_weapons");
    if (!near->owner) EXPECT_EQ(Shown(markers->arrows), 1) << "the weapon at the player's feet says so";
    // Picked up, a weapon glows no more.
    Frames(120);
    EXPECT_EQ(Shown(markers->glows), lyingFree());
}

TEST_F(Markers, AFighterOutOfViewHasAMarkerAtTheEdgeInItsColour) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    CharacterInformation* thrown = game->players[2].get();
    EXPECT_EQ(Shown(markers->edgeMarks), 0) << "everyone in view";
    // Thrown high over the top edge, left of the middle.
    Vector3 top = cam->transform()->position() + Vector3{0, cam->orthographicSize + 4, 2};
    thrown->Freeze(true);
    thrown->transform()->SetPosition(top);
    for (const Ref<Rigidbody>& b : thrown->rigidbodies)
        if (b) b->transform()->SetPosition(top + (b->transform()->position() - thrown->mainRig->transform()->position()));
    Frames(2);
    ASSERT_TRUE(ArenaMarkers::OutOfView(*cam, *thrown));
    Keep("markers_edge");
    ASSERT_EQ(Shown(markers->edgeMarks), 1);
    const SpriteRenderer* mark = First(markers->edgeMarks);
    Vector3 s = cam->WorldToScreenPoint(mark->transform()->position());
    EXPECT_GT(s.y, Screen::height() * 0.6f) << "at the top";
    EXPECT_LT(s.y, Screen::height());
    EXPECT_GT(s.x, 0);
    EXPECT_LT(s.x, Screen::width());
    EXPECT_EQ(mark->color, game->playerColors[2]);
    // Its arrow points up, toward the fighter: the picture's up axis leans neither way much.
    Vector3 up = mark->transform()->up();
    EXPECT_GT(up.y, 0.9f);

    thrown->isAlive = false;
    Frames(1);
    EXPECT_EQ(Shown(markers->edgeMarks), 0) << "a fallen fighter is no longer marked";
}

TEST_F(Markers, AFighterThatCannotBeHurtWearsAShieldWhileItLasts) {
    EXPECT_EQ(Shown(markers->shields), 0);
    Player()->Immortal(1);
    Frames(2);
    Keep("markers_shield");
    ASSERT_EQ(Shown(markers->shields), 1);
    const SpriteRenderer* shield = First(markers->shields);
    Vector3 d = shield->transform()->position() - Player()->mainRig->transform()->position();
    EXPECT_LT(std::hypot(d.y, d.z), 0.5f) << "around the fighter";
    EXPECT_GT(shield->size.x, 2.0f) << "wide enough to hold the whole figure";
    Frames(70);
    EXPECT_EQ(Shown(markers->shields), 0) << "gone when the immortality ends";
}

}  // namespace
}  // namespace rb::test
