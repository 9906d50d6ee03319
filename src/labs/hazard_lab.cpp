/*
 * Prepares the fighters for a run among the hazards, then publishes what happens to them. Awake
 * gives each fighter its own layer, and Start dresses it, respawns it and subscribes to its damage
 * event. Those callbacks raise hits_ as damage arrives, while Update publishes that total and
 * polls the rest. OnDestroy ends the subscriptions, whose callbacks hold a pointer to this
 * component.
 */
#include "labs/hazard_lab.h"

#include <string>

#include "platform/physics.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "weapons/unstable_platf.h"

namespace rb {

RB_REFLECT(HazardLab, Component) {
    t.Field("stickmen", &HazardLab::stickmen);
    t.Field("colors", &HazardLab::colors);
    t.Field("health", &HazardLab::health);
    t.Field("platforms", &HazardLab::platforms);
}

namespace {
// Fighter i and its whole tree live on layer kFirstFighterLayer + i.
constexpr int kFirstFighterLayer = 9;
}  // namespace

void HazardLab::Awake() {
    for (std::size_t i = 0; i < stickmen.size(); ++i)
        if (stickmen[i]) stickmen[i]->gameObject()->SetLayerRecursively(kFirstFighterLayer + static_cast<int>(i));
}

void HazardLab::Start() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        CharacterInformation* s = stickmen[i].get();
        if (!s) continue;
        Color c = i < colors.size() ? colors[i] : Color::white();
        s->SetOutFit(OutfitData{});
        s->SetColor(c);
        if (!s->characterHealth) continue;
        s->characterHealth->Respawn(health);
        s->characterHealth->SetHealthBar(1, c);
        CharacterHealth* h = s->characterHealth.get();
        // Health and token are kept together so that OnDestroy can remove exactly this callback
        // without going through stickmen again.
        listening_.push_back({h, h->OnStickmanTakeDamage.Add([this](CharacterInformation*, float) { ++hits_; })});
    }
}

void HazardLab::OnDestroy() {
    for (Listening& l : listening_)
        if (l.health) l.health->OnStickmanTakeDamage.Remove(l.token);
}

void HazardLab::Update() {
    int alive = 0;
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        CharacterInformation* s = stickmen[i].get();
        if (!s || !s->characterHealth) continue;
        if (s->isAlive) ++alive;
        // The index is the slot in stickmen, so an empty slot leaves a gap in the probe names.
        Application::SetProbe("health_" + std::to_string(i), s->characterHealth->currentHealth);
    }
    // Trying to drop is not enough: the body must also have stopped being kinematic.
    int fallen = 0;
    for (auto& p : platforms)
        if (p && p->tryingToDrop)
            if (auto* body = p->GetComponent<Rigidbody>(); body && !body->isKinematic) ++fallen;
    Application::SetProbe("alive", alive);
    Application::SetProbe("platforms_fallen", fallen);
    Application::SetProbe("hits_taken", hits_);
}

}  // namespace rb
