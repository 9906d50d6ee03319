// The camera-shake entry point that explosions, attacks and jumps reach. The live controller
// listens to the stickmen's shake requests (CharacterInformation::OnCameraShake); it accepts the
// shake and does not move the camera. One lives in every scene where stickmen fight.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class Showcase;

class CameraShakeController : public Component {
    RB_TYPE(CameraShakeController)
public:
    // Scene fields that nothing reads yet: the menu's showcase and a body, the links a camera that
    // followed the fight would need.
    Ref<Showcase> menuVisualEffect;
    Ref<Rigidbody> rig;

    // The live controller, or null.
    static CameraShakeController* Instance() { return _instance.get(); }
    void AddShake(Vector3 direction);
    void Awake() override;
    void OnDestroy() override;

private:
    // Runtime state
    inline static Ref<CameraShakeController> _instance;
};

}  // namespace rb
