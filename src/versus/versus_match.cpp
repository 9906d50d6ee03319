/*
 * Plays a match as two coroutines that hand over to each other. Begin resets the score and starts
 * coroRound, which builds the stage and fighters, counts down and sets roundLive. From then on a
 * death or the clock in Update can call EndRound, which books the result and starts coroRoundEnd;
 * that shows the scoreboard and either starts the next round or leaves the choice to the winner's
 * buttons. Seats, fighters and wins share one slot index, 0 to 3, shown to players as 1 to 4.
 * Begin, PlayAgain and ToMenu go through Stop first, so no routine outlives its match.
 */
#include "versus/versus_match.h"

#include <algorithm>
#include <cmath>

#include "control/ai_controller.h"
#include "control/controller.h"
#include "match/game.h"
#include "match/map.h"
#include "platform/application.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "ui/game_ui.h"

namespace rb {

// Scene references and tuning values are registered here, with the two button handlers as ops. The
// runtime state is left out, since Awake and Begin set it up.
RB_REFLECT(VersusMatch, FighterRoster) {
    t.Field("game", &VersusMatch::game);
    t.Field("lobby", &VersusMatch::lobby);
    t.Field("seatControllers", &VersusMatch::seatControllers);
    t.Field("touchControllers", &VersusMatch::touchControllers);
    t.Field("hudPanel", &VersusMatch::hudPanel);
    t.Field("hudSeats", &VersusMatch::hudSeats);
    t.Field("lbHudNames", &VersusMatch::lbHudNames);
    t.Field("lbHudWins", &VersusMatch::lbHudWins);
    t.Field("lbRound", &VersusMatch::lbRound);
    t.Field("lbCentre", &VersusMatch::lbCentre);
    t.Field("scorePanel", &VersusMatch::scorePanel);
    t.Field("lbScoreTitle", &VersusMatch::lbScoreTitle);
    t.Field("lbScoreNote", &VersusMatch::lbScoreNote);
    t.Field("scoreRows", &VersusMatch::scoreRows);
    t.Field("lbScoreNames", &VersusMatch::lbScoreNames);
    t.Field("lbScoreWins", &VersusMatch::lbScoreWins);
    t.Field("sprScoreColors", &VersusMatch::sprScoreColors);
    t.Field("winnerButtons", &VersusMatch::winnerButtons);
    t.Field("fighterHealth", &VersusMatch::fighterHealth);
    t.Field("computerLevel", &VersusMatch::computerLevel);
    t.Field("roundSeconds", &VersusMatch::roundSeconds);
    t.Field("roundEndPause", &VersusMatch::roundEndPause);
    t.Field("scoreSeconds", &VersusMatch::scoreSeconds);
    t.Op("PlayAgain", &VersusMatch::PlayAgain);
    t.Op("ToMenu", &VersusMatch::ToMenu);
}

namespace {
// Null for an index outside the list, -1 included, so a scene may supply fewer entries than there
// are slots.
template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
void Activate(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
void Say(const Ref<UILabel>& l, const std::string& text) {
    if (l) l->SetText(text);
}
void Say(const Ref<UILabel>& l, const LocalText& text) {
    if (l) l->SetText(text);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void VersusMatch::Awake() { fighters.assign(kVersusSeats, nullptr); }

// Both panels stay hidden until a round opens one.
void VersusMatch::Start() {
    if (!game) game = Game::instance();
    HideScreens();
}

// A fighter may still exist when this component goes, and its death event must not call into a
// destroyed object.
void VersusMatch::OnDestroy() {
    for (const auto& f : fighters)
        if (f && f->characterHealth) f->characterHealth->OnStickmanDie.Remove(this, &VersusMatch::OnStickmanDie);
}

// Falls back to the singleton on each call, so it also works before Start has filled the field.
// The result can still be null, and callers check it.
Game* VersusMatch::Arena() const { return game ? game.get() : Game::instance(); }

// A touch seat picks its controller by screen half, any other person by slot: a right touch half
// in slot 2 gets touchControllers[1], a pad in slot 2 gets seatControllers[2]. Computer and empty
// seats give null, which callers use to skip them.
Controller* VersusMatch::ControllerOf(int slot) const {
    if (slot < 0 || slot >= kVersusSeats || !seats[static_cast<std::size_t>(slot)].IsPerson()) return nullptr;
    const VersusSeat& s = seats[static_cast<std::size_t>(slot)];
    return s.TouchHalf() >= 0 ? At(touchControllers, s.TouchHalf()) : At(seatControllers, slot);
}

int VersusMatch::FightersStanding() const {
    int n = 0;
    for (const auto& f : fighters)
        if (f && f->isAlive) ++n;
    return n;
}

// Resets what belongs to one match. The decided, draws, matchesWon and totalWins_ counters are
// left alone because the probes count over the whole run.
void VersusMatch::Begin(const VersusSeats& chosen, int toTake) {
    Stop();
    seats = chosen;
    // At least one win is required: with 0, EndRound would find every slot at the target after the
    // first round, even a drawn one.
    winsToTake = std::max(1, toTake);
    wins = {};
    round = 0;
    matchOver = false;
    lastWinner = -1;
    if (Game* arena = Arena()) arena->HideForOtherMode();
    Publish();
    roundCoro_ = StartRoutine(coroRound(), "coroVersusRound");
}

// The routines end first, so none can resume and touch fighters that are about to go. Seats, wins
// and the panels are left as they are; callers hide the panels themselves.
void VersusMatch::Stop() {
    StopAllRoutines();
    roundCoro_ = endCoro_ = {};
    // Cleared before the fighters are removed, so a death event from here on cannot decide a
    // round.
    roundLive = false;
    Publish();
    HideControllers();
    // Controllers let go of their fighters before RemoveFighters destroys them.
    for (const Ref<Controller>& c : seatControllers)
        if (c) c->SetControl(nullptr, nullptr);
    for (const Ref<Controller>& c : touchControllers)
        if (c) c->SetControl(nullptr, nullptr);
    RemoveFighters();
    if (Game* arena = Arena()) {
        arena->CloseDrops();
        arena->RemoveProjectiles();
        arena->ClearOlds();
    }
}

void VersusMatch::RemoveFighters() {
    for (auto& f : fighters) {
        if (!f) continue;
        // Unsubscribing comes before Destroy, so the removal itself cannot reach OnStickmanDie.
        if (f->characterHealth) f->characterHealth->OnStickmanDie.Remove(this, &VersusMatch::OnStickmanDie);
        Destroy(f->gameObject());
    }
    // The list keeps its four null entries, because other methods index it by slot without
    // checking its size.
    fighters.assign(kVersusSeats, nullptr);
}

// Goes over both whole lists instead of the seats, so it also reaches controllers that no current
// seat uses.
void VersusMatch::HideControllers() {
    for (const Ref<Controller>& c : seatControllers)
        if (c) c->HideController(true);
    for (const Ref<Controller>& c : touchControllers)
        if (c) c->HideController(true);
}

// Works in three passes over the slots: make the fighters, place them, then connect AI and
// controllers. The last pass needs the full list of fighters, which exists only once the first is
// done.
void VersusMatch::SetUpRound() {
    Game* arena = Arena();
    RemoveFighters();
    if (!arena) return;
    arena->CloseDrops();
    arena->RemoveProjectiles();
    arena->ClearOlds();
    // A stage of all of them, at random.
    std::vector<int> stages;
    // Null templates are skipped and ids collected, so the random pick is an index into this list
    // and not a stage id. With no ids, no stage is placed.
    for (const Ref<Map>& m : arena->mapTemplates)
        if (m) stages.push_back(m->id);
    if (!stages.empty()) arena->PlaceStage(stages[static_cast<std::size_t>(Random::Range(0, static_cast<int>(stages.size())))]);

    std::vector<Ref<CharacterInformation>> present;
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const VersusSeat& seat = seats[static_cast<std::size_t>(slot)];
        if (seat.kind == SeatKind::Empty) continue;
        CharacterInformation* f = arena->MakeFighter(slot);
        if (!f) continue;
        fighters[static_cast<std::size_t>(slot)] = f;
        present.emplace_back(f);
        f->gameObject()->name = "Player " + std::to_string(slot + 1);
        if (CharacterHealth* h = f->characterHealth.get()) {
            // Subscribed anew each round, since RemoveFighters took the old fighters and their
            // handlers away.
            h->OnStickmanDie.Add(this, &VersusMatch::OnStickmanDie);
            h->Respawn(fighterHealth);
            auto s = static_cast<std::size_t>(slot);
            h->SetHealthBar(Game::kEnemyBarScale, s < arena->playerColors.size() ? arena->playerColors[s] : Color::white());
        }
    }
    for (int slot = 0; slot < kVersusSeats; ++slot)
        if (CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get()) {
            // Each slot has a layer of its own, counted up from kFirstFighterLayer.
            Game::SetCharacterLayer(f->gameObject(), Game::kFirstFighterLayer + slot);
            arena->PutOnSpawn(f, slot);
        }
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get();
        if (!f) continue;
        const bool computer = seats[static_cast<std::size_t>(slot)].kind == SeatKind::Computer;
        // A person's fighter can carry an AI component too; it is switched off there so that it
        // does not compete with the controller.
        if (auto* ai = f->GetComponent<AIController>()) {
            ai->SetEnabled(computer);
            if (computer) {
                // Every fighter of the round is passed, the AI's own included, computers as well
                // as people.
                ai->RegisterEnemies(present);
                ai->level = computerLevel;
                ai->ResetDelay();
                ai->ResetTarget();
            }
        }
        if (Controller* c = ControllerOf(slot)) {
            c->SetControl(f, this);
            // Stays hidden through the count-down; coroRound shows it when the fight starts.
            c->HideController(true);
        }
    }
    arena->StartDropRoutine();
}

// ---------------------------------------------------------------------------------------------
// Rounds
// ---------------------------------------------------------------------------------------------

Routine VersusMatch::coroRound() {
    ++round;
    roundClock_ = 0;
    SetUpRound();
    HideScreens();
    ShowHud();
    Say(lbCentre, Tr(kRoundText, round));
    // The round's title stands for 1.5 seconds and the three counts take 0.75 each, so the fight
    // opens 3.75 seconds after set-up.
    co_await Wait(kCountStep * 2);
    for (const char* step : {"3", "2", "1"}) {
        Say(lbCentre, step);
        co_await Wait(kCountStep);
    }
    Say(lbCentre, Game::kFightText);
    for (const auto& f : fighters)
        if (f) f->DeFreeze();
    for (int slot = 0; slot < kVersusSeats; ++slot)
        if (Controller* c = ControllerOf(slot)) c->ShowController();
    if (Game* arena = Arena()) arena->OpenDrops();
    // Set only after the fighters are unfrozen and the drops opened; until then deaths are ignored
    // and the clock stands still.
    roundLive = true;
    // Travel is measured from the spawn point. Without this, a fighter last seen at z 12 and now
    // placed at -4 would be credited with 16 it never walked.
    for (int slot = 0; slot < kVersusSeats; ++slot)
        if (CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get(); f && f->mainRig)
            lastAlong_[static_cast<std::size_t>(slot)] = f->mainRig->position().z;
    Publish();
    co_await Wait(kFightShown);
    Say(lbCentre, "");
}

void VersusMatch::Update() {
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const VersusSeat& seat = seats[static_cast<std::size_t>(slot)];
        // Devices are read whenever the slot has a fighter, during the count-down too. Touch
        // halves are skipped because their buttons call the controller directly.
        if (seat.TouchHalf() >= 0 || !fighters[static_cast<std::size_t>(slot)]) continue;
        if (Controller* c = ControllerOf(slot)) DriveFromDevice(seat, *c);
    }
    for (int slot = 0; slot < kVersusSeats && slot < static_cast<int>(lbHudNames.size()); ++slot) {
        CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get();
        if (UILabel* l = lbHudNames[static_cast<std::size_t>(slot)].get(); l && f) l->SetAlpha(f->isAlive ? 1.0f : kDimmed.a);
    }
    if (!roundLive) return;
    MeasureTravel();
    roundClock_ += Time::deltaTime();
    if (roundClock_ < roundSeconds) return;
    // Time: the healthiest fighter takes the round; an even share is a draw.
    int best = -1;
    // Starts below any real share, so a living fighter with a share of 0 can still be chosen.
    float bestShare = -1;
    bool even = false;
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get();
        if (!f || !f->isAlive || !f->characterHealth || f->characterHealth->maxHealth <= 0) continue;
        float share = f->characterHealth->currentHealth / f->characterHealth->maxHealth;
        // A higher share clears an earlier tie: 0.4, 0.4, 0.7 gives slot 2 the round, while 0.4,
        // 0.7, 0.7 ends with even set and is a draw.
        if (share > bestShare) {
            best = slot;
            bestShare = share;
            even = false;
        } else if (share == bestShare) {
            even = true;
        }
    }
    // If no fighter qualified, best is still -1, which also counts as a draw.
    EndRound(even ? -1 : best);
}

// Adds up the size of each frame's step along z, so 3 forward and 3 back make 6.
void VersusMatch::MeasureTravel() {
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        CharacterInformation* f = fighters[s].get();
        if (!f || !f->mainRig) continue;
        const float along = f->mainRig->position().z;  // the arena runs along z
        // A NaN added once would stay in the total for good. After a bad position the next frame
        // is skipped too, as lastAlong_ then holds the bad value.
        if (std::isfinite(along) && std::isfinite(lastAlong_[s])) travel_[s] += std::fabs(along - lastAlong_[s]);
        lastAlong_[s] = along;
        Application::SetProbe("versus_travel_" + std::to_string(slot), travel_[s]);
    }
}

// Relies on isAlive being false already for the one who fell. If two fall one after the other, the
// first death leaves one standing and ends the round, and the second finds roundLive false. If
// both are already down at the first event, winner stays -1 and the round is a draw.
void VersusMatch::OnStickmanDie(CharacterInformation* /*caller*/, CharacterInformation* /*attacker*/) {
    if (!roundLive || FightersStanding() > 1) return;
    int winner = -1;
    for (int slot = 0; slot < kVersusSeats; ++slot)
        if (CharacterInformation* f = fighters[static_cast<std::size_t>(slot)].get(); f && f->isAlive) winner = slot;
    EndRound(winner);
}

void VersusMatch::EndRound(int winner) {
    // Comes first, so neither a later death nor the clock can decide the same round twice.
    roundLive = false;
    HideControllers();
    ++decided;
    lastWinner = winner;
    if (winner >= 0) {
        ++wins[static_cast<std::size_t>(winner)];
        ++totalWins_[static_cast<std::size_t>(winner)];
    } else {
        ++draws;
    }
    Say(lbCentre, winner >= 0 ? Tr(kTakesRound, winner + 1) : Tr(kDrawText));
    // Run again to show the new win count.
    ShowHud();
    // Only the round's winner gained a win, so one slot at most can reach the target, and a draw
    // never ends the match.
    if (std::any_of(wins.begin(), wins.end(), [this](int w) { return w >= winsToTake; })) {
        matchOver = true;
        ++matchesWon;
    }
    Publish();
    endCoro_ = StartRoutine(coroRoundEnd(), "coroVersusRoundEnd");
}

// Drops stop at once, but projectiles and fighters stay in view during the pause. The fighters
// remain behind the scoreboard until the next SetUpRound or Stop removes them.
Routine VersusMatch::coroRoundEnd() {
    if (Game* arena = Arena()) arena->CloseDrops();
    co_await Wait(roundEndPause);
    if (Game* arena = Arena()) arena->RemoveProjectiles();
    Say(lbCentre, "");
    ShowScores(matchOver);
    if (matchOver) co_return;  // the winner's buttons decide
    co_await Wait(scoreSeconds);
    roundCoro_ = StartRoutine(coroRound(), "coroVersusRound");
}

// ---------------------------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------------------------

void VersusMatch::HideScreens() {
    Activate(hudPanel, false);
    Activate(scorePanel, false);
}

void VersusMatch::ShowHud() {
    Activate(hudPanel, true);
    Activate(scorePanel, false);
    Game* arena = Arena();
    Say(lbRound, Tr(kRoundText, round));
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const bool seated = seats[s].kind != SeatKind::Empty;
        if (GameObject* o = At(hudSeats, slot)) o->SetActive(seated);
        if (UILabel* l = At(lbHudNames, slot)) {
            l->SetText(PlayerName(slot));
            l->SetColor(arena && s < arena->playerColors.size() ? arena->playerColors[s] : Color::white());
        }
        // A missing label becomes a null Ref, which Say ignores.
        Say(lbHudWins.size() > s ? lbHudWins[s] : Ref<UILabel>(), std::to_string(wins[s]));
    }
}

void VersusMatch::ShowScores(bool final) {
    Activate(hudPanel, false);
    Activate(scorePanel, true);
    Activate(winnerButtons, final);
    // The strict comparison keeps the lower slot on a tie. That matters little, as leader is used
    // only for the final title, where one slot alone has reached the target: wins of 2, 5, 1, 0
    // name player 2.
    int leader = 0;
    for (int slot = 1; slot < kVersusSeats; ++slot)
        if (wins[static_cast<std::size_t>(slot)] > wins[static_cast<std::size_t>(leader)]) leader = slot;
    if (final) Say(lbScoreTitle, Tr(kWinsMatch, leader + 1));
    else Say(lbScoreTitle, lastWinner >= 0 ? Tr(kTakesRound, lastWinner + 1) : Tr(kDrawText));
    Say(lbScoreNote, Tr(final ? kFirstTo : kFirstToThenNext, winsToTake));
    Game* arena = Arena();
    for (int slot = 0; slot < kVersusSeats; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const bool seated = seats[s].kind != SeatKind::Empty;
        if (GameObject* o = At(scoreRows, slot)) o->SetActive(seated);
        // The device's name goes in as the language of the moment shows it: the rows are written anew
        // each time the scoreboard opens.
        Say(lbScoreNames.size() > s ? lbScoreNames[s] : Ref<UILabel>(), Tr(kScoreRow, slot + 1, Texts::Show(SeatCaption(seats[s]))));
        Say(lbScoreWins.size() > s ? lbScoreWins[s] : Ref<UILabel>(), std::to_string(wins[s]));
        if (UISprite* c = At(sprScoreColors, slot))
            c->SetColor(arena && s < arena->playerColors.size() ? arena->playerColors[s] : Color::white());
    }
}

// The score needs no reset here, because the lobby's next Begin clears it.
void VersusMatch::PlayAgain() {
    Stop();
    HideScreens();
    if (lobby) lobby->Show();
}

void VersusMatch::ToMenu() {
    Stop();
    HideScreens();
    if (lobby) lobby->Hide();
    if (Game* arena = Arena()) arena->LoadMenu(false);
}

// Reports totalWins_, not wins, so the slot figures keep growing from match to match.
void VersusMatch::Publish() const {
    Application::SetProbe("versus_fighting", roundLive ? 1 : 0);
    Application::SetProbe("versus_rounds", decided);
    Application::SetProbe("versus_draws", draws);
    Application::SetProbe("versus_matches", matchesWon);
    for (int slot = 0; slot < kVersusSeats; ++slot)
        Application::SetProbe("versus_wins_" + std::to_string(slot), totalWins_[static_cast<std::size_t>(slot)]);
}

}  // namespace rb
