/*
 * Gathers who will fight and on which device, then hands the line-up and the number of wins to
 * match. The seats array records only the places people have claimed; Chosen derives the full
 * line-up from it, and CanStart, Refresh and StartMatch work from that copy. Update polls
 * keyboards and pads, while touch joins and the options arrive as operations. Whatever changes
 * this state calls Refresh afterwards, which rewrites the widgets from it.
 */
#include "versus/versus_lobby.h"

#include <algorithm>

#include "match/game.h"
#include "platform/input.h"
#include "versus/versus_match.h"

namespace rb {

RB_REFLECT(VersusLobby, GameUI) {
    t.Field("game", &VersusLobby::game);
    t.Field("match", &VersusLobby::match);
    t.Field("sprSeats", &VersusLobby::sprSeats);
    t.Field("lbSeatNames", &VersusLobby::lbSeatNames);
    t.Field("lbSeatDevices", &VersusLobby::lbSeatDevices);
    t.Field("lbTouchJoin", &VersusLobby::lbTouchJoin);
    t.Field("lbFill", &VersusLobby::lbFill);
    t.Field("lbWins", &VersusLobby::lbWins);
    t.Field("btnStart", &VersusLobby::btnStart);
    t.Op("JoinTouchLeft", &VersusLobby::JoinTouchLeft);
    t.Op("JoinTouchRight", &VersusLobby::JoinTouchRight);
    t.Op("ToggleFill", &VersusLobby::ToggleFill);
    t.Op("MoreWins", &VersusLobby::MoreWins);
    t.Op("FewerWins", &VersusLobby::FewerWins);
    t.Op("ClearSeats", &VersusLobby::ClearSeats);
    t.Op("StartMatch", &VersusLobby::StartMatch);
    t.Op("BackToMenu", &VersusLobby::BackToMenu);
}

// The scene's link wins over the live Game. The result can be null, so callers test it.
Game* VersusLobby::Arena() const { return game ? game.get() : Game::instance(); }

void VersusLobby::Show() {
    if (Game* arena = Arena()) arena->HideForOtherMode();
    GameUI::Show();
    Refresh();
}

void VersusLobby::Update() {
    // Without this, join keys pressed during a match would go on claiming seats behind the hidden
    // panel.
    if (!Panel || !Panel->activeInHierarchy()) return;
    bool changed = false;
    // Join stands to the left of the || so that it runs even when changed is already true; the
    // other way round, the second of two joins in one frame would be lost.
    for (SeatDevice d : {SeatDevice::KeyboardLeft, SeatDevice::KeyboardRight})
        if (JoinPressed(d, -1)) changed = Join(d, -1) || changed;
    for (int pad = 0; pad < Input::kMaxPads; ++pad)
        if (JoinPressed(SeatDevice::Pad, pad)) changed = Join(SeatDevice::Pad, pad) || changed;
    if (changed) Refresh();
}

bool VersusLobby::Join(SeatDevice device, int pad) {
    // A device holds one seat at most, so pressing join again changes nothing.
    if (std::any_of(seats.begin(), seats.end(), [&](const VersusSeat& s) { return s.Uses(device, pad); })) return false;
    // Takes the lowest seat not held by a person. When people hold them all, the result is false
    // and callers skip the Refresh.
    for (VersusSeat& s : seats)
        if (s.kind != SeatKind::Human) {
            s = {SeatKind::Human, device, device == SeatDevice::Pad ? pad : -1};
            return true;
        }
    return false;
}

void VersusLobby::JoinTouchLeft() {
    if (Join(SeatDevice::TouchLeft, -1)) Refresh();
}
void VersusLobby::JoinTouchRight() {
    if (Join(SeatDevice::TouchRight, -1)) Refresh();
}

void VersusLobby::ToggleFill() {
    fillWithComputers = !fillWithComputers;
    Refresh();
}
void VersusLobby::MoreWins() {
    winsToTake = std::min(kMaxWins, winsToTake + 1);
    Refresh();
}
void VersusLobby::FewerWins() {
    winsToTake = std::max(kMinWins, winsToTake - 1);
    Refresh();
}
void VersusLobby::ClearSeats() {
    seats = {};
    Refresh();
}

// Fills a copy and leaves seats alone, so a place given to a computer stays open for a person to
// join.
VersusSeats VersusLobby::Chosen() const {
    VersusSeats out = seats;
    for (VersusSeat& s : out)
        if (s.kind != SeatKind::Human) s = {fillWithComputers ? SeatKind::Computer : SeatKind::Empty, SeatDevice::None, -1};
    return out;
}

bool VersusLobby::CanStart() const {
    const VersusSeats c = Chosen();
    const auto people = std::count_if(c.begin(), c.end(), [](const VersusSeat& s) { return s.kind == SeatKind::Human; });
    const auto fighters = std::count_if(c.begin(), c.end(), [](const VersusSeat& s) { return s.kind != SeatKind::Empty; });
    // One person with computers filling in may start; one person alone may not (one fighter), nor
    // may computers without a person.
    return people >= 1 && fighters >= 2;
}

void VersusLobby::StartMatch() {
    // Repeats the test behind btnStart's state, since the operation can be called without the
    // button.
    if (!CanStart() || !match) return;
    Hide();
    match->Begin(Chosen(), winsToTake);
}

void VersusLobby::BackToMenu() {
    Hide();
    if (Game* arena = Arena()) arena->LoadMenu(false);
}

void VersusLobby::Refresh() {
    Game* arena = Arena();
    const VersusSeats shown = Chosen();
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        // Taken from seats, not from the filled copy: a computer's place keeps the free-seat
        // colour though its caption comes from shown.
        const bool person = seats[s].IsPerson();
        const Color mine = arena && s < arena->playerColors.size() ? arena->playerColors[s] : Color::white();
        if (s < sprSeats.size() && sprSeats[s]) sprSeats[s]->SetColor(person ? mine : kFreeSeat);
        if (s < lbSeatNames.size() && lbSeatNames[s]) lbSeatNames[s]->SetText(PlayerName(slot));
        if (s < lbSeatDevices.size() && lbSeatDevices[s])
            lbSeatDevices[s]->SetText(person ? SeatCaption(seats[s]) : shown[s].kind == SeatKind::Computer ? SeatCaption(shown[s])
                                                                                                           : Tr(kPressToJoinText));
    }
    // Index 0 is the left half of the screen and 1 the right; a shorter label list ends the loop
    // early.
    for (int half = 0; half < 2 && half < static_cast<int>(lbTouchJoin.size()); ++half) {
        const SeatDevice d = half == 0 ? SeatDevice::TouchLeft : SeatDevice::TouchRight;
        const bool joined = std::any_of(seats.begin(), seats.end(), [d](const VersusSeat& s) { return s.Uses(d, -1); });
        if (UILabel* l = lbTouchJoin[static_cast<std::size_t>(half)].get())
            l->SetText(kTouchJoinTexts[half][joined ? 1 : 0]);
    }
    if (lbFill) lbFill->SetText(fillWithComputers ? kFillComputers : kFillEmpty);
    if (lbWins) lbWins->SetText(Tr(kWinsText, winsToTake));
    if (btnStart) btnStart->SetEnabled(CanStart());
}

}  // namespace rb
