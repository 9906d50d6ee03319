/*
 * Keeps one controller as the live instance and ties its AddShake to the stickmen's shake event
 * from Awake until OnDestroy.
 */
#include "match/camera_shake_controller.h"

#include "stickman/character_information.h"
#include "stickman/showcase.h"

namespace rb {

RB_REFLECT(CameraShakeController, Component) {
    t.Field("menuVisualEffect", &CameraShakeController::menuVisualEffect);
    t.Field("rig", &CameraShakeController::rig);
}

void CameraShakeController::AddShake(Vector3 /*direction*/) {}

void CameraShakeController::Awake() {
    // A second copy destroys its object and returns before subscribing, so the first stays the one
    // listener.
    if (_instance && _instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
    CharacterInformation::OnCameraShake.Add(this, &CameraShakeController::AddShake);
}

void CameraShakeController::OnDestroy() { CharacterInformation::OnCameraShake.Remove(this, &CameraShakeController::AddShake); }

}  // namespace rb
