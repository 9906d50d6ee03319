// The guided first battle on the real "Tutorial" scene: the stored flag from the first frame, the
// dialog's slide-in, the battle button's count-down, the battle's weapons, how and when the battle
// ends and pays, and the way back through the loader into the main game. The real game binary,
// killed during the tutorial, starts in the main game next time.
#include <cmath>
#include <string>
#include <vector>

#include "control/controller.h"
#include "engine/input/input_system.h"
#include "engine/prefs/preference_store.h"
#include "platform/scene.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "tutorial/tutorial_controller.h"
#include "weapons/weapon.h"

namespace rb::test {
namespace {

constexpr int kFps = 60;

class Tutorial : public StoreTest {
protected:
    void Open() {
        ASSERT_TRUE(SceneManager::LoadScene("Tutorial"));
        Frames(1);
        tutorial = TutorialController::instance();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_EQ(tutorial->players.size(), 4u);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFps))); }
    // The first panel's button, once its dialog has come in.
    void ToSecondPanel() {
        Seconds(1.2f);
        PressButton("ButtonNext");
        ASSERT_EQ(tutorial->step(), TutorialStep::Second);
    }
    void ToBattle() {
        ToSecondPanel();
        Seconds(5.1f);
        PressButton("ButtonToBattle");
        ASSERT_EQ(tutorial->step(), TutorialStep::Battle);
    }
    CharacterInformation* Slot(int i) const { return tutorial->players[static_cast<std::size_t>(i)].get(); }
    Weapon* Held(int i) const {
        auto* f = Slot(i)->GetComponent<CharacterFighting>();
        return f ? static_cast<Weapon*>(f->weapon.get()) : nullptr;
    }
    void Kill(int i) {
        Slot(i)->characterHealth->TakeDamage(10000, nullptr, false);
        ASSERT_FALSE(Slot(i)->isAlive);
    }
    void Key(KeyCode k) {
        InputSystem::Get().QueueKey(k, true);
        Frames(1);
        InputSystem::Get().QueueKey(k, false);
        Frames(1);
    }

    TutorialController* tutorial = nullptr;
};

TEST_F(Tutorial, StoresItsFlagAtTheFirstFrameAndHoldsTheFightersStill) {
    ASSERT_FALSE(PersistenData::TutorialCompleted());
    Open();
    EXPECT_TRUE(PersistenData::TutorialCompleted());
    EXPECT_EQ(store->GetInt("TutorialCompleted", 0), 1);

    Seconds(3);
    EXPECT_EQ(tutorial->step(), TutorialStep::First);
    for (int i = 0; i < 4; ++i) {
        CharacterInformation* s = Slot(i);
        EXPECT_TRUE(s->freeze) << i;
        EXPECT_TRUE(s->isAlive) << i;
        EXPECT_EQ(s->gameObject()->layer(), 9 + i);
        EXPECT_FLOAT_EQ(s->characterHealth->maxHealth, i == 0 ? 500 : 200) << i;
        // Held standing on the stage, not hanging above it nor lying on it.
        ASSERT_TRUE(s->headTransform);
        EXPECT_GT(s->headTransform->position().y - s->transform()->position().y, 1.6f) << i;
    }
    EXPECT_FLOAT_EQ(Slot(0)->characterHealth->damageReduceMultiplier, 0.75f);
    EXPECT_FALSE(tutorial->playerController->gameObject()->activeSelf()) << "the touch controls show on the second panel";
}

TEST_F(Tutorial, EachShowDialogStartsTheSlideInFromTheTop) {
    Open();
    TweenPosition* slide = tutorial->dialogPanel.get();
    ASSERT_NE(slide, nullptr);
    Transform* box = slide->transform();
    EXPECT_EQ(box->localPosition(), slide->from) << "out of view until it slides in";
    Seconds(0.5f);
    Seconds(0.25f);
    const float partWay = box->localPosition().y;
    EXPECT_LT(partWay, slide->from.y);
    EXPECT_GT(partWay, slide->to.y);

    // The second panel opens while the first slide is still on its way: it starts again from the top.
    tutorial->ShowSecondPanel();
    EXPECT_EQ(box->localPosition(), slide->from);
    Seconds(1);
    EXPECT_EQ(box->localPosition(), slide->to);
}

TEST_F(Tutorial, TheBattleButtonCountsDownAndOnlyThenStartsTheBattle) {
    Open();
    ToSecondPanel();
    EXPECT_TRUE(tutorial->playerController->gameObject()->activeInHierarchy());
    EXPECT_TRUE(tutorial->playerController->panel->activeInHierarchy()) << "the touch controls are in view";
    auto* area = tutorial->toBattleButton->GetComponent<UIBoxCollider>();
    ASSERT_NE(area, nullptr);
    // Checked half way through each second of the count-down.
    int frame = 2;  // the press that opened the panel
    auto until = [&](int f) {
        Frames(f - frame);
        frame = f;
    };
    for (int left = 5; left >= 1; --left) {
        until((5 - left) * kFps + kFps / 2);
        EXPECT_EQ(tutorial->lbToBattle->text, "继续... " + std::to_string(left));
        EXPECT_EQ(tutorial->toBattleButton->spriteName, "bt_free_video");
        EXPECT_FALSE(area->enabled());
        // Neither a touch nor the confirm key, nor a direct call, gets past the count-down.
        PressButton("ButtonToBattle");
        Key(KeyCode::Return);
        tutorial->ToBattle();
        EXPECT_EQ(tutorial->step(), TutorialStep::Second) << left << " s left";
        EXPECT_TRUE(Slot(1)->freeze);
        frame += 4;  // the press and the key took two frames each
    }
    until(5 * kFps + kFps / 2);
    EXPECT_EQ(tutorial->lbToBattle->text, "对决");
    EXPECT_EQ(tutorial->toBattleButton->spriteName, "back");
    EXPECT_TRUE(area->enabled());
    PressButton("ButtonToBattle");
    EXPECT_EQ(tutorial->step(), TutorialStep::Battle);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Slot(i)->freeze) << i;
    EXPECT_FALSE(tutorial->panelSecond->activeSelf());
    EXPECT_FALSE(tutorial->dialogPanel->gameObject()->activeSelf());
    for (const auto& hint : tutorial->HintToShow) EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(tutorial->playerController->canControl);
}

TEST_F(Tutorial, TheHintsPopUpOneAfterAnother) {
    Open();
    ToSecondPanel();
    ASSERT_GE(tutorial->HintToShow.size(), 2u);
    // Looked at half way between two pops: those whose turn has come are growing, the others wait.
    Seconds(0.2f);
    std::vector<TweenScale*> pops;
    for (const auto& hint : tutorial->HintToShow) {
        EXPECT_TRUE(hint->activeSelf());
        pops.push_back(hint->GetComponent<TweenScale>());
        ASSERT_NE(pops.back(), nullptr);
    }
    for (std::size_t i = 0; i < pops.size(); ++i) {
        EXPECT_GT(pops[i]->tweenFactor(), 0) << "hint " << i << " by now";
        if (i + 1 < pops.size()) EXPECT_EQ(pops[i + 1]->tweenFactor(), 0) << "hint " << i + 1 << " too early";
        Seconds(0.4f);
    }
    for (TweenScale* p : pops) EXPECT_EQ(p->transform()->localScale(), p->to);
}

TEST_F(Tutorial, TheBattleArmsThePlayerAtLevelFourAndTheOthersAtZero) {
    Open();
    // An id without a template leaves the stickman as it was: unarmed.
    EXPECT_EQ(tutorial->SpawnWeapon(-7, Slot(1), Vector3::zero(), true, 0), nullptr);
    EXPECT_EQ(Held(1), nullptr);
    ToBattle();
    for (int i = 0; i < 4; ++i) {
        Weapon* w = Held(i);
        ASSERT_NE(w, nullptr) << "stickman " << i << " got no weapon";
        EXPECT_EQ(w->Level, i == 0 ? 4 : 0) << i;
        EXPECT_EQ(w->owner.get(), Slot(i));
    }
}

// The battle ends one second after the death that leaves the player down or a single stickman
// standing, and pays once, whatever falls afterwards.
TEST_F(Tutorial, TheBattleEndsOnceASecondAfterTheDecidingDeath) {
    struct Case {
        const char* name;
        std::vector<int> deaths;  // slots, in the order they fall
        std::size_t deciding;     // the death that ends the battle
    };
    const Case cases[] = {
        {"the player falls first", {0, 1, 2, 3}, 0},
        {"the player beats all three", {1, 2, 3}, 2},
        {"the player's fall leaves one standing", {2, 1, 0, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open();
        ToBattle();
        const int coins = PersistenData::Coin();
        for (std::size_t k = 0; k < c.deaths.size(); ++k) {
            Kill(c.deaths[k]);
            if (k < c.deciding) {
                Seconds(1.5f);
                EXPECT_EQ(tutorial->step(), TutorialStep::Battle) << "after death " << k;
                continue;
            }
            if (k == c.deciding) {
                Seconds(0.9f);
                EXPECT_EQ(tutorial->step(), TutorialStep::Battle) << "a second after, not at once";
                Seconds(0.2f);
                EXPECT_EQ(tutorial->step(), TutorialStep::End);
                EXPECT_TRUE(tutorial->panelPost->activeSelf());
                EXPECT_FALSE(tutorial->panelStart->activeSelf());
                EXPECT_EQ(PersistenData::Coin(), coins + 500);
            }
        }
        // The fight goes on behind the end panel; later deaths and a stray second end pay nothing.
        tutorial->EndBattle();
        Seconds(2);
        EXPECT_EQ(PersistenData::Coin(), coins + 500);
        EXPECT_FALSE(tutorial->IsInvoking("EndBattle"));
    }
}

TEST_F(Tutorial, TheEndPanelLeadsThroughTheLoaderIntoTheMainGame) {
    Open();
    PressButton("ButtonFinish");  // not up yet: nothing happens
    tutorial->CompleteTutorial();
    Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Tutorial");

    ToBattle();
    Kill(0);
    Seconds(1.5f);
    ASSERT_EQ(tutorial->step(), TutorialStep::End);
    const int coins = PersistenData::Coin();
    Seconds(0.5f);  // the end dialog grows in
    PressButton("ButtonFinish");
    bool loader = false;
    for (int i = 0; i < 5 * kFps && SceneManager::GetActiveScene().name != "Gameplay"; ++i) {
        loader = loader || SceneManager::GetActiveScene().name == "Loader";
        Frames(1);
    }
    EXPECT_TRUE(loader) << "straight into the main game, without the loader";
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Gameplay");
    EXPECT_EQ(TutorialController::instance(), nullptr);
    EXPECT_EQ(PersistenData::Coin(), coins);
}

TEST(TutorialRun, AGameKilledInTheTutorialStartsInTheMainGameNextTime) {
    TempDir dir;
    // Into the battle through the panels' buttons, then killed while it runs.
    const std::string script = dir / "battle.input";
    WriteFile(script, "1.2 button ButtonNext\n7.0 button ButtonToBattle\n");
    GameArgs killed;
    killed.args = {"--seconds", "864000", "--input", script, "--data-dir", dir.path};
    killed.report = false;
    killed.timeLimit = 20;
    GameRun first = RunGame(killed);
    ASSERT_TRUE(first.timedOut) << first.output;
    EXPECT_NE(first.output.find("tutorial: the battle begins"), std::string::npos) << first.output;

    GameRun next = RunGame({"--seconds", "2", "--data-dir", dir.path});
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(next.report["scene"], "Gameplay") << next.output;
}

// A first run as a person plays it, from the loader: the tutorial's panels, its battle and its end
// panel, then through the loader into the main game, with the reward paid and the event logged once
// (what the coins become afterwards is the main game's: the pilot shops there).
TEST(TutorialRun, TheAutopilotPlaysTheTutorialAndGoesOnIntoTheMainGame) {
    TempDir dir;
    GameRun r = RunGame({"--autoplay", "--seconds", "90", "--data-dir", dir.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["scene"], "Gameplay") << r.output;
    const auto& p = r.report["probes"];
    const double first = p.value("tutorial_first_s", -1.0), second = p.value("tutorial_second_s", -1.0),
                 battle = p.value("tutorial_battle_s", -1.0), end = p.value("tutorial_end_s", -1.0),
                 loader = p.value("scene_Loader_s", -1.0), gameplay = p.value("scene_Gameplay_s", -1.0);
    EXPECT_GE(first, 0) << r.output;
    EXPECT_LT(first, second);
    EXPECT_GE(battle - second, 5) << "the battle button waits out its count-down";
    EXPECT_LT(battle, end);
    EXPECT_LE(end, loader) << "the loader again, after the tutorial";
    EXPECT_LE(loader, gameplay);
    EXPECT_EQ(p.value("scene_changes", -1.0), 3) << "Loader, Tutorial, Loader, Gameplay";
    EXPECT_EQ(p.value("tutorial_coins", -1.0), 500);
    EXPECT_EQ(p.value("nan_count", -1.0), 0);

    auto store = PreferenceStore::OpenFolder(dir.path);
    EXPECT_EQ(store->GetInt("TutorialCompleted", 0), 1);
    const std::string events = ReadFile(dir / "analytics.jsonl");
    const std::size_t once = events.find("tutorial_complete");
    EXPECT_NE(once, std::string::npos) << events;
    EXPECT_EQ(events.find("tutorial_complete", once + 1), std::string::npos) << events;
}

}  // namespace
}  // namespace rb::test
