/*
 * Checks tweens by stepping whole frames, sixty to a second, and comparing the value reached with
 * one worked out by hand. Each test fills in a tween, lets it run for part or all of its time and
 * reads the value from the tween itself or from the object it drives.
 */
#include <gtest/gtest.h>

#include "platform/core.h"
#include "platform/widgets.h"
#include "support/support.h"

using namespace rb;

using Tween = test::World;

TEST_F(Tween, ValuesAtSetTimesUnderTimeScales) {
    struct Case {
        float timeScale;
        bool realTime;
        bool forward;
        float expectAfterHalfSecond;  // x of a 0 → 100 tween lasting 1 s
    };
    // Half a real second at scale 0.5 is 0.25 s of game time, so a reverse run from 100 reads 75.
    // In real time the scale drops out, and even scale 0 reads 50.
    const Case cases[] = {
        {1, false, true, 50},   {0.5f, false, true, 25}, {0, false, true, 0},
        {1, true, true, 50},    {0.5f, true, true, 50},  {0, true, true, 50},
        {1, false, false, 50},  {0.5f, false, false, 75}, {0, false, false, 100},
        {0, true, false, 50},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        GameObject* go = GameObject::Create("T");
        go->SetActive(false);
        auto* tw = go->AddComponent<TweenPosition>();
        tw->from = {0, 0, 0};
        tw->to = {100, 0, 0};
        tw->duration = 1;
        tw->ignoreTimeScale = c.realTime;
        // Kept disabled so that activating the object does not start it; the play call below does.
        tw->SetEnabled(false);
        go->SetActive(true);
        Time::SetTimeScale(c.timeScale);
        // The reset goes to the starting end of the current direction, so reverse has to be chosen
        // first to begin at 100.
        if (c.forward) { tw->ResetToBeginning(); tw->PlayForward(); }
        else { tw->PlayReverse(); tw->ResetToBeginning(); }
        EXPECT_FLOAT_EQ(tw->value().x, c.forward ? 0 : 100);
        Frames(30);
        EXPECT_NEAR(tw->value().x, c.expectAfterHalfSecond, 0.01f)
            << "scale " << c.timeScale << (c.realTime ? " real" : " game") << (c.forward ? " forward" : " reverse");
        Time::SetTimeScale(1);
    }
}

TEST_F(Tween, OnceStopsAtTheEndPingPongTurnsAndDurationChangesSpeed) {
    GameObject* go = GameObject::Create("T");
    auto* alpha = go->AddComponent<TweenAlpha>();
    auto* sprite = go->AddComponent<UISprite>();
    alpha->from = 1;
    alpha->to = 0;
    alpha->duration = 0.5f;
    alpha->ResetToBeginning();
    Frames(45);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    EXPECT_FALSE(alpha->enabled());  // a Once tween switches itself off
    // Changing the duration mid-way keeps the value and changes the speed from there.
    alpha->duration = 1;
    alpha->PlayReverse();
    Frames(30);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.01f);
    alpha->duration = 2;
    // Half a second is a quarter of the new duration, so alpha rises from 0.5 by 0.25.
    Frames(30);
    EXPECT_NEAR(sprite->color.a, 0.75f, 0.01f);

    GameObject* p = GameObject::Create("P");
    auto* scale = p->AddComponent<TweenScale>();
    scale->from = {1, 1, 1};
    scale->to = {2, 2, 2};
    scale->duration = 1;
    scale->style = UITweenStyle::PingPong;
    Frames(90);  // up for 1 s, back down for 0.5 s
    EXPECT_NEAR(p->transform()->localScale().x, 1.5f, 0.01f);
    EXPECT_TRUE(scale->enabled());
}

TEST_F(Tween, DelayHoldsTheStart) {
    GameObject* go = GameObject::Create("T");
    go->SetActive(false);
    auto* tw = go->AddComponent<TweenPosition>();
    tw->to = {10, 0, 0};
    tw->duration = 0.25f;
    tw->delay = 0.25f;
    go->SetActive(true);
    Frames(15);
    EXPECT_FLOAT_EQ(tw->value().x, 0);
    // The first 15 frames used up the delay; these 15 cover the whole duration.
    Frames(15);
    EXPECT_NEAR(tw->value().x, 10, 1e-4);
}
