// Finding components by type: the runtime's per-type lists and the remembered casts answer exactly
// what a walk over every live component with dynamic_cast answers, in the same order.
#include "support/support.h"

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace rb {

class Marker : public Component {
    RB_TYPE(Marker)
public:
    int n = 0;
};
RB_REFLECT(Marker, Component) { t.Field("n", &Marker::n); }

class SpecialMarker : public Marker {
    RB_TYPE(SpecialMarker)
};
RB_REFLECT(SpecialMarker, Marker) {}

// Destroys the first Marker it finds at its first Update: a look-up asked while a frame runs.
class MarkerEater : public Component {
    RB_TYPE(MarkerEater)
public:
    void Update() override {
        if (Marker* m = FindObjectOfType<Marker>()) Destroy(m->gameObject());
    }
};
RB_REFLECT(MarkerEater, Component) {}

namespace {

// What the look-up answered before the lists: every live component, in order, cast.
template <class T>
std::vector<T*> Scanned(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : detail::LiveComponents()) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T>
void ExpectSameAsScan(const char* when) {
    for (bool inactive : {false, true}) {
        EXPECT_EQ(FindObjectsOfType<T>(inactive), Scanned<T>(inactive)) << when << (inactive ? " (with inactive)" : "");
        std::vector<T*> all = Scanned<T>(inactive);
        EXPECT_EQ(FindObjectOfType<T>(inactive), all.empty() ? nullptr : all.front()) << when;
    }
}

void ExpectAllSameAsScan(const char* when) {
    ExpectSameAsScan<Marker>(when);
    ExpectSameAsScan<SpecialMarker>(when);
    ExpectSameAsScan<Renderer>(when);
    ExpectSameAsScan<SpriteRenderer>(when);
    ExpectSameAsScan<Collider>(when);
    ExpectSameAsScan<MarkerEater>(when);
}

}  // namespace

using TypeLookups = test::World;

TEST_F(TypeLookups, ListsAnswerWhatAScanAnswersThroughJoinsDestructionsAndActivation) {
    // Components that exist before their type is first asked for, of several types and bases.
    std::vector<GameObject*> objs;
    for (int i = 0; i < 12; ++i) {
        GameObject* go = GameObject::Create("o" + std::to_string(i));
        if (i % 3 == 0) go->AddComponent<SpriteRenderer>();
        if (i % 4 == 1) go->AddComponent<LineRenderer>();
        if (i % 2 == 0) go->AddComponent<Marker>()->n = i;
        if (i % 5 == 2) go->AddComponent<SpecialMarker>()->n = i;
        if (i % 3 == 1) go->AddComponent<BoxCollider>();
        objs.push_back(go);
    }
    ExpectAllSameAsScan("first asked");
    // Joined after the lists exist: a child, a component added to an old object, a copy.
    GameObject* child = GameObject::Create("child", objs[3]->transform());
    child->AddComponent<SpecialMarker>();
    objs[1]->AddComponent<Marker>();
    Instantiate(objs[0]);
    ExpectAllSameAsScan("after joins");
    // Inactive objects are left out unless asked for; a disabled component is still found.
    objs[2]->SetActive(false);
    objs[3]->SetActive(false);  // and its child
    objs[4]->GetComponent<Marker>()->SetEnabled(false);
    ExpectAllSameAsScan("after deactivation");
    // Destroyed: gone at once, and freed at the end of the frame.
    Destroy(objs[0]);
    Destroy(objs[6]->GetComponent<Marker>());
    ExpectAllSameAsScan("destroyed, not yet freed");
    Frames(1);
    ExpectAllSameAsScan("freed");
    objs[2]->SetActive(true);
    ExpectAllSameAsScan("reactivated");
    // Many destructions in one frame, enough for the lifecycle list to squeeze its gaps out.
    for (int i = 0; i < 200; ++i) GameObject::Create("filler")->AddComponent<Marker>()->n = 1000 + i;
    ExpectAllSameAsScan("fillers");
    for (Marker* m : FindObjectsOfType<Marker>())
        if (m->n >= 1000 && m->n % 3 != 0) Destroy(m->gameObject());
    Frames(1);
    ExpectAllSameAsScan("after compaction");
    // Destroyed from inside a frame by a look-up's own answer.
    GameObject::Create("eater")->AddComponent<MarkerEater>();
    Frames(3);
    ExpectAllSameAsScan("eaten");
}

TEST_F(TypeLookups, RememberedCastsAgreeWithDynamicCastForEveryPairOfTypes) {
    // Enough classes that several share a slot of the remembered answers.
    GameObject* go = GameObject::Create("many");
    go->AddComponent<Marker>();
    go->AddComponent<SpecialMarker>();
    go->AddComponent<MarkerEater>();
    go->AddComponent<SpriteRenderer>();
    go->AddComponent<LineRenderer>();
    go->AddComponent<ParticleSystem>();
    go->AddComponent<BoxCollider>();
    go->AddComponent<SphereCollider>();
    go->AddComponent<CapsuleCollider>();
    go->AddComponent<Rigidbody>();
    go->AddComponent<Camera>();
    for (int round = 0; round < 3; ++round)  // the second and third rounds read remembered answers
        for (const auto& c : go->components()) {
            Component* k = c.get();
            EXPECT_EQ(ComponentAs<Marker>(k), dynamic_cast<Marker*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<SpecialMarker>(k), dynamic_cast<SpecialMarker*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<Renderer>(k), dynamic_cast<Renderer*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<SpriteRenderer>(k), dynamic_cast<SpriteRenderer*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<ParticleSystem>(k), dynamic_cast<ParticleSystem*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<Collider>(k), dynamic_cast<Collider*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<Transform>(k), dynamic_cast<Transform*>(k)) << k->GetType().name;
            EXPECT_EQ(ComponentAs<const Camera>(static_cast<const Component*>(k)), dynamic_cast<const Camera*>(k))
                << k->GetType().name;
        }
    EXPECT_EQ(go->GetComponent<Collider>(), go->GetComponent<BoxCollider>());
    std::vector<Marker*> markers;
    go->GetComponents<Marker>(markers);
    ASSERT_EQ(markers.size(), 2u);  // the marker and the special one, in order
    EXPECT_EQ(go->GetComponent<Marker>(), markers.front());
    EXPECT_EQ(ComponentAs<SpecialMarker>(markers.back()), markers.back());
}

}  // namespace rb
