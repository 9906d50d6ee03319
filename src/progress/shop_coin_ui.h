// The coin and life counter of the menu and its panels. Its coin figure counts toward a new
// balance over 15 frames instead of jumping; a change smaller than 15 coins shows at once.
// During a match it makes way for the HUD.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class ShopCoinUI : public Component {
    RB_TYPE(ShopCoinUI)
public:
    // Scene fields
    Ref<UILabel> lbCoin;
    Ref<UILabel> lbLife;
    Ref<GameObject> coinTopRight;  // the counter's own widgets

    // Runtime state
    int currentCoinShow = 0;  // the balance shown now
    int currentAdd = 0;       // what the shown balance moves by each frame

    void ShowCoin();
    void OnChangeCoin(int coin);
    void OnChangLife(int life);
    // The match controller: true with the menu and the results, false while a match is fought.
    void ShowCoinTopRight(bool show);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static constexpr int kCountFrames = 15;
};

}  // namespace rb
