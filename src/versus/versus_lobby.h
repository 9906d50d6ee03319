// The versus join screen. Each person joins with a press on their own device: a pad's button, one
// of the keyboard halves' action keys (F G R, or K L O), or the join button of a touch-screen half;
// each joined person takes the next free slot, with its colour and fighter. The host sets whether
// the free slots get computer opponents or stay empty, and how many round wins take the match, then
// starts a match of two to four fighters. Joined people stay joined when a match ends and comes
// back here.
#pragma once

#include <vector>

#include "platform/widgets.h"
#include "ui/game_ui.h"
#include "versus/versus_seat.h"

namespace rb {

class Game;
class VersusMatch;

class VersusLobby : public GameUI {
    RB_TYPE(VersusLobby)
public:
    // Scene fields
    Ref<Game> game;
    Ref<VersusMatch> match;
    std::vector<Ref<UISprite>> sprSeats;          // a card per slot, in the slot's colour once taken
    std::vector<Ref<UILabel>> lbSeatNames, lbSeatDevices;
    std::vector<Ref<UILabel>> lbTouchJoin;        // the touch halves' join buttons
    Ref<UILabel> lbFill, lbWins;
    Ref<UIButton> btnStart;

    // Runtime state
    VersusSeats seats;
    bool fillWithComputers = true;
    int winsToTake = kDefaultWins;

    // Leaves the menu (the match controller hides its screens) and shows the join screen.
    void Show() override;
    void Update() override;

    // --- bound to the screen's buttons
    void JoinTouchLeft();
    void JoinTouchRight();
    void ToggleFill();
    void MoreWins();
    void FewerWins();
    void ClearSeats();
    void StartMatch();
    void BackToMenu();

    // Seats `device` in the first free slot; false when it already has one or none is free.
    bool Join(SeatDevice device, int pad);
    // The seats a match would start with: free slots filled as the host chose.
    VersusSeats Chosen() const;
    bool CanStart() const;

    static constexpr int kDefaultWins = 5, kMinWins = 1, kMaxWins = 9;
    static constexpr Color kFreeSeat = Color(0.35f, 0.37f, 0.42f, 1);
    // Texts of the join screen, as the tables in assets/text/ know them.
    static constexpr const char* kFillComputers = "空位：电脑";
    static constexpr const char* kFillEmpty = "空位：空";
    static constexpr const char* kWinsText = "胜场：{0}";
    // A touch half's button: [half][joined].
    static constexpr const char* kTouchJoinTexts[2][2] = {{"触屏左 点击加入", "触屏左 已加入"}, {"触屏右 点击加入", "触屏右 已加入"}};

private:
    Game* Arena() const;
    void Refresh();
};

}  // namespace rb
