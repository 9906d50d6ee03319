// Many bodies, colliders and joints switched, moved, rescaled, re-layered, reparented, copied and
// destroyed from every kind of callback while the world runs: nothing is left dangling (the
// sanitizers watch) and the world stays finite.
#include <random>

#include "physics_support.h"

namespace rb::test {

namespace {
// One generator serves the callbacks and the frame code alike, so a run repeats just as long as
// the callbacks come in the same order.
std::mt19937 churnRng;
int meddled = 0;  // operations done, so the test knows it did something
// Returns 0 to n - 1, as the distribution includes both bounds. n must be at least 1.
int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(churnRng); }

// Does one random thing to a random object of the scene.
void Meddle(const std::vector<Ref<GameObject>>& pool, GameObject* prefab) {
    // Rebuilt on each call, because earlier calls may have destroyed pool objects and left empty
    // references behind.
    std::vector<GameObject*> live;
    for (const Ref<GameObject>& r : pool)
        if (r) live.push_back(r.get());
    if (live.empty()) return;
    GameObject* g = live[static_cast<std::size_t>(Pick(static_cast<int>(live.size())))];
    // Drawn independently, so g and h can be the same object. The cases that use both have to cope
    // with that.
    GameObject* h = live[static_cast<std::size_t>(Pick(static_cast<int>(live.size())))];
    // Either component may be missing, hence the null checks in the cases below.
    Rigidbody* rb = g->GetComponent<Rigidbody>();
    Collider* col = g->GetComponent<Collider>();
    ++meddled;
    switch (Pick(16)) {
        case 0: Destroy(g); break;
        case 1: g->SetActive(!g->activeSelf()); break;
        case 2: if (col) col->SetEnabled(!col->enabled()); break;
        case 3: if (rb) rb->SetEnabled(!rb->enabled()); break;
        case 4: if (rb) rb->isKinematic = !rb->isKinematic; break;
        // One of five uniform scales from 0.5 to 1.5.
        case 5: g->transform()->SetLocalScale(Vector3::one() * (0.5f + 0.25f * static_cast<float>(Pick(5)))); break;
        // Layers 9 to 12 do not collide with themselves while 13 does, so a change can start or
        // end contacts that are under way.
        case 6: g->SetLayer(9 + Pick(5)); break;
        // Refuses to put an object under itself or under one of its own descendants, which would
        // close a loop in the hierarchy.
        case 7: if (g != h && !h->transform()->IsChildOf(g->transform())) g->transform()->SetParent(h->transform()); break;
        case 8: g->transform()->SetParent(nullptr); break;
        case 9: if (rb) rb->AddForce({0, 40, static_cast<float>(Pick(9) - 4)}, ForceMode::Impulse); break;
        case 10: if (rb) rb->AddExplosionForce(50, g->transform()->position() + Vector3(0, -0.5f, 0.3f), 3, 1); break;
        case 11: {
            // The copy is not put in the pool, so Meddle does not pick it directly, but it brings
            // along the prefab's Meddler and makes trouble of its own.
            GameObject* copy = Instantiate(prefab, {0, 4, static_cast<float>(Pick(9) - 4)}, Quaternion::identity());
            (void)copy;
            break;
        }
        case 12: if (col && h->GetComponent<Collider>()) Physics::IgnoreCollision(col, h->GetComponent<Collider>(), Pick(2) == 0); break;
        // This can leave the joint without a partner if h has no body, or pointing at its own body
        // if g and h are the same.
        case 13: if (auto* j = g->GetComponent<Joint>()) j->connectedBody = h->GetComponent<Rigidbody>(); break;
        case 14: if (auto* j = g->GetComponent<CharacterJoint>()) j->twistLimitSpring = {static_cast<float>(Pick(40)), 1}; break;
        case 15: g->transform()->Translate({0, 0.3f, 0}); break;
    }
}

// Meddles from the contact callbacks and from the frame.
class Meddler : public Component {
    RB_TYPE(Meddler)
public:
    // Static, so copies made by Instantiate work without being set up. Both pointers must be set
    // before the first step, since the callbacks dereference the pool unchecked.
    static inline std::vector<Ref<GameObject>>* pool = nullptr;
    static inline GameObject* prefab = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        if (Pick(4) == 0) Meddle(*pool, prefab);
        // Also destroys the other side now and then, while this very contact is being reported.
        if (c.gameObject && Pick(20) == 0) Destroy(c.gameObject);
    }
    void OnCollisionStay(const Collision&) override {
        if (Pick(40) == 0) Meddle(*pool, prefab);
    }
    // Meddles on each exit, without a dice roll, so one change can set off further ones.
    void OnCollisionExit(const Collision&) override { Meddle(*pool, prefab); }
    void FixedUpdate() override {
        if (Pick(30) == 0) Meddle(*pool, prefab);
    }
    void Update() override {
        if (Pick(30) == 0) Meddle(*pool, prefab);
    }
};
RB_REFLECT(Meddler, Component) {}
}  // namespace

using Churn = PhysicsTest;

// Runs three seeded worlds of 400 frames. There is no expected outcome beyond finite positions and
// enough operations done.
TEST_F(Churn, TheWorldSurvivesEverythingCallbacksMayDo) {
    meddled = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        Runtime::Get().Reset();
        churnRng.seed(seed);
        std::vector<Ref<GameObject>> pool;
        Meddler::pool = &pool;
        // The template: a body with a child collider and a joint to a second body.
        GameObject* prefab = Box("Prefab", {0, 50, 0}, {0.4f, 0.4f, 0.4f});
        GameObject* limb = Box("Limb", {0, 49.4f, 0}, {0.2f, 0.6f, 0.2f});
        limb->transform()->SetParent(prefab->transform());
        auto* j = limb->AddComponent<CharacterJoint>();
        j->connectedBody = Body(prefab);
        j->anchor = {0, 0.3f, 0};
        GameObject* extra = GameObject::Create("Extra", prefab->transform());
        extra->transform()->SetLocalPosition({0.3f, 0, 0});
        extra->AddComponent<SphereCollider>()->radius = 0.15f;
        prefab->AddComponent<Meddler>();
        Meddler::prefab = prefab;
        Floor();
        for (int i = 0; i < 12; ++i) {
            GameObject* g = i % 3 == 0 ? Ball("Ball", {0, 1.0f + i, static_cast<float>(i % 5) - 2}, 0.3f)
                                       : Box("Box", {0, 1.0f + i, static_cast<float>(i % 4) - 2}, {0.5f, 0.5f, 0.5f});
            g->AddComponent<Meddler>();
            pool.push_back(g);
            // Objects 1, 5 and 9 hang on their predecessors 0, 4 and 8. No step has run yet, so
            // pool indices still equal i.
            if (i % 4 == 1) {
                auto* cj = g->AddComponent<CharacterJoint>();
                cj->connectedBody = Body(pool[static_cast<std::size_t>(i - 1)].get());
            }
        }
        for (int frame = 0; frame < 400; ++frame) {
            Steps(1);
            if (frame % 7 == 0) {
                // Frames 0, 7, ... 399 add 58 copies per seed, and these do join the pool.
                pool.push_back(Instantiate(prefab, {0, 5, static_cast<float>(frame % 9) - 4}, Quaternion::identity()));
            }
            // The results are dropped; what matters is that queries run against a world full of
            // fresh changes.
            if (frame % 11 == 0) Physics::OverlapSphere({0, 1, 0}, 3);
            if (frame % 13 == 0) Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}), 20);
        }
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
            EXPECT_TRUE(rb->position().IsFinite()) << rb->name();
            EXPECT_TRUE(rb->transform()->position().IsFinite()) << rb->name();
        }
        // The pool is local to this round, so the pointer must not outlive it.
        Meddler::pool = nullptr;
    }
    // The total over the three seeds. It guards against a run that passes because hardly anything
    // happened.
    EXPECT_GT(meddled, 1000);
}

}  // namespace rb::test
