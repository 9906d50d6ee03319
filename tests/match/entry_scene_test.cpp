// The entry scene and its helpers: the loader's choice and bar, the weather draw, following a node,
// the kept instance and the camera-shake hook.
#include "match/camera_shake_controller.h"
#include "match/dont_destroy_on_load_this.h"
#include "match/follow_transform.h"
#include "match/game_loader.h"
#include "match/weather_selector.h"
#include "platform/render.h"
#include "progress/persisten_data.h"
#include "support/store.h"

namespace rb::test {
namespace {

using EntryScene = StoreTest;

// Steps the whole runtime n times by a fixed sixtieth of a second, so waits are counted in frames
// and do not depend on the machine's speed.
void RunFrames(int n) {
    for (int i = 0; i < n; ++i) rb::Runtime::Get().Frame(1.0 / 60);
}

// Nothing is stored beforehand, so the loader finds no completed tutorial. Ten frames, a sixth of
// a second, must be enough for it to choose and hand over.
TEST_F(EntryScene, AFreshInstallOpensTheTutorial) {
    ASSERT_TRUE(rb::SceneManager::LoadScene("Loader"));
    RunFrames(10);
    EXPECT_EQ(rb::SceneManager::GetActiveScene().name, "Tutorial");
    EXPECT_TRUE(rb::FindObjectsOfType<rb::GameLoader>().empty());  // the loader went with its scene
}

TEST_F(EntryScene, ASetTutorialFlagOpensTheMainGame) {
    // Stored before the loader's scene opens, because the loader makes its choice within the few
    // frames that follow.
    rb::PersistenData::SetTutorialCompleted(true);
    ASSERT_TRUE(rb::SceneManager::LoadScene("Loader"));
    RunFrames(10);
    EXPECT_EQ(rb::SceneManager::GetActiveScene().name, "Gameplay");
}

// The three eighths give products that are exact in binary, so they are true ties: 900 × 0.125 =
// 112.5. Rounding halves upward would give 113 and 563 where 112 and 562 are expected; 337.5 goes
// to 338 under either rule.
TEST(LoaderBar, WidthIsTheProgressOfNineHundredRoundedHalfToEven) {
    struct Case {
        float progress;
        int width;
    };
    const Case cases[] = {{0, 0}, {0.9f, 810}, {1, 900}, {0.5f, 450},
                          {0.125f, 112},   // 112.5 goes to 112
                          {0.375f, 338},   // 337.5 goes to 338
                          {0.625f, 562},   // 562.5 goes to 562
                          {0.001f, 1}};
    for (const Case& c : cases) EXPECT_EQ(rb::GameLoader::BarWidth(c.progress), c.width) << c.progress;
}

class Weather : public StoreTest {
protected:
    // Adds each effect to the selector and to effects_ in the same order, so an index means the
    // same effect in both. effects_ keeps growing over several calls in one test.
    rb::WeatherSelector* MakeSelector(int effects) {
        auto* sel = rb::GameObject::Create("Weather")->AddComponent<rb::WeatherSelector>();
        for (int i = 0; i < effects; ++i) {
            rb::GameObject* go = rb::GameObject::Create("Effect" + std::to_string(i));
            go->SetActive(false);  // set up before it wakes, so it does not play on its own
            auto* e = go->AddComponent<rb::ParticleSystem>();
            e->playOnAwake = false;
            // A looping effect does not run out by itself, so one that is still emitting was
            // started by the last draw or not stopped by it.
            e->looping = true;
            go->SetActive(true);
            effects_.push_back(e);
            sel->Weather.push_back(e);
        }
        return sel;
    }
    std::vector<rb::ParticleSystem*> effects_;
};

TEST_F(Weather, AClearSkyIsAsLikelyAsEachWeather) {
    rb::WeatherSelector* sel = MakeSelector(3);
    // A fixed seed makes the counts, and so the verdict of the test, the same on every run.
    rb::Random::InitState(12345);
    const int draws = 4000;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < draws; ++i) {
        sel->SetRandomWeather();
        // Slot 3 counts the clear sky: which keeps that value when no effect is emitting.
        int playing = 0, which = 3;
        for (int k = 0; k < 3; ++k)
            if (effects_[k]->isEmitting()) ++playing, which = k;
        ASSERT_LE(playing, 1) << "every draw stops the other effects first";
        ++seen[which];
    }
    // The limits lie 120 from the mean, more than four standard deviations. A draw that left out
    // the clear sky would put about 1333 in each of the first three slots and 0 in the last, and
    // fail both limits.
    for (int k = 0; k < 4; ++k) {
        // 1000 expected; a standard deviation is about 27.
        EXPECT_GT(seen[k], 880) << "outcome " << k;
        EXPECT_LT(seen[k], 1120) << "outcome " << k;
    }
}

TEST_F(Weather, NoEffectsMeansNoWeather) {
    rb::WeatherSelector* sel = MakeSelector(0);
    sel->SetRandomWeather();  // k = 0 = N: nothing to play, nothing to fail
    // The first selector added nothing to effects_, so indexes 0 and 1 below belong to this one.
    rb::WeatherSelector* withGone = MakeSelector(2);
    rb::Destroy(effects_[0]->gameObject());
    // Lets the removal finish before the draws begin; the selector's list still has the entry.
    RunFrames(1);
    int secondPlayed = 0;
    for (int i = 0; i < 60; ++i) {
        withGone->SetRandomWeather();  // a removed effect is skipped
        secondPlayed += effects_[1]->isEmitting() ? 1 : 0;
    }
    // Two effects and the clear sky make three outcomes, so about 20 of the 60 draws should fall
    // on the second effect. The limit of 5 leaves wide room for chance.
    EXPECT_GT(secondPlayed, 5) << "the remaining effect still gets its turns";
}

using Helpers = StoreTest;

TEST_F(Helpers, FollowTransformTakesThePositionOnly) {
    auto* target = rb::GameObject::Create("Target");
    auto* follower = rb::GameObject::Create("Follower");
    // The follower's rotation and scale differ from the target's defaults, so copying either of
    // them would show.
    follower->transform()->SetRotation(rb::Quaternion::Euler(0, 30, 0));
    follower->transform()->SetLocalScale({2, 2, 2});
    auto* follow = follower->AddComponent<rb::FollowTransform>();
    follow->transformToFollow = target->transform();
    target->transform()->SetPosition({0, 3, -4});
    RunFrames(1);
    EXPECT_EQ(follower->transform()->position(), (rb::Vector3{0, 3, -4}));
    EXPECT_NEAR(follower->transform()->eulerAngles().y, 30, 1e-3);
    EXPECT_EQ(follower->transform()->localScale(), (rb::Vector3{2, 2, 2}));
    rb::Destroy(target);
    // The follower must notice that its target is gone, neither failing nor jumping to the origin.
    RunFrames(2);  // nothing to follow: it stays where it was
    EXPECT_EQ(follower->transform()->position(), (rb::Vector3{0, 3, -4}));
}

TEST_F(Helpers, OnlyTheFirstKeptInstanceLives) {
    auto* first = rb::GameObject::Create("Music");
    auto* kept = first->AddComponent<rb::DontDestroyOnLoadThis>();
    // A position that marks this very object: finding it again after two scene loads shows the
    // object was kept, not made anew.
    first->transform()->SetPosition({1, 2, 3});
    ASSERT_TRUE(rb::SceneManager::LoadScene("Tutorial"));
    RunFrames(1);
    ASSERT_FALSE(first->IsDestroyed());
    EXPECT_EQ(rb::DontDestroyOnLoadThis::instance.get(), kept);

    // A copy coming with a reloaded scene disappears at once; the first keeps its state.
    auto* second = rb::GameObject::Create("Music");
    second->AddComponent<rb::DontDestroyOnLoadThis>();
    // Checked without running a frame, so the copy must go while its component is being added.
    EXPECT_TRUE(second->IsDestroyed());
    ASSERT_TRUE(rb::SceneManager::LoadScene("Gameplay"));
    RunFrames(1);
    EXPECT_FALSE(first->IsDestroyed());
    EXPECT_EQ(first->transform()->position(), (rb::Vector3{1, 2, 3}));
    EXPECT_EQ(rb::DontDestroyOnLoadThis::instance.get(), kept);
}

TEST_F(Helpers, TheCameraShakeHookIsUniqueAndLeavesTheCameraAlone) {
    ASSERT_TRUE(rb::SceneManager::LoadScene("Gameplay"));
    rb::CameraShakeController* hook = rb::CameraShakeController::Instance();
    ASSERT_NE(hook, nullptr);
    // The hook sits on the camera's own object, so its transform is the camera's.
    rb::Transform* camera = hook->transform();
    const rb::Vector3 position = camera->position();
    const rb::Quaternion rotation = camera->rotation();

    auto* extra = rb::GameObject::Create("Another camera");
    extra->AddComponent<rb::CameraShakeController>();
    // The whole second object goes, not just its extra component.
    EXPECT_TRUE(extra->IsDestroyed());
    EXPECT_EQ(rb::CameraShakeController::Instance(), hook);

    // The call is accepted, but the camera's position and rotation must stay exactly equal over
    // the next five frames.
    hook->AddShake({0, 0.5f, -2});
    RunFrames(5);
    EXPECT_EQ(camera->position(), position);
    EXPECT_EQ(camera->rotation(), rotation);

    // A scene change brings its own hook.
    ASSERT_TRUE(rb::SceneManager::LoadScene("Tutorial"));
    RunFrames(1);
    ASSERT_NE(rb::CameraShakeController::Instance(), nullptr);
    // The old hook left with its scene; here its pointer is only compared, never followed.
    EXPECT_NE(rb::CameraShakeController::Instance(), hook);
}

}  // namespace
}  // namespace rb::test
