#include "match/camera_shake_controller.h"

namespace rb {

RB_REFLECT(CameraShakeController, Component) {}

void CameraShakeController::AddShake(Vector3 /*direction*/) {}

void CameraShakeController::Awake() {
    if (_instance && _instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
}

}  // namespace rb
