// The backpack of a match: a row of buttons, one per catalogue weapon, of which only the owned
// weapons still available in this wave show. Pressing one puts that weapon, at its stored upgrade
// level, straight into the hands of the player's stickman and closes the backpack. The match
// refills it with every owned weapon when a match starts and at each new wave; the group of
// controls is hidden while nothing is left to take, and while the fight's own controls are not on
// screen (the weapon choice, the count-down), when nothing can be taken anyway.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class BackPackItemEntry;
class Game;

class BackpackUI : public Component {
    RB_TYPE(BackpackUI)
public:
    // Scene fields
    Ref<TweenAlpha> backpackTweener;  // fades the row of buttons in (forward) and out (reverse)
    Ref<UIGrid> backpackGrid;         // lays out the buttons shown
    Ref<GameObject> backPackGroup;    // the backpack's controls: active while a weapon is left
    Ref<UILabel> lbGuide;             // the hint shown while it is open
    std::vector<Ref<BackPackItemEntry>> listItems;  // one button per catalogue weapon
    Ref<Game> game;

    // Runtime state
    bool show = false;                // it is open
    std::vector<int> backPackWeapons; // the weapons left in this wave

    // The match: these weapons are available until the next refill.
    void InitBackPack(std::vector<int> weapons);
    void SetBackPackButtons();
    // The opening button: opens or closes.
    void ClickBackPack();
    void ShowBackPack();
    void HideBackPack();
    // Takes weapon `id` into the hands of the player's stickman, when it is in the backpack and
    // that stickman is alive and not frozen; then closes the backpack.
    void EquipWeapon(int id);
    // The fade's end: a closed row takes no touches.
    void OnFadeFinished();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    GameObject* Row() const;
    bool FightControlsShown() const;
    bool available_ = false;  // a weapon is left to take
};

}  // namespace rb
