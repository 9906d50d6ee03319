// A stage's slide-in: everything moves as one piece, and afterwards only what the slide-in froze
// is let go again.
#include "match/map.h"
#include "platform/physics.h"
#include "support/support.h"
#include "weapons/unstable_platf.h"

namespace rb::test {
namespace {

using StageSlide = World;

TEST_F(StageSlide, OnlyWhatTheSlideInFrozeIsLetGo) {
    GameObject* stage = GameObject::Create("Stage");
    Map* map = stage->AddComponent<Map>();
    struct Part {
        const char* name;
        bool kinematic;      // as the stage was made
        bool platform;       // gives way when touched
        bool afterwards;     // kinematic once the stage has arrived
    };
    const Part parts[] = {
        {"Crate", false, false, false},
        {"SawCarriage", true, false, true},
        {"Platform", true, true, true},
        {"LoosePlatform", false, true, true},
        {"BombBarrel", false, false, false},
    };
    std::vector<Rigidbody*> bodies;
    for (const Part& p : parts) {
        GameObject* go = GameObject::Create(p.name);
        go->transform()->SetParent(stage->transform());
        go->AddComponent<BoxCollider>();
        Rigidbody* body = go->AddComponent<Rigidbody>();
        body->isKinematic = p.kinematic;
        if (p.platform) go->AddComponent<UnstablePlatf>();
        bodies.push_back(body);
    }
    map->PrepareToTween();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i]->isKinematic, parts[i].kinematic || std::string(parts[i].name) != "BombBarrel")
            << parts[i].name << " while sliding";
    Frames(3);
    map->DoneTween();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i]->isKinematic, parts[i].afterwards) << parts[i].name << " after the slide";
}

}  // namespace
}  // namespace rb::test
