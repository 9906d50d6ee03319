// The step keeps its buffers: once a scene has settled, stepping it allocates nothing.
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/physics_world.h"
#include "physics_support.h"

namespace {
// Atomic because operator new can be called from several threads at once.
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the test program (Bullet's own pools use malloc and are not counted).
// Every form of new and delete is replaced so that the pairs match.
namespace {
void* Counted(std::size_t n, std::size_t align = 0) {
    ++allocations;
    // aligned_alloc wants a size that is a multiple of the alignment, so 40 bytes at 32 become 64.
    // A plain request for 0 bytes asks for 1, since malloc(0) may return null, which would be
    // taken for a failure.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace
void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return Counted(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Counted(n, static_cast<std::size_t>(a)); }
// Memory from malloc and from aligned_alloc both go back through free, so every form of delete can
// ignore its size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace rb::test {

using Steady = PhysicsTest;

TEST_F(Steady, SettledStepsAllocateNothing) {
    Floor();
    for (int i = 0; i < 6; ++i) {
        GameObject* top = Box("Top", {0, 3, 2.0f * i}, {0.3f, 0.3f, 0.3f});
        top->SetLayer(9 + i % 4);
        Body(top)->isKinematic = true;
        GameObject* link = Box("Link", {0, 2.4f, 2.0f * i}, {0.2f, 0.9f, 0.2f});
        link->SetLayer(9 + i % 4);
        auto* j = link->AddComponent<CharacterJoint>();
        j->connectedBody = Body(top);
        // The link's top end, at 2.4 + 0.45 = 2.85, level with the underside of its holder.
        j->anchor = {0, 0.45f, 0};
        j->twistLimitSpring = {5, 1};  // a soft limit: toggled every step
        Body(link)->SetAngularVelocity({3, 0, 0});
        // A threshold of 0 keeps the balls from going to sleep, so the measured steps still have
        // contacts to solve.
        Ball("Ball", {0, 0.3f, 2.0f * i + 0.7f}, 0.3f)->GetComponent<Rigidbody>()->sleepThreshold = 0;
    }
    // Gathered before the count starts, because the search and the growing vector allocate.
    std::vector<Rigidbody*> balls;
    for (Rigidbody* rb : FindObjectsOfType<Rigidbody>())
        if (rb->gameObject()->name == "Ball") balls.push_back(rb);
    // A second of warm-up lets the buffers grow to the size this scene needs.
    Steps(60);
    long before = allocations.load();
    for (int i = 0; i < 120; ++i) {
        // The push turns round every 20 steps, so the balls keep moving but stay near their
        // places.
        for (Rigidbody* rb : balls) rb->AddForce({0, 0, i % 40 < 20 ? 3.0f : -3.0f}, ForceMode::Acceleration);
        // Steps the physics world directly, so that the rest of a frame does not enter the count.
        PhysicsWorld::Get().Simulate(1.0f / 60.0f);
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace rb::test
