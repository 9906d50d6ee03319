// The HUD keeps off the fight: the probe that counts the frames in which an opaque picture of the
// interface hides a living fighter, first on a picture put over a fighter on purpose, then over
// autoplayed matches on the screen shapes players use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/game.h"
#include "match/hud_cover_probe.h"
#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "support/support.h"

namespace rb::test {
namespace {

class HudCover : public StoreTest {};

TEST_F(HudCover, APictureOverALivingFighterCountsAndNotOverAFallenOne) {
    PersistenData::SetTutorialCompleted(true);
    Game* game = OpenGameplay(90);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(StartIdleFight(game));
    Frames(30);
    auto* probe = FindObjectOfType<HudCoverProbe>();
    ASSERT_NE(probe, nullptr);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    CharacterInformation* target = game->players[2].get();
    ASSERT_NE(target, nullptr);

    std::vector<CharacterInformation*> fighters;
    for (const auto& p : game->players) fighters.push_back(p.get());
    EXPECT_FALSE(HudCoverProbe::AnyFighterUnder(UIRoot::OpaqueRects(HudCoverProbe::kOpaqueAlpha), fighters, *cam))
        << "the fight's own HUD covers a fighter standing on its spawn point";
    const long clearFrames = probe->coveredFrames;

    // An opaque card of the interface over the fighter's head, and a faint one over another fighter.
    Vector3 head = cam->WorldToScreenPoint(target->headTransform->position());
    GameObject* root = GameObject::Create("Cards");
    root->AddComponent<UIRoot>()->depth = 90;
    auto card = [&](const char* name, Vector3 at, float alpha) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root->transform(), false);
        Vector2 ref = UIRoot::ScreenToReference({at.x, at.y});
        go->transform()->SetLocalPosition({ref.x, ref.y, 0});
        auto* s = go->AddComponent<UISprite>();
        s->spriteName = "white";
        s->width = s->height = 60;
        s->color = Color(0, 0, 0, alpha);
        return s;
    };
    card("Opaque", head, 1);
    card("Faint", cam->WorldToScreenPoint(game->players[3]->headTransform->position()), 0.4f);
    std::vector<Rect> rects = UIRoot::OpaqueRects(HudCoverProbe::kOpaqueAlpha);
    EXPECT_TRUE(HudCoverProbe::AnyFighterUnder(rects, fighters, *cam));
    EXPECT_FALSE(HudCoverProbe::AnyFighterUnder(rects, {game->players[3].get()}, *cam)) << "a faint picture hides nothing";

    Frames(10);
    EXPECT_GE(probe->coveredFrames - clearFrames, 8) << "an idle fighter under the card";
    EXPECT_GT(probe->share(), 0);

    target->isAlive = false;  // only the living count
    EXPECT_FALSE(HudCoverProbe::AnyFighterUnder(UIRoot::OpaqueRects(HudCoverProbe::kOpaqueAlpha), {target}, *cam));
}

// Five minutes of autoplayed matches from the menu on, the player's fighter and its opponents
// wherever the fight takes them: the HUD hides a living fighter in at most one frame in fifty.
void ExpectHudKeepsOffTheFight(const std::string& size) {
    TempDir dir;
    GameArgs how;
    how.args = {"--autoplay", "--seconds", "300", "--seed", "11", "--size", size, "--data-dir", dir.path};
    how.timeLimit = 3 * kGameRunTimeLimit;  // the longest run of the tests, under the sanitizers
    GameRun r = RunGame(how);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_GE(p.value("matches", 0.0), 1);
    EXPECT_GE(p.value(HudCoverProbe::kFramesProbe, 0.0), 60 * 60) << "a minute of fighting at least";
    EXPECT_LE(p.value(HudCoverProbe::kProbe, 1.0), 0.02);
}

TEST(HudCoverRun, StaysWithinItsBoundAt16By9) { ExpectHudKeepsOffTheFight("1280x720"); }
TEST(HudCoverRun, StaysWithinItsBoundAt4By3) { ExpectHudKeepsOffTheFight("1024x768"); }
TEST(HudCoverRun, StaysWithinItsBoundAt20By9) { ExpectHudKeepsOffTheFight("2400x1080"); }

}  // namespace
}  // namespace rb::test
