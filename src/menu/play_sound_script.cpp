/*
 * Plays one named clip at full volume at the main camera's position, or at a default Vector3 when
 * there is no main camera.
 */
#include "menu/play_sound_script.h"

#include "platform/audio.h"
#include "platform/render.h"

namespace rb {

RB_REFLECT(PlaySoundScript, Component) {
    t.Field("soundClip", &PlaySoundScript::soundClip);
    t.Op("OnStateEnter", &PlaySoundScript::OnStateEnter);
}

void PlaySoundScript::OnStateEnter() {
    if (soundClip.empty()) return;
    Camera* cam = Camera::main();
    AudioSource::PlayClipAtPoint(soundClip, cam ? cam->transform()->position() : Vector3(), 1);
}

}  // namespace rb
