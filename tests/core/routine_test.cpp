// Routines: where they run, their clocks, stopping and restarting them.
#include "support/support.h"

namespace rb {

namespace {
// Reports through the pointer when a routine's locals are destroyed. The bool must outlive the
// routine that holds the Flag.
struct Flag {
    bool* set;
    ~Flag() { *set = true; }
};
}  // namespace

class Host : public Component {
    RB_TYPE(Host)
public:
    std::vector<std::string> log;
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
        co_await NextFrame();
        log.push_back("third");
    }
    // Both branches record unscaled time, so that waits on either clock can be compared on one
    // scale. doneAt is written frames later and must still exist then.
    Routine WaitFor(float s, bool real, float* doneAt) {
        if (real) co_await WaitRealtime(s);
        else co_await Wait(s);
        *doneAt = Time::unscaledTime();
    }
    // The loop has no exit, so the Flag can be set only when the routine is destroyed from
    // outside.
    Routine Guarded(bool* destroyed, int* resumed) {
        Flag f{destroyed};
        for (;;) {
            co_await NextFrame();
            ++*resumed;
        }
    }
    Routine Child(std::vector<std::string>* out) {
        out->push_back("child starts");
        co_await NextFrame();
        out->push_back("child ends");
    }
    Routine Quick(std::vector<std::string>* out) {
        out->push_back("quick child");
        // Makes this function a coroutine although it never suspends; it ends within the same
        // resume that started it.
        co_return;
    }
    Routine ParentOfQuick(std::vector<std::string>* out) {
        co_await Quick(out);
        out->push_back("parent goes on at once");
        co_await NextFrame();
        out->push_back("parent next frame");
    }
    Routine Parent(std::vector<std::string>* out) {
        out->push_back("parent starts");
        co_await Child(out);
        out->push_back("parent goes on");
    }
};
RB_REFLECT(Host, Component) {}

using Routines = test::World;

TEST_F(Routines, FirstSegmentRunsInsideStartRoutine) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    // StartRoutine returns once the routine reaches its first wait, so "first" is logged before a
    // frame has run.
    h->StartRoutine(h->Steps(), "steps");
    EXPECT_EQ(h->log, (std::vector<std::string>{"first"}));
    Frames(1);
    EXPECT_EQ(h->log.back(), "second");
    Frames(1);
    EXPECT_EQ(h->log.back(), "third");
}

TEST_F(Routines, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    // At scale 0.5 a wait of 1 s of game time takes 2 unscaled seconds; -1 marks a wait that must
    // not end.
    struct Case { float scale; bool real; float expectDone; };  // unscaled seconds when a 1 s wait ends
    for (Case c : {Case{1, false, 1}, Case{0.5f, false, 2}, Case{0, false, -1}, Case{1, true, 1}, Case{0.5f, true, 1},
                   Case{0, true, 1}}) {
        // The expected times count from zero, so each case needs a fresh clock.
        Runtime::Get().Reset();
        Time::SetTimeScale(c.scale);
        auto* h = GameObject::Create("h")->AddComponent<Host>();
        float doneAt = -1;
        h->StartRoutine(h->WaitFor(1.0f, c.real, &doneAt));
        // Enough frames to pass the longest expected wait, 2 s, with room to spare.
        Frames(180);
        if (c.expectDone < 0) {
            EXPECT_LT(doneAt, 0) << "a game-time wait stands still at time scale 0";
        } else {
            // A wait ends on a frame, not between two, so up to one and a half frames of
            // difference is accepted.
            EXPECT_NEAR(doneAt, c.expectDone, 1.5 / 60) << "scale " << c.scale << (c.real ? " real" : " game");
        }
    }
}

TEST_F(Routines, StoppedRoutineNeverResumesAndItsLocalsAreDestroyed) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    bool destroyed = false;
    int resumed = 0;
    RoutineHandle r = h->StartRoutine(h->Guarded(&destroyed, &resumed), "guarded");
    Frames(3);
    EXPECT_EQ(resumed, 3);
    EXPECT_TRUE(r.IsRunning());
    h->StopRoutine(r);
    // The locals must be gone when StopRoutine returns; no frame runs in between.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(r.IsRunning());
    Frames(3);
    EXPECT_EQ(resumed, 3);
}

TEST_F(Routines, RestartingBeginsAgainFromTheStart) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    RoutineHandle r = h->StartRoutine(h->Steps());
    Frames(1);
    h->StopRoutine(r);
    // Calling Steps again makes a new coroutine with its own position; the stopped one never logs
    // its "third".
    r = h->StartRoutine(h->Steps());
    Frames(2);
    EXPECT_EQ(h->log, (std::vector<std::string>{"first", "second", "first", "second", "third"}));
}

TEST_F(Routines, DestroyingTheOwnerStopsItsRoutines) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    bool destroyed = false;
    int resumed = 0;
    h->StartRoutine(h->Guarded(&destroyed, &resumed));
    Frames(1);
    Destroy(h->gameObject());
    EXPECT_TRUE(destroyed) << "the frame goes at once, not at the end of the frame";
    Frames(2);
    EXPECT_EQ(resumed, 1);
}

TEST_F(Routines, AwaitingARoutineRunsItToItsEndFirst) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<std::string> out;
    h->StartRoutine(h->Parent(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"parent starts", "child starts"}));
    Frames(1);
    // The child's end and the parent's next line fall in the same frame.
    EXPECT_EQ(out, (std::vector<std::string>{"parent starts", "child starts", "child ends", "parent goes on"}));
}

TEST_F(Routines, AChildThatEndsAtOnceLetsItsParentGoOn) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<std::string> out;
    h->StartRoutine(h->ParentOfQuick(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"quick child", "parent goes on at once"}));
    Frames(1);
    EXPECT_EQ(out.back(), "parent next frame");
}

TEST_F(Routines, ARoutineMayStopItselfAndResumeOrderIsStartOrder) {
    auto* h = GameObject::Create("h")->AddComponent<Host>();
    std::vector<int> order;
    RoutineHandle self;
    // The lambdas take pointers as parameters rather than captures: parameters are copied into the
    // coroutine frame, while captures would stay in a lambda object that may be gone at the next
    // resume.
    auto looper = [](std::vector<int>* o, int id) -> Routine {
        for (;;) {
            co_await NextFrame();
            o->push_back(id);
        }
    };
    h->StartRoutine(looper(&order, 1));
    self = h->StartRoutine([](Host* host, RoutineHandle* me, std::vector<int>* o) -> Routine {
        co_await NextFrame();
        o->push_back(2);
        // self is filled in when StartRoutine returns. The wait above puts this read in a later
        // frame, when the handle is set.
        host->StopRoutine(*me);
        co_await NextFrame();
        o->push_back(99);  // never
    }(h, &self, &order));
    h->StartRoutine(looper(&order, 3));
    Frames(2);
    // The first frame resumes 1, 2 and 3; in the second, 2 has stopped, and 1 and 3 keep their
    // order.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));
}

}  // namespace rb
