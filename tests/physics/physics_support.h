// Shared by the physics tests: the world fixture counting its steps, bodies made in one line, and a
// recording contact listener.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "support/support.h"

namespace rb::test {

// Records every contact event its object receives, in order.
class ContactRecorder : public Component {
    RB_TYPE(ContactRecorder)
public:
    struct Entry {
        char kind;  // 'E'nter, 'S'tay, 'X' exit
        long step;
        std::string other;
        int contacts;
        Vector3 normal;  // of the first contact point
        Vector3 point;
        Vector3 relativeVelocity;
        bool otherHasBody;
    };
    std::vector<Entry> log;
    int Count(char kind, const std::string& other = {}) const;
    void OnCollisionEnter(const Collision& c) override { Add('E', c); }
    void OnCollisionStay(const Collision& c) override { Add('S', c); }
    void OnCollisionExit(const Collision& c) override { Add('X', c); }

private:
    void Add(char kind, const Collision& c);
};

// The world fixture (warnings land in `log`), stepped one frame at a time.
class PhysicsTest : public World {
protected:
    // One frame of 1/60 s: one fixed step at the default settings.
    void Steps(int n = 1);
    long step() const { return steps_; }

public:
    static GameObject* Floor(float top = 0, float halfWidth = 20);
    static GameObject* Ball(const std::string& name, Vector3 pos, float radius = 0.5f, float mass = 1);
    static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, float mass = 1);
    static Rigidbody* Body(GameObject* g) { return g->GetComponent<Rigidbody>(); }

private:
    long steps_ = 0;
};

}  // namespace rb::test
