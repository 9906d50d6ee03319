// An exploding crate. It blows up when a projectile or another blast reaches it, or by itself
// after a delay when it is self-timed. Its blast is a child Explosion with a fixed damage and
// reach; a crate blown in someone's name credits them with everything its blast does.
#pragma once

#include "platform/core.h"

namespace rb {

class CharacterInformation;
class Explosion;

class BombCrate : public Component {
    RB_TYPE(BombCrate)
public:
    // Scene fields
    bool auto_ = false;        // "auto" in data: explodes by itself after explodeAfter seconds
    float explodeAfter = 5;    // seconds left before a self-timed crate explodes; counts down

    // Runtime state
    Ref<Explosion> explode;    // the first Explosion among the children, found before the first frame
    float damage = kDamage;

    void Start() override;
    void Update() override;
    // Explodes now in `shooter`'s name (empty: nobody's). The crate is gone afterwards.
    void Blow(CharacterInformation* shooter);

    // Every crate hits as hard and reaches as far, whatever its template says.
    static constexpr float kDamage = 75;
    static constexpr float kRadius = 6;
    // The detached blast stays this long for its effect and sound.
    static constexpr float kBlastLingers = 4;

private:
    void Prepare();
    bool prepared_ = false;
    bool blown_ = false;
};

}  // namespace rb
