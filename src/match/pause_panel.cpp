#include "match/pause_panel.h"

#include "control/controller.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/watch_video_continue.h"
#include "platform/adverts.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/time.h"

namespace rb {

RB_REFLECT(PausePanel, GameUI) {
    t.Field("game", &PausePanel::game);
    t.Field("options", &PausePanel::options);
    t.Field("pauseButton", &PausePanel::pauseButton);
    t.Op("Pause", &PausePanel::Pause);
    t.Op("Resume", &PausePanel::Resume);
    t.Op("ToMenu", &PausePanel::ToMenu);
}

namespace {

// The keys that pause and go on again.
bool PauseKeyDown() {
    return Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::P) || Input::GetKeyDown(KeyCode::PadStart);
}

}  // namespace

void PausePanel::Start() {
    Hide();
    if (pauseButton) pauseButton->SetActive(false);
}

bool PausePanel::CanPause() const {
    Game* g = game;
    if (!g || !g->inGameplay || g->callingEndGame || paused_) return false;
    // Slow motion and a stopped clock belong to the wave change and the continue offer.
    if (Time::timeScale() != 1) return false;
    if (AdNetwork::isShowingFullScreen()) return false;
    if (!g->ingameUI || !g->ingameUI->panelInplay || !g->ingameUI->panelInplay->activeInHierarchy()) return false;
    if (g->watchToContinue && g->watchToContinue->panel && g->watchToContinue->panel->activeInHierarchy()) return false;
    return true;
}

void PausePanel::Update() {
    if (paused_) {
        if (PauseKeyDown()) Resume();
        return;
    }
    const bool can = CanPause();
    if (pauseButton && pauseButton->activeSelf() != can) pauseButton->SetActive(can);
    if (can && (PauseKeyDown() || Input::GetKeyDown(KeyCode::FocusLost))) Pause();
}

void PausePanel::Pause() {
    if (!CanPause()) return;
    Controller* c = game->playerController;
    controlsWereOn_ = c && c->canControl;
    paused_ = true;
    game->PauseGame();
    if (pauseButton) pauseButton->SetActive(false);
    Show();
    if (options) options->Refresh();
}

void PausePanel::Resume() {
    if (!paused_) return;
    paused_ = false;
    Hide();
    if (Game* g = game) {
        g->ResumeGame();
        // Paused in the count-down: the fighter is handed over when "Fight!" says so, not now.
        if (Controller* c = g->playerController; c && !controlsWereOn_) c->HideController(false);
    }
}

void PausePanel::ToMenu() {
    if (!paused_) return;
    paused_ = false;
    Hide();
    Game* g = game;
    if (!g) return;
    Debug::Log("pause: the match is left for the menu");
    g->ResumeGame();
    // The controls go as they do at a match's end.
    if (Controller* c = g->playerController) {
        c->HideController(true);
        c->gameObject()->SetActive(false);
    }
    g->LoadMenu(false);
}

void PausePanel::OnDestroy() {
    // Never leave the clock stopped behind a scene that goes.
    if (paused_) Time::SetTimeScale(1);
}

}  // namespace rb
