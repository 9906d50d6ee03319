// Keeps the first object that carries it alive across scene changes; a later copy (say, from a
// reloaded scene) removes its own object as it wakes, so the first one keeps its state.
#pragma once

#include "platform/core.h"

namespace rb {

class DontDestroyOnLoadThis : public Component {
    RB_TYPE(DontDestroyOnLoadThis)
public:
    // Runtime state
    inline static Ref<DontDestroyOnLoadThis> instance;  // the kept one
    void Awake() override;
};

}  // namespace rb
