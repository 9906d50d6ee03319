// The social network's start-up: it reports the application's activation, and stops the game's
// clock while the network's own interface covers the game.
#pragma once

#include "platform/core.h"

namespace rb {

class ZUFB : public Component {
    RB_TYPE(ZUFB)
public:
    void Awake() override;
    void InitCallback();
    void OnHideGame(bool isGameShown);
};

}  // namespace rb
