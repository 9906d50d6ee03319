#include "labs/stickman_lab.h"

#include "platform/input.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_movement.h"
#include "stickman/character_posture.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(StickmanLab, Component) {
    t.Field("stickmen", &StickmanLab::stickmen);
    t.Field("colors", &StickmanLab::colors);
    t.Field("outfit", &StickmanLab::outfit);
    t.Field("health", &StickmanLab::health);
    t.Field("outfitIds", &StickmanLab::outfitIds);
}

namespace {
float LowestFoot(const CharacterInformation& s) {
    float lowest = Mathf::Infinity;
    for (const auto& r : s.rigidbodies)
        if (r) lowest = std::min(lowest, r->position().y);
    return lowest;
}
}  // namespace

float StickmanLab::HeadAboveFeet(const CharacterInformation& s) const {
    if (!s.headTransform) return 0;
    return s.headTransform->position().y - LowestFoot(s);
}

void StickmanLab::Awake() {
    // Fighter i and its whole tree live on layer 9 + i.
    for (std::size_t i = 0; i < stickmen.size(); ++i)
        if (stickmen[i]) stickmen[i]->gameObject()->SetLayerRecursively(9 + static_cast<int>(i));
}

void StickmanLab::Start() {
    for (std::size_t i = 0; i < stickmen.size(); ++i) {
        auto& s = stickmen[i];
        if (!s) continue;
        OutfitData od = outfit;
        if (i < outfitIds.size()) od.id = outfitIds[i];
        s->SetOutFit(od);
        if (i < colors.size()) s->SetColor(colors[i]);
        if (s->characterHealth) {
            s->characterHealth->Respawn(health);
            s->characterHealth->SetHealthBar(1, i < colors.size() ? colors[i] : Color::white());
        }
        standingHeight_.push_back(HeadAboveFeet(*s));
        startZ_.push_back(s->mainRig ? s->mainRig->position().z : 0);
        if (i > 0 && s->characterHealth) {
            hitTokens_.push_back(s->characterHealth->OnStickmanTakeDamage.Add(
                [this](CharacterInformation* a, float d) { CountHit(a, d); }));
        }
    }
    if (!stickmen.empty() && stickmen[0] && stickmen[0]->mainRig) standingRig_ = stickmen[0]->mainRig->position().y;
    StartRoutine(MeasureAfterPinning(), "lab measurements");
}

void StickmanLab::OnDestroy() {
    for (std::size_t i = 1, k = 0; i < stickmen.size() && k < hitTokens_.size(); ++i, ++k)
        if (stickmen[i] && stickmen[i]->characterHealth) stickmen[i]->characterHealth->OnStickmanTakeDamage.Remove(hitTokens_[k]);
}

void StickmanLab::CountHit(CharacterInformation*, float) {
    ++hits_;
    Application::SetProbe("hits_landed", hits_);
}

void StickmanLab::AimAtNearest(CharacterInformation& s) {
    if (!s.aimHelper) return;
    CharacterInformation* best = nullptr;
    float bestD = 1000;
    for (auto& o : stickmen) {
        if (!o || o.get() == &s || !o->isAlive || !o->mainRig || !s.mainRig) continue;
        float d = Vector3::Distance(o->mainRig->position(), s.mainRig->position());
        if (d < bestD) { bestD = d; best = o.get(); }
    }
    if (best) s.aimHelper->TargetAim(best->mainRig->position());
}

void StickmanLab::FixedUpdate() {
    if (stickmen.empty() || !stickmen[0]) return;
    CharacterInformation& s = *stickmen[0];
    if (!s.isAlive) return;
    AimAtNearest(s);
    auto* step = s.GetComponent<CharacterStep>();
    auto* move = s.characterMovement.get();
    bool left = Input::GetButton("walk_left"), right = Input::GetButton("walk_right");
    if (left && step && move) {
        step->PlayRunAnimation();
        move->Move(1);
    } else if (right && step && move) {
        step->PlayRunAnimation();
        move->Move(-1);
    } else if (step) {
        step->StopRunAnimation();
    }
    if (Input::GetButton("attack"))
        if (auto* f = s.GetComponent<CharacterFighting>()) f->Attack();
}

void StickmanLab::Jump(CharacterInformation& s) {
    if (!s.isAlive || !s.characterMovement) return;
    // The player's jump bookkeeping: ground (with 0.2 s of grace) or wall jumps, then one air jump.
    if (s.sinceGrounded < s.sinceWall) s.wallNormal = Vector3::zero();
    if (s.isGrounded || s.sinceGrounded < 0.2f || s.wallNormal != Vector3::zero()) {
        s.jumpTick = 1;
    } else if (s.jumpTick < 1) {
        return;
    } else {
        s.jumpTick -= 1;
    }
    s.sinceGrounded = 1;
    s.sinceWall = 1;
    s.sinceJumped = 0;
    s.characterMovement->Jump(false, false);
}

void StickmanLab::Update() {
    if (stickmen.empty() || !stickmen[0]) return;
    CharacterInformation& s = *stickmen[0];
    if (Input::GetButtonDown("jump")) Jump(s);
    if (Input::GetButtonDown("kill") && s.characterHealth && s.isAlive) s.characterHealth->TakeDamage(10000, nullptr, false);
    if (Input::GetButtonDown("respawn") && s.characterHealth && !s.isAlive) s.characterHealth->Respawn(-1);

    // Walk bookkeeping: each stretch walked in one direction counts from where it began.
    int dir = Input::GetButton("walk_left") ? 1 : (Input::GetButton("walk_right") ? -1 : 0);
    float z = s.mainRig ? s.mainRig->position().z : 0;
    if (dir != walkDir_) {
        walkDir_ = dir;
        walkStartZ_ = z;
    }
    if (dir > 0) {
        walkedPlus_ = true;
        bestPlus_ = std::max(bestPlus_, z - walkStartZ_);
    } else if (dir < 0) {
        walkedMinus_ = true;
        bestMinus_ = std::max(bestMinus_, walkStartZ_ - z);
    }
    if (auto* rot = s.GetComponent<CharacterRotation>(); rot && rot->hip && dir != 0) {
        float fz = rot->hip->transform()->forward().z;
        if (dir > 0 && fz > 0.7f) facedLeft_ = true;
        if (dir < 0 && fz < -0.7f) facedRight_ = true;
    }
    if (walkedPlus_ || walkedMinus_) {
        float d = walkedPlus_ && walkedMinus_ ? std::min(bestPlus_, bestMinus_) : std::max(bestPlus_, bestMinus_);
        Application::SetProbe("walk_distance", d);
        Application::SetProbe("faced_left", facedLeft_ ? 1 : 0);
        Application::SetProbe("faced_right", facedRight_ ? 1 : 0);
    }
    if (s.mainRig && s.isAlive) {
        jumpHeight_ = std::max(jumpHeight_, s.mainRig->position().y - standingRig_);
        Application::SetProbe("jump_height", jumpHeight_);
    }
}

Routine StickmanLab::MeasureAfterPinning() {
    for (;;) {
        co_await EndOfFrame();
        ++frames_;
        bool upright = true;
        for (std::size_t i = 0; i < stickmen.size(); ++i) {
            auto& s = stickmen[i];
            if (!s) continue;
            for (auto& r : s->rigidbodies) {
                if (!r) continue;
                Vector3 p = r->transform()->position();
                if (!p.IsFinite() || !r->velocity().IsFinite()) ++nanCount_;
                else maxPlaneOffset_ = std::max(maxPlaneOffset_, std::fabs(p.x));
            }
            if (s->isAlive && i < standingHeight_.size() && HeadAboveFeet(*s) < 0.75f * standingHeight_[i]) upright = false;
        }
        if (upright) ++uprightFrames_;
        // The fighters nobody drives should stay where they were put.
        for (std::size_t i = 1; i < stickmen.size() && i < startZ_.size(); ++i)
            if (stickmen[i] && stickmen[i]->mainRig)
                idleDrift_ = std::max(idleDrift_, std::fabs(stickmen[i]->mainRig->position().z - startZ_[i]));
        Application::SetProbe("idle_drift", idleDrift_);
        Application::SetProbe("upright_ratio", static_cast<double>(uprightFrames_) / frames_);
        Application::SetProbe("nan_count", nanCount_);
        Application::SetProbe("max_plane_offset", maxPlaneOffset_);
        Application::SetProbe("hits_landed", hits_);
        if (stickmen.size() > 1 && stickmen[1] && stickmen[1]->characterHealth)
            Application::SetProbe("stickman1_health", stickmen[1]->characterHealth->currentHealth);
    }
}

}  // namespace rb
