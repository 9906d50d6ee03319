// The camera-shake entry point that explosions, attacks and jumps call. It accepts the shake and
// does not move the camera; one lives in every scene where stickmen fight.
#pragma once

#include "platform/core.h"

namespace rb {

class CameraShakeController : public Component {
    RB_TYPE(CameraShakeController)
public:
    // The live controller, or null.
    static CameraShakeController* Instance() { return _instance.get(); }
    void AddShake(Vector3 direction);
    void Awake() override;

private:
    inline static Ref<CameraShakeController> _instance;
};

}  // namespace rb
