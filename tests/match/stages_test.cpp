// The quick-play stages as a match plays them, on the real "Gameplay" scene: every stage is walled
// in within the view at 16:9 and 4:3, every surface is within a jump of one a fighter can already
// reach, nothing hangs low enough to trap a fighter under it, and four fighters put on the spawn
// points land and stand there, unhurt by the stage's hazards and out of the way of the weapon
// drops. Over all stages: four groups or more, each with its own background, and every kind of
// hazard on two stages or more.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "match/game.h"
#include "match/map.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "weapons/laser_turret.h"
#include "weapons/saw.h"
#include "weapons/touch_me_and_take_damage.h"
#include "weapons/unstable_platf.h"

namespace rb::test {
namespace {

constexpr int kFps = 60;
// A ground jump lifts the feet 3.0 (StickmanLab's jump_height); a climb keeps 0.4 of it in hand and
// starts within 1.5 of the edge it goes up to. A hop across, or a drop, spans up to 3.0; no higher
// than 0.5 counts as a hop.
constexpr float kClimb = 2.6f, kClimbReach = 1.5f, kHopReach = 3.0f, kHop = 0.5f;
// A fighter is 2.0 tall: a platform hanging over a walkable surface leaves 2.3, so that nobody is
// caught under it.
constexpr float kHeadRoom = 2.3f;
constexpr float kFooting = 0.6f;  // the narrowest surface a fighter stands on
// The HUD covers the top 1.6 of the view: a fighter standing on the highest surface stays below it.
constexpr float kHudBand = 1.6f, kFighterHeight = 2.0f;
// A fighter standing still: its hip this high over the ground it was put on, this near its point.
constexpr float kHipLow = 0.7f, kHipHigh = 1.5f, kStandDrift = 1.0f;
constexpr float kSpawnDrop = 1.5f;  // a spawn point's ground is at most this far under it
constexpr float kEps = 1e-3f;

struct Piece {
    std::string name;
    float z0, z1, y0, y1;
    bool ground, givesWay;
};

struct Footing {
    const Piece* on;
    float z0, z1;
};

// [z0, z1] without the spans given, in pieces no narrower than `narrowest`.
std::vector<std::pair<float, float>> Without(float z0, float z1, const std::vector<std::pair<float, float>>& cuts,
                                             float narrowest) {
    std::vector<std::pair<float, float>> parts{{z0, z1}};
    for (auto [c0, c1] : cuts) {
        std::vector<std::pair<float, float>> next;
        for (auto [a, b] : parts) {
            if (c1 <= a || c0 >= b) {
                next.emplace_back(a, b);
                continue;
            }
            if (a < c0) next.emplace_back(a, c0);
            if (c1 < b) next.emplace_back(c1, b);
        }
        parts = next;
    }
    std::erase_if(parts, [&](auto p) { return p.second - p.first < narrowest - kEps; });
    return parts;
}

float Gap(float a0, float a1, float b0, float b1) { return std::max(0.0f, std::max(a0, b0) - std::min(a1, b1)); }

class Stages : public StoreTest {
protected:
    void OpenGameplay() {
        game = test::OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        camera = Camera::main();
        ASSERT_NE(camera, nullptr);
    }
    // A match on this stage alone; the opponents stand still.
    void PlayOn(const Map& stage) {
        game->LoadMenu(false);
        game->gameSession->levelByGroup = {LevelData(stage.backgroundID, stage.id)};
        game->gameSession->playingGroup = {stage.backgroundID};
        game->AllowComputer = false;
        game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFps))); }

    std::vector<Piece> Pieces(const Map& stage) const {
        std::vector<Piece> out;
        for (BoxCollider* box : stage.GetComponentsInChildren<BoxCollider>()) {
            Transform* t = box->transform();
            Vector3 c = t->TransformPoint(box->center), s = t->lossyScale();
            float hz = std::fabs(box->size.z * s.z) / 2, hy = std::fabs(box->size.y * s.y) / 2;
            GameObject* go = box->gameObject();
            out.push_back({go->name, c.z - hz, c.z + hz, c.y - hy, c.y + hy, go->CompareTag("Ground"),
                           go->GetComponent<UnstablePlatf>() != nullptr});
        }
        return out;
    }

    Game* game = nullptr;
    Camera* camera = nullptr;
};

TEST_F(Stages, EveryStageIsWalledInReachableAndPutsItsFightersOnSafeGround) {
    OpenGameplay();
    const float size = camera->orthographicSize, viewY = camera->transform()->position().y;
    const float viewTop = viewY + size, viewBottom = viewY - size, narrowHalf = size * 4 / 3;
    const float highest = viewTop - kHudBand - kFighterHeight;
    const int fighterLayers = 0xF << Game::kFirstFighterLayer;

    std::map<std::string, std::set<int>> hazards;  // kind → stages carrying it
    std::set<int> groups;                           // backgroundIDs
    std::set<int> ids;
    ASSERT_GE(game->mapTemplates.size(), 12u);
    for (const Ref<Map>& tpl : game->mapTemplates) {
        ASSERT_TRUE(tpl);
        const int id = tpl->id;
        SCOPED_TRACE("stage " + std::to_string(id) + " (" + tpl->gameObject()->name + ")");
        EXPECT_TRUE(ids.insert(id).second) << "two stages share an id";
        groups.insert(tpl->backgroundID);
        if (tpl->GetComponentInChildren<Saw>()) hazards["saw"].insert(id);
        if (tpl->GetComponentInChildren<LaserTurret>()) hazards["laser turret"].insert(id);
        if (tpl->GetComponentInChildren<UnstablePlatf>()) hazards["falling platform"].insert(id);
        if (tpl->GetComponentInChildren<TouchMeAndTakeDamage>()) hazards["damage surface"].insert(id);

        PlayOn(*tpl);
        Map* stage = game->playingMap.get();
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->id, id);
        ASSERT_GE(stage->spawnPosition.size(), 4u);
        const std::vector<Piece> pieces = Pieces(*stage);

        // Walled in: the walls rise above the view, their inner faces inside even a 4:3 view, and
        // everything but the floor (which runs on below the view) lies between them.
        float left = 1e9f, right = -1e9f;
        for (const Piece& p : pieces)
            if (p.ground && p.y1 > viewTop && p.y0 < 0) {
                if (p.z0 > 0) left = std::min(left, p.z0);
                if (p.z1 < 0) right = std::max(right, p.z1);
            }
        ASSERT_LE(left, narrowHalf) << "no wall on the left inside a 4:3 view";
        ASSERT_GE(right, -narrowHalf) << "no wall on the right inside a 4:3 view";
        for (const Piece& p : pieces) {
            if (p.y1 > viewTop || p.y0 < viewBottom) continue;  // walls and floor
            EXPECT_GE(p.z0, right - kEps) << p.name << " reaches past the walls";
            EXPECT_LE(p.z1, left + kEps) << p.name << " reaches past the walls";
            if (p.ground) {
                EXPECT_LE(p.y1, highest + kEps) << p.name << " is under the HUD";
            }
        }

        // Footing: the open parts of every walkable top between the walls, with room to stand. A
        // piece hanging over an open top lower than a fighter's height would trap it there.
        std::vector<Footing> footings;
        for (const Piece& p : pieces) {
            if (!p.ground || p.y1 > viewTop) continue;
            std::vector<std::pair<float, float>> buried, crowded;
            for (const Piece& q : pieces) {
                if (&q == &p) continue;
                if (q.y0 <= p.y1 + kEps && p.y1 + kEps < q.y1) buried.emplace_back(q.z0, q.z1);
            }
            for (auto [a, b] : Without(std::max(p.z0, right), std::min(p.z1, left), buried, kEps)) {
                for (const Piece& q : pieces) {
                    bool over = std::min(b, q.z1) - std::max(a, q.z0) > kEps;
                    if (!over || q.y0 <= p.y1 + kEps || q.y0 >= p.y1 + kHeadRoom - kEps) continue;
                    crowded.emplace_back(q.z0, q.z1);
                    EXPECT_GE(q.y0 - p.y1, kHeadRoom - kEps) << q.name << " hangs over " << p.name;
                }
                for (auto [c, d] : Without(a, b, crowded, kFooting)) footings.push_back({&p, c, d});
            }
        }
        ASSERT_FALSE(footings.empty());
        // Reach: from the lowest footing over solid footings; a platform that gives way is never
        // the only way up, so it is only reached from solid ones.
        float lowest = 1e9f;
        for (const Footing& f : footings) lowest = std::min(lowest, f.on->y1);
        auto reaches = [](const Footing& from, const Footing& to) {
            float climb = to.on->y1 - from.on->y1;
            float across = climb > kHop ? kClimbReach : kHopReach;
            return climb <= kClimb + kEps && Gap(from.z0, from.z1, to.z0, to.z1) <= across + kEps;
        };
        std::vector<bool> reached(footings.size());
        std::vector<std::size_t> grow;
        auto reach = [&](std::size_t i) {
            reached[i] = true;
            grow.push_back(i);
        };
        for (std::size_t i = 0; i < footings.size(); ++i)
            if (footings[i].on->y1 <= lowest + kEps && !footings[i].on->givesWay) reach(i);
        while (!grow.empty()) {
            std::size_t from = grow.back();
            grow.pop_back();
            for (std::size_t i = 0; i < footings.size(); ++i)
                if (!reached[i] && !footings[i].on->givesWay && reaches(footings[from], footings[i])) reach(i);
        }
        for (std::size_t i = 0; i < footings.size(); ++i) {
            if (!footings[i].on->givesWay) continue;
            for (std::size_t from = 0; from < footings.size() && !reached[i]; ++from)
                reached[i] = reached[from] && !footings[from].on->givesWay && reaches(footings[from], footings[i]);
        }
        for (std::size_t i = 0; i < footings.size(); ++i)
            EXPECT_TRUE(reached[i]) << footings[i].on->name << " from " << footings[i].z0 << " to "
                                    << footings[i].z1 << " cannot be reached";

        // Spawn points over solid ground, not over anything that hurts or gives way.
        std::vector<float> groundY(4, -1e9f);
        for (int i = 0; i < 4; ++i) {
            Vector3 at = stage->spawnPosition[static_cast<std::size_t>(i)]->position();
            RaycastHit hit;
            if (!Physics::Raycast(at, Vector3::down(), hit, kSpawnDrop, ~fighterLayers)) {
                ADD_FAILURE() << "no ground under spawn " << i;
                continue;
            }
            GameObject* under = hit.collider->gameObject();
            EXPECT_TRUE(under->CompareTag("Ground")) << "spawn " << i << " over " << under->name;
            EXPECT_FALSE(under->GetComponent<UnstablePlatf>() || under->GetComponent<TouchMeAndTakeDamage>())
                << "spawn " << i << " over the hazard " << under->name;
            groundY[static_cast<std::size_t>(i)] = hit.point.y;
        }

        // The fighters land where they were put and stand there, through the count-down and three
        // seconds of fight beside the stage's saws, beams and hot surfaces, and under the drops.
        Seconds(Game::kCountStep * 3 + Game::kFightShown + 3);
        ASSERT_TRUE(game->allowSpawn) << "the fight began";
        for (int i = 0; i < 4; ++i) {
            CharacterInformation* f = game->players[static_cast<std::size_t>(i)].get();
            ASSERT_NE(f, nullptr);
            Vector3 hip = f->mainRig->position();
            Vector3 at = stage->spawnPosition[static_cast<std::size_t>(i)]->position();
            EXPECT_TRUE(f->isAlive && f->isGrounded) << "fighter " << i;
            EXPECT_NEAR(hip.z, at.z, kStandDrift) << "fighter " << i;
            float height = hip.y - groundY[static_cast<std::size_t>(i)];
            if (groundY[static_cast<std::size_t>(i)] > -1e9f) {
                EXPECT_TRUE(height > kHipLow && height < kHipHigh)
                    << "fighter " << i << " hip " << height << " over its ground";
            }
            EXPECT_FLOAT_EQ(f->characterHealth->currentHealth, f->characterHealth->maxHealth)
                << "fighter " << i << " was hurt";
            // The fight opens with a weapon drop: a weapon falling onto a fighter would be its own.
            EXPECT_FALSE(f->GetComponent<CharacterFighting>()->hasWeapon()) << "fighter " << i << " was handed a drop";
        }
    }

    EXPECT_GE(groups.size(), 4u);
    std::set<std::string> pictures;
    for (int bg : groups) {
        ASSERT_GE(bg, 0);
        ASSERT_LT(bg, static_cast<int>(game->bgSprites.size()));
        EXPECT_NE(bg, Game::kMenuBackground) << "a group shows the menu's background";
        EXPECT_TRUE(pictures.insert(game->bgSprites[static_cast<std::size_t>(bg)]).second)
            << "two groups share a background";
    }
    for (const char* kind : {"saw", "laser turret", "falling platform", "damage surface"})
        EXPECT_GE(hazards[kind].size(), 2u) << kind;
    EXPECT_TRUE(log->errors.empty()) << log->errors.front();
}

}  // namespace
}  // namespace rb::test
