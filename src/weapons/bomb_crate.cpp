#include "weapons/bomb_crate.h"

#include "platform/physics.h"
#include "weapons/explosion.h"

namespace rb {

RB_REFLECT(BombCrate, Component) {
    t.Field("explode", &BombCrate::explode);
    t.Field("damage", &BombCrate::damage);
    t.Field("auto", &BombCrate::auto_);
    t.Field("explodeAfter", &BombCrate::explodeAfter);
}

void BombCrate::Start() { Prepare(); }

// The crate's own numbers win over the template's, so every crate is as dangerous as the next.
void BombCrate::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    damage = kDamage;
    explode = GetComponentInChildren<Explosion>(true);
    if (explode) {
        explode->radius = kRadius;
        explode->damage = kDamage;
    }
}

void BombCrate::Update() {
    if (!auto_) return;
    explodeAfter -= Time::deltaTime();
    if (explodeAfter <= 0) Blow(nullptr);
}

void BombCrate::Blow(CharacterInformation* shooter) {
    if (blown_) return;
    blown_ = true;
    // A crate blown before its first frame still goes off with its own numbers.
    Prepare();
    // Off first, so that no blast (its own included) finds this crate again.
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
    if (Explosion* e = explode.get()) {
        e->SetDamager(shooter, damage);
        e->transform()->SetParent(nullptr);
        e->Explode();
        Destroy(e->gameObject(), kBlastLingers);
    }
    Destroy(gameObject());
}

}  // namespace rb
