/*
 * Spawns, moves and retires particles. PlaySelf starts a cycle at time 0; each Simulate call first
 * ages and moves the living particles, then emits through EmitOne what the bursts and the steady
 * rate owe for that step. Stopping ends emission only, so particles already out live on unless
 * they are cleared. Positions are kept in world space: moving the object later does not drag its
 * old particles along.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include "platform/render.h"

namespace rb {

RB_REFLECT_RECORD(ParticleBurst) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
}

RB_REFLECT(ParticleSystem, Renderer) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startLifetimeMin", &ParticleSystem::startLifetimeMin);
    t.Field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
    t.Field("startSpeedMin", &ParticleSystem::startSpeedMin);
    t.Field("startSpeedMax", &ParticleSystem::startSpeedMax);
    t.Field("startSizeMin", &ParticleSystem::startSizeMin);
    t.Field("startSizeMax", &ParticleSystem::startSizeMax);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("drag", &ParticleSystem::drag);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("colorStart", &ParticleSystem::colorStart);
    t.Field("colorEnd", &ParticleSystem::colorEnd);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("sprite", &ParticleSystem::sprite);
    t.Op("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::PlayOp));
    t.Op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopOp));
}

namespace {
// Effects draw from their own generator, so adding one never shifts the game's random sequence.
std::mt19937& Rng() {
    // The seed is fixed, so the same sequence of draws gives the same effects. The particle
    // systems share this generator, and their order of emission therefore matters too.
    static std::mt19937 g(0x5eed);
    return g;
}
float Uniform(float a, float b) {
    // An equal or reversed range gives a and uses up no random number; setting minimum and maximum
    // alike makes a constant.
    if (b <= a) return a;
    return std::uniform_real_distribution<float>(a, b)(Rng());
}
Vector3 RandomUnit() {
    for (;;) {
        Vector3 v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        // Keeping only points inside the unit ball makes directions even; scaling points of the
        // whole cube would crowd them towards its corners. Very short vectors are refused because
        // dividing by their length is inexact.
        float m = v.sqrMagnitude();
        if (m > 1e-4f && m <= 1) return v / std::sqrt(m);
    }
}
}  // namespace

void ParticleSystem::OnEnable() {
    // The base call puts this system on the RenderWorld list, through which AfterLateUpdate finds
    // it and calls Simulate.
    Renderer::OnEnable();
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::PlaySelf() {
    playedOnce_ = true;
    // Play during a running cycle changes nothing, so calling it repeatedly does not restart the
    // bursts.
    if (emitting_) return;
    emitting_ = true;
    time_ = 0;
    nextBurst_ = 0;
    rateDebt_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    auto stop = [behavior](ParticleSystem* p) {
        p->emitting_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
    };
    if (!withChildren) {
        stop(this);
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) stop(p);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        particles_.clear();
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) p->particles_.clear();
}

// Works whether or not the system is playing. EmitOne checks maxParticles for each particle, so
// the surplus is dropped, and a count of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    const Transform* t = transform();
    Quaternion q = t->rotation();
    Vector3 dir;
    switch (shape) {
        case ParticleShape::Cone: {
            // A direction within the cone around the object's forward axis.
            float half = Mathf::Clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
            // An even cosine spreads directions evenly over the cap, where an even angle would
            // crowd the axis. A shapeAngle of 60 gives cosines from 0.5 to 1; 180 covers the whole
            // sphere.
            float cosT = Uniform(std::cos(half), 1.0f);
            float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
            float phi = Uniform(0, 2 * Mathf::PI);
            dir = q * Vector3{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
            break;
        }
        // No rotation is needed: an even sphere is the same however the object is turned.
        case ParticleShape::Sphere: dir = RandomUnit(); break;
        case ParticleShape::Circle: {
            float phi = Uniform(0, 2 * Mathf::PI);
            dir = {0, std::sin(phi), std::cos(phi)};
            break;
        }
    }
    Vector3 offset;
    if (shapeRadius > 0) {
        if (shape == ParticleShape::Cone) {
            // A point on the disc across the cone's base.
            float r = shapeRadius * std::sqrt(Uniform(0, 1)), a = Uniform(0, 2 * Mathf::PI);
            // The square root makes the points even over the area: a quarter of them fall within
            // half the radius, which is a quarter of the disc.
            offset = q * Vector3{r * std::cos(a), r * std::sin(a), 0};
        } else {
            offset = dir * Uniform(0, shapeRadius);
        }
    }
    Particle p;
    p.position = t->position() + offset;
    p.velocity = dir * Uniform(startSpeedMin, startSpeedMax);
    // Kept above zero because Simulate divides the age by it.
    p.lifetime = std::max(0.01f, Uniform(startLifetimeMin, startLifetimeMax));
    p.birthSize = p.size = Uniform(startSizeMin, startSizeMax);
    p.birthColor = startColor;
    p.color = startColor * colorStart;
    particles_.push_back(p);
    ++emitted_;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0 || (!emitting_ && particles_.empty())) return;
    const float g = -9.81f * gravityModifier;
    // Clamped so that strong drag in a long step stops a particle instead of reversing it: drag 5
    // with dt 0.3 would give -0.5.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    const bool sized = !sizeOverLifetime.keys.empty();
    // Survivors are packed to the front in their old order. w never passes i, so no particle is
    // overwritten before it is read.
    std::size_t w = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y += g * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        float f = p.age / p.lifetime;
        // Colour and size are worked out from the birth values; applying the curves to the current
        // values would compound them step after step.
        p.color = p.birthColor * Color::Lerp(colorStart, colorEnd, f);
        p.size = sized ? p.birthSize * sizeOverLifetime.Evaluate(f) : p.birthSize;
        particles_[w++] = p;
    }
    particles_.resize(w);
    // Emission follows the movement, so new particles are first seen at their starting point with
    // age 0.
    if (!emitting_) return;
    float t0 = time_, t1 = time_ + dt;
    float len = std::max(0.001f, duration);
    // One pass per cycle the step touches. With len 1, time_ 0.9 and dt 0.3, the first pass covers
    // 0.9 to 1 and the second 0 to 0.2.
    for (;;) {
        float end = std::min(t1, len);
        // Bursts must be sorted by time, since nextBurst_ only moves forward. One exactly at end
        // waits for the next step, except at the cycle's end: with a duration of 1, the extra 1e-6
        // lets a burst at 1 fire.
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < end + (end >= len ? 1e-6f : 0.0f)) {
            if (bursts[nextBurst_].time >= t0 || t0 == 0) Emit(bursts[nextBurst_].count);
            ++nextBurst_;
        }
        // Fractions carry over: 10 a second at 60 steps a second adds about 0.17 each time, so a
        // particle comes about every sixth step.
        rateDebt_ += rateOverTime * (end - t0);
        while (rateDebt_ >= 1) {
            EmitOne();
            rateDebt_ -= 1;
        }
        if (t1 < len) {
            time_ = t1;
            return;
        }
        if (!looping) {
            emitting_ = false;
            time_ = len;
            return;
        }
        // The next cycle starts where this one ended.
        t1 -= len;
        t0 = 0;
        nextBurst_ = 0;
        // The step ended right on the boundary; a burst at 0 is left to the next step.
        if (t1 <= 0) {
            time_ = 0;
            return;
        }
    }
}

}  // namespace rb
