// Objects, references, copies, events and random numbers.
#include "support/support.h"

namespace rb {

// Holds single references of three kinds and a list of them, so that one Instantiate call
// exercises the redirection of each.
class Linker : public Component {
    RB_TYPE(Linker)
public:
    Ref<GameObject> otherObject;
    Ref<Linker> otherLinker;
    Ref<Transform> someTransform;
    std::vector<Ref<Linker>> many;
    float value = 1;
    // Left out of RB_REFLECT below, so a copy does not receive it: the original holds 5 and its
    // copy reads 0.
    int notDeclared = 0;
    // Static, so it outlives objects and tests; a test that reads it must set it to 0 first.
    static inline int awakeSawCopiedRefs = 0;
    // Counts when the linked Linker shares this object's root. A link that is still empty, or that
    // leads out of the tree, does not count.
    void Awake() override {
        // Awake runs only after every reference of the copy is redirected.
        if (otherLinker && otherLinker->gameObject()->transform()->root() == transform()->root()) ++awakeSawCopiedRefs;
    }
};
RB_REFLECT(Linker, Component) {
    t.Field("otherObject", &Linker::otherObject);
    t.Field("otherLinker", &Linker::otherLinker);
    t.Field("someTransform", &Linker::someTransform);
    t.Field("many", &Linker::many);
    t.Field("value", &Linker::value);
}

using Objects = test::World;

TEST_F(Objects, RefTurnsFalseOnDestroyAndNeverMatchesAReusedSlot) {
    GameObject* a = GameObject::Create("a");
    auto* l = a->AddComponent<Linker>();
    Ref<GameObject> ra = a;
    Ref<Linker> rl = l;
    Ref<Transform> rt = a->transform();
    EXPECT_TRUE(ra && rl && rt);
    Destroy(a);
    // The references must read false right after Destroy, before a frame has passed.
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rl);
    EXPECT_FALSE(rt);
    Frames(1);
    // Slots are reused; the generation keeps old handles dead.
    for (int i = 0; i < 10; ++i) GameObject::Create("filler")->AddComponent<Linker>();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rl);
    EXPECT_EQ(Ref<GameObject>(), nullptr);
}

TEST_F(Objects, DeadRefDereferenceStopsWithAMessage) {
    GameObject* a = GameObject::Create("a");
    Ref<Linker> rl = a->AddComponent<Linker>();
    Destroy(a);
    // The statement runs in a child process, and the pattern is matched against its error output.
    // The wildcards leave room for however the type name is spelled.
    EXPECT_DEATH({ rl->value = 2; }, "Ref<.*Linker.*> was used after its target was destroyed");
}

TEST_F(Objects, InstantiateRedirectsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("outside");
    auto* outsideLinker = outside->AddComponent<Linker>();
    GameObject* root = GameObject::Create("root");
    GameObject* arm = GameObject::Create("arm", root->transform());
    GameObject* hand = GameObject::Create("hand", arm->transform());
    auto* lr = root->AddComponent<Linker>();
    auto* lh = hand->AddComponent<Linker>();
    lr->otherObject = hand;
    lr->otherLinker = lh;
    lr->someTransform = arm->transform();
    // One list with an inner target, an outer one and the component itself, so redirection has to
    // be decided for each element.
    lr->many = {lh, outsideLinker, lr};
    lr->value = 7;
    lr->notDeclared = 5;
    // The hand links out of the tree except for someTransform, which points up to the root and so
    // must be redirected in the copy.
    lh->otherObject = outside;
    lh->otherLinker = outsideLinker;
    lh->someTransform = root->transform();
    // Reset after the originals are built, so that the count covers the copies alone.
    Linker::awakeSawCopiedRefs = 0;

    GameObject* copy = Instantiate(root, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    // The path starts below the transform it is called on, so the root's own name is not part of
    // it.
    GameObject* copyHand = copy->transform()->Find("arm/hand")->gameObject();
    auto* cr = copy->GetComponent<Linker>();
    auto* ch = copyHand->GetComponent<Linker>();
    ASSERT_TRUE(cr && ch);
    EXPECT_EQ(cr->otherObject.get(), copyHand);
    EXPECT_EQ(cr->otherLinker.get(), ch);
    EXPECT_EQ(cr->someTransform.get(), copy->transform()->Find("arm"));
    // Stops the test on a wrong size, before the elements are indexed.
    ASSERT_EQ(cr->many.size(), 3u);
    EXPECT_EQ(cr->many[0].get(), ch);
    EXPECT_EQ(cr->many[1].get(), outsideLinker) << "references out of the tree keep their target";
    EXPECT_EQ(cr->many[2].get(), cr);
    EXPECT_EQ(ch->otherObject.get(), outside);
    EXPECT_EQ(ch->otherLinker.get(), outsideLinker);
    EXPECT_EQ(ch->someTransform.get(), copy->transform());
    EXPECT_EQ(cr->value, 7);
    EXPECT_EQ(cr->notDeclared, 0) << "undeclared members start at their defaults";
    // The root copy links to the hand copy under the same root and counts; the hand copy links to
    // the outside object and does not.
    EXPECT_EQ(Linker::awakeSawCopiedRefs, 1);
    EXPECT_NEAR(Vector3::Distance(copy->transform()->position(), {1, 2, 3}), 0, 1e-5);
    EXPECT_NEAR(copy->transform()->eulerAngles().y, 90, 1e-3);
    // The original is untouched.
    EXPECT_EQ(lr->otherLinker.get(), lh);
}

TEST_F(Objects, InstantiateAComponentReturnsItsCounterpart) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    a->AddComponent<Linker>();
    auto* second = a->AddComponent<Linker>();
    // The object carries two Linkers. A lookup by type that returned the copy of the first one
    // would give the default 1 instead of 42.
    second->value = 42;
    Linker* c = Instantiate(second);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, second);
    EXPECT_EQ(c->value, 42);
}

TEST_F(Objects, InactiveOriginalGivesAnInactiveCopyThatWakesWhenActivated) {
    GameObject* src = GameObject::Create("src");
    src->AddComponent<Linker>();
    src->SetActive(false);
    GameObject* copy = Instantiate(src);
    EXPECT_FALSE(copy->activeSelf());
    // The search skips inactive objects unless true is passed; then it finds both the original and
    // the copy.
    EXPECT_TRUE(FindObjectsOfType<Linker>().empty());
    EXPECT_EQ(FindObjectsOfType<Linker>(true).size(), 2u);
    copy->SetActive(true);
    // The original stays inactive, so the plain search finds just the copy.
    EXPECT_EQ(FindObjectsOfType<Linker>().size(), 1u);
}

TEST_F(Objects, ComponentLookupsWalkChildrenAndParents) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    auto* l = leaf->AddComponent<Linker>();
    EXPECT_EQ(root->GetComponentInChildren<Linker>(), l);
    EXPECT_EQ(leaf->GetComponentInParent<Linker>(), l);
    auto* rl = root->AddComponent<Linker>();
    // The upward search begins at the object itself, so leaf finds its own Transform before its
    // parent's.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(mid->GetComponentInParent<Linker>(), rl);
    mid->SetActive(false);
    // Switching mid off also hides leaf below it, which leaves the root's own Linker; passing true
    // brings leaf's back.
    EXPECT_EQ(root->GetComponentsInChildren<Linker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Linker>(true).size(), 2u);
    leaf->SetLayer(9);
    leaf->tag = "Player";
    EXPECT_TRUE(leaf->CompareTag("Player"));
    EXPECT_EQ(leaf->layer(), 9);
    // mid is still inactive here, so this also shows that the layer reaches objects below an
    // inactive one.
    root->SetLayerRecursively(12);
    EXPECT_EQ(leaf->layer(), 12);
}

TEST_F(Objects, ParentingKeepsTheWorldPoseAndLocalPointsConvert) {
    GameObject* p = GameObject::Create("p");
    p->transform()->SetPositionAndRotation({0, 1, 2}, Quaternion::Euler(0, 90, 0));
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("c");
    c->transform()->SetPosition({0, 3, 2});
    c->transform()->SetParent(p->transform());
    EXPECT_NEAR(Vector3::Distance(c->transform()->position(), {0, 3, 2}), 0, 1e-5);
    // The child is {0, 2, 0} from its parent in world space. Yaw leaves y alone and the scale of 2
    // halves it, giving {0, 1, 0}.
    EXPECT_NEAR(Vector3::Distance(c->transform()->localPosition(), {0, 1, 0}), 0, 1e-5);
    Vector3 local{0.5f, -1, 3};
    Vector3 world = p->transform()->TransformPoint(local);
    EXPECT_NEAR(Vector3::Distance(p->transform()->InverseTransformPoint(world), local), 0, 1e-5);
    // Yaw 90: local +z points to world +x.
    EXPECT_NEAR(Vector3::Distance(p->transform()->forward(), {1, 0, 0}), 0, 1e-5);
    p->transform()->SetPosition({0, 0, 0});
    // The local position {0, 1, 0} is kept and scaled by 2, so the child follows its parent to {0,
    // 2, 0}.
    EXPECT_NEAR(Vector3::Distance(c->transform()->position(), {0, 2, 0}), 0, 1e-5);
}

// A listener of an event that removes itself while the event runs.
class Listener : public Component {
    RB_TYPE(Listener)
public:
    Event<int>* ev = nullptr;
    int calls = 0;
    bool removeSelf = false;
    void Heard(int) {
        ++calls;
        if (removeSelf) ev->Remove(this, &Listener::Heard);
    }
};
RB_REFLECT(Listener, Component) {}

// Each Invoke works on the listeners present when it starts: removing one during the call does not
// make another miss its turn, and adding one does not extend the call.
TEST_F(Objects, EventRunsEveryListenerOfItsSnapshotOnce) {
    Event<int> ev;
    std::vector<Listener*> ls;
    for (int i = 0; i < 3; ++i) {
        auto* l = GameObject::Create("l")->AddComponent<Listener>();
        l->ev = &ev;
        ls.push_back(l);
        ev.Add(l, &Listener::Heard);
    }
    ls[0]->removeSelf = true;
    int lateCalls = 0;
    // Each call of the outer listener adds one more inner listener. The first Invoke adds one, and
    // the second runs that one and adds another, so lateCalls is then 1.
    ev.Add([&](int) { ev.Add([&](int) { ++lateCalls; }); });  // added during the invoke: next time
    ev.Invoke(1);
    for (auto* l : ls) EXPECT_EQ(l->calls, 1);
    EXPECT_EQ(lateCalls, 0);
    ev.Invoke(2);
    EXPECT_EQ(ls[0]->calls, 1) << "removed itself";
    EXPECT_EQ(ls[1]->calls, 2);
    EXPECT_EQ(lateCalls, 1);
    // A destroyed listener is skipped.
    Destroy(ls[2]->gameObject());
    Frames(1);
    ev.Invoke(3);
    EXPECT_EQ(ls[1]->calls, 3);
    // Remove finds the entry by the same object and method pair that was given to Add.
    ev.Remove(ls[1], &Listener::Heard);
    ev.Invoke(4);
    EXPECT_EQ(ls[1]->calls, 3);
}

TEST_F(Objects, RandomRangesKeepTheirEnds) {
    // A fixed seed makes the draws, and so the result of the loops below, repeatable.
    Random::InitState(7);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 3000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the upper end of an integer range is excluded";
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty range gives back its lower end, although the upper end is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    // Between two neighbouring floats every draw rounds to one end: both must appear.
    float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
    bool lo = false, hi = false;
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Range(a, b);
        // No float lies between the two ends, so any other value would be outside the range.
        ASSERT_TRUE(v == a || v == b);
        (v == a ? lo : hi) = true;
    }
    EXPECT_TRUE(lo && hi) << "the float range includes both ends";
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
    Random::InitState(99);
    // The wide range makes it unlikely that two different sequences agree by chance.
    int first = Random::Range(0, 1000000);
    Random::InitState(99);
    EXPECT_EQ(Random::Range(0, 1000000), first) << "the same seed gives the same run";
}

}  // namespace rb
