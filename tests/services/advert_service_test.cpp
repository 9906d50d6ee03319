// The advert service on the simulated network: the interstitial interval, rewarded videos and
// their outcome in the physics step, the overlay taking the input, and the flags set from the
// network's thread.
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/services/advert_system.h"
#include "platform/input.h"
#include "services/zuad.h"
#include "support/store.h"

namespace rb::test {
namespace {

class Adverts : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        EngineOptions o;
        o.headless = true;
        o.ads = "watch";
        AdvertSystem::Get().Init(o);  // the network's thread and the input capture
        GameObject* go = GameObject::Create("Services");
        ads = go->AddComponent<ZUAD>();
        ads->interstitialID = "unit/interstitial";
        ads->rewardedID = "unit/rewarded";
        ads->onInterClose = [this] { ++interClosed; };
    }
    void TearDown() override {
        StoreTest::TearDown();
        AdvertSystem::Get().Shutdown();
    }
    // Until the network has started and filled both formats (start-up, then one load).
    void Ready() {
        Seconds(static_cast<float>(AdvertSystem::kInitSeconds + AdvertSystem::kLoadSeconds) + 0.2f);
        ASSERT_TRUE(ads->IsRewardedReady());
    }
    bool Showing(AdKind kind) {
        AdKind k{};
        return AdvertSystem::Get().Showing(&k, nullptr) && k == kind;
    }
    // Until the full-screen advert closes (the simulated viewer), then one more frame.
    void UntilClosed() {
        for (int i = 0; i < 60 * 20 && AdvertSystem::Get().showingFullScreen(); ++i) Frames(1);
        ASSERT_FALSE(AdvertSystem::Get().showingFullScreen());
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    ZUAD* ads = nullptr;
    int interClosed = 0;
};

TEST_F(Adverts, InterstitialsKeepTheirInterval) {
    struct Case {
        float interval;
        std::vector<float> requestsAt;  // game seconds after the first request
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {45, {0, 30, 46}, {true, false, true}},
        {0, {0, 12, 24}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ZUAD::SetTimeShowAds(c.interval);
        Ready();
        // The first interval counts from start-up: be past it.
        Seconds(c.interval + 1);
        const float t0 = Time::time();
        for (std::size_t i = 0; i < c.requestsAt.size(); ++i) {
            Seconds(c.requestsAt[i] - (Time::time() - t0));
            const int before = AdvertSystem::Get().counts().interstitials;
            ads->ShowInterstial();
            EXPECT_EQ(AdvertSystem::Get().counts().interstitials - before, c.shown[i] ? 1 : 0) << "request " << i;
            const int closedBefore = interClosed;
            UntilClosed();
            Frames(2);  // the close is seen in the next physics step, and a new interstitial is asked for
            EXPECT_EQ(interClosed - closedBefore, c.shown[i] ? 1 : 0);
            Seconds(2);  // the next one loads
        }
    }
}

TEST_F(Adverts, NoInterstitialInTheFirstIntervalAfterStartUp) {
    ZUAD::SetTimeShowAds(45);
    Ready();
    ads->ShowInterstial();
    EXPECT_FALSE(AdvertSystem::Get().showingFullScreen());
    EXPECT_FALSE(ads->showStart);
}

TEST_F(Adverts, RewardedVideoOutcomes) {
    Ready();
    // Without a video nothing is shown and neither action ever runs.
    int done = 0, failed = 0;
    AdvertSystem::Get().SetViewer(AdViewer::Watch, true);
    ASSERT_TRUE(ads->ShowRewarded([&] { ++done; }, [&] { ++failed; }));
    EXPECT_FALSE(ads->ShowRewarded([&] { done += 100; }, [&] { failed += 100; }))
        << "the one video is on screen, so none is ready";
    EXPECT_FALSE(ads->IsRewardedReady());
    UntilClosed();
    // A second request before the outcome replaced the pair: the new pair answers, once.
    Frames(1);
    EXPECT_EQ(done, 100);
    EXPECT_EQ(failed, 0);
    Seconds(3);
    EXPECT_EQ(done, 100);

    // Skipped: the failure action, no reward.
    for (int i = 0; i < 200 && !ads->IsRewardedReady(); ++i) Frames(1);
    ASSERT_TRUE(ads->IsRewardedReady()) << "a closed video is replaced by a new load";
    AdvertSystem::Get().SetViewer(AdViewer::Skip, true);
    done = failed = 0;
    ASSERT_TRUE(ads->ShowRewarded([&] { ++done; }, [&] { ++failed; }));
    UntilClosed();
    Frames(1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(Adverts, TheOutcomeWaitsForThePhysicsStepAfterTheClose) {
    Ready();
    int done = 0;
    ads->ShowRewarded([&] { ++done; }, nullptr);
    // The reward reported without the close: nothing runs.
    ads->flags().rewardClose = false;
    ads->flags().rewardDone = true;
    Frames(3);
    EXPECT_EQ(done, 0);
    UntilClosed();
    // The game clock stands still: the physics step does not run, and the outcome waits.
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(done, 0);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(Adverts, NoVideoWhenTheNetworkDoesNotFill) {
    for (AdViewer v : {AdViewer::NoFill, AdViewer::Fail}) {
        AdvertSystem::Get().SetViewer(v, true);
        GameObject* go = GameObject::Create("Other");
        ZUAD* other = go->AddComponent<ZUAD>();
        other->rewardedID = "unit/rewarded";
        Seconds(3);
        EXPECT_FALSE(other->IsRewardedReady());
        int ran = 0;
        EXPECT_FALSE(other->ShowRewarded([&] { ++ran; }, [&] { ++ran; }));
        Seconds(1);
        EXPECT_EQ(ran, 0);
        Destroy(go);
        Frames(1);
    }
}

TEST_F(Adverts, TheOverlayTakesEveryTouchAndKey) {
    Ready();
    InputSystem& in = InputSystem::Get();
    // A key held and a finger down when the advert opens are let go, and nothing new reaches the game.
    in.QueueKey(KeyCode::Space, true);
    in.QueueTouch(3, TouchPhase::Began, Vector2(100, 100));
    Frames(1);
    ASSERT_TRUE(Input::GetKey(KeyCode::Space));
    ads->ShowRewarded(nullptr, nullptr);
    Frames(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    in.QueueKey(KeyCode::A, true);
    in.QueueKey(KeyCode::PadA, true);
    in.QueueTouch(4, TouchPhase::Began, Vector2(300, 300));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    UntilClosed();
    // After it, the game hears new presses again; the finger that began on the advert stays its own.
    in.QueueTouch(4, TouchPhase::Ended, Vector2(300, 300));
    in.QueueKey(KeyCode::B, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Adverts, APersonClosesTheVideoWithItsButton) {
    Ready();
    AdvertSystem::Get().SetViewer(AdViewer::Watch, false);  // nobody simulated: a person at the window
    int done = 0, failed = 0;
    ads->ShowRewarded([&] { ++done; }, [&] { ++failed; });
    Seconds(30);
    ASSERT_TRUE(Showing(AdKind::Rewarded)) << "a person's advert waits for the close";
    EXPECT_TRUE(AdvertSystem::Get().PressClose());
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace rb::test
