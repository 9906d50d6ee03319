// A sound for an animation: wired to a tween's onPlay, it plays its clip once at the main camera
// when the animation starts. It plays whatever the sound setting says.
#pragma once

#include <string>

#include "platform/core.h"

namespace rb {

class PlaySoundScript : public Component {
    RB_TYPE(PlaySoundScript)
public:
    // Scene fields
    std::string soundClip;

    // The animation state was entered.
    void OnStateEnter();
};

}  // namespace rb
