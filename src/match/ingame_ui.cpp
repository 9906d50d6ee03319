/*
 * Runs the match's screens: the weapon choice before a fight, the scoreboard and captions during
 * it, and the results with their coins afterwards. ShowPreGame fills the weapon list or, with
 * nothing to choose from, goes straight on to StartPlayGame, which hands control to the match
 * controller. ShowPostGame reads the counters of the player's stickman, pays the coins and keeps
 * the amount and a random multiplier, which a rewarded video uses later. Scene fields may be left
 * empty: the code tests widgets before using them.
 */
#include "match/ingame_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/storage.h"
#include "control/controller.h"
#include "match/game.h"
#include "match/select_weapon_entry.h"
#include "match/watch_video_continue.h"
#include "platform/share.h"
#include "progress/persisten_data.h"
#include "progress/stored_keys.h"
#include "services/zuad.h"
#include "services/zufa.h"
#include "services/zuso.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(IngameUI, GameUI) {
    t.Field("game", &IngameUI::game);
    t.Field("panelPregame", &IngameUI::panelPregame);
    t.Field("panelInplay", &IngameUI::panelInplay);
    t.Field("panelPostGame", &IngameUI::panelPostGame);
    t.Field("panelSelectWeapon", &IngameUI::panelSelectWeapon);
    t.Field("x2CoinButton", &IngameUI::x2CoinButton);
    t.Field("lbCLevel", &IngameUI::lbCLevel);
    t.Field("lbTime", &IngameUI::lbTime);
    t.Field("lbNLevel", &IngameUI::lbNLevel);
    t.Field("lbOutfit", &IngameUI::lbOutfit);
    t.Field("scrView", &IngameUI::scrView);
    t.Field("grid", &IngameUI::grid);
    t.Field("selectWeaponTemplate", &IngameUI::selectWeaponTemplate);
    t.Field("selectWeaponTweener", &IngameUI::selectWeaponTweener);
    t.Field("tweenItems", &IngameUI::tweenItems);
    t.Field("sprLevelProgress", &IngameUI::sprLevelProgress);
    t.Field("sprHealth", &IngameUI::sprHealth);
    t.Field("lbMissionLevel", &IngameUI::lbMissionLevel);
    t.Field("lbMissionKill", &IngameUI::lbMissionKill);
    t.Field("lbMissionDamage", &IngameUI::lbMissionDamage);
    t.Field("lbMissionHeadshot", &IngameUI::lbMissionHeadshot);
    t.Field("lbLevelCoin", &IngameUI::lbLevelCoin);
    t.Field("lbKillCoin", &IngameUI::lbKillCoin);
    t.Field("lbDamageCoin", &IngameUI::lbDamageCoin);
    t.Field("lbHeadShotCoin", &IngameUI::lbHeadShotCoin);
    t.Field("lbWinOrLose", &IngameUI::lbWinOrLose);
    t.Field("lbTotalCoin", &IngameUI::lbTotalCoin);
    t.Field("lbCoinVideo", &IngameUI::lbCoinVideo);
    t.Field("lbGetMulti", &IngameUI::lbGetMulti);
    t.Field("gridBtn", &IngameUI::gridBtn);
    t.Field("RateDialog", &IngameUI::RateDialog);
    t.Field("particles", &IngameUI::particles);
    t.Field("sprWeapon", &IngameUI::sprWeapon);
    t.Field("sprHealthBar", &IngameUI::sprHealthBar);
    t.Field("lbName", &IngameUI::lbName);
    t.Field("deadMark", &IngameUI::deadMark);
    t.Field("lbPowerUpCount", &IngameUI::lbPowerUpCount);
    t.Field("gridPowerUps", &IngameUI::gridPowerUps);
    t.Op("StartPlayGame", &IngameUI::StartPlayGame);
    t.Op("ShowTryFreeWeapon", &IngameUI::ShowTryFreeWeapon);
    t.Op("TryFreeWeaponAndStart", &IngameUI::TryFreeWeaponAndStart);
    t.Op("Replay", &IngameUI::Replay);
    t.Op("ToMenu", &IngameUI::ToMenu);
    t.Op("GetMoreCoinEndgame", &IngameUI::GetMoreCoinEndgame);
    t.Op("ShareGame", &IngameUI::ShareGame);
    t.Op("RateNow", &IngameUI::RateNow);
    t.Op("CloseRateDialog", &IngameUI::CloseRateDialog);
    t.Op("ResetPositionList", &IngameUI::ResetPositionList);
    t.Op("ShowPowerUpCount", &IngameUI::ShowPowerUpCount);
}

namespace {

// A label missing from the scene is skipped here, so callers pass their fields without testing
// them.
void SetText(const Ref<UILabel>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}
void SetText(const Ref<UILabel>& label, const LocalText& text) {
    if (label) label->SetText(text);
}

void SetActive(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// current / max held inside [0, 1]; a bar with nothing to measure against stays empty.
float Fraction(float current, float max) {
    // 0 / 0 gives NaN, which fails every comparison and could slip through a clamp, so it is
    // turned into 0 first. Otherwise 50 of 200 gives 0.25 and 250 of 200 gives 1.
    float f = current / max;
    return std::isnan(f) ? 0.0f : Mathf::Clamp01(f);
}

// The level caption of every screen: levels are counted from 1 on screen.
LocalText LevelCaption(int level) { return Tr(Game::kLevelCaption, level + 1); }

// Coins on the results screen are whole: products in single precision, rounded half to even.
// A match far up the levels earns more than a balance holds: the coins stop at the top of the range.
int RoundCoins(float v) {
    // Written as a negated test so that NaN ends here too, along with zero and negative values.
    if (!(v > 0)) return 0;
    // Has to come before the rounding, because a float of 2^31 or more has no int value to convert
    // to.
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();  // the largest float below 2^31
    return Mathf::RoundToInt(v);
}

// What the multiplier video adds, stopping at the top of the range as the balance does.
int Multiplied(int coins, int multiplier) {
    // Widened before multiplying, since the product can leave the int range: 1,500,000,000 × 3 is
    // 4,500,000,000, which the clamp then brings down to 2,147,483,647.
    const long long product = static_cast<long long>(coins) * multiplier;
    return static_cast<int>(std::clamp<long long>(product, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void IngameUI::Start() {
    // Comes before the subscription, which finds the player's controller through `game`.
    if (!game) game = Game::instance();
    ListenToPowerUps(true);
}

void IngameUI::OnDestroy() { ListenToPowerUps(false); }

void IngameUI::LateUpdate() {
    if (panelInplay && panelInplay->activeInHierarchy()) ShowScoreboard();
}

// The controller subscribed to is remembered in powerUpSource_, so the removal reaches that same
// object even if the game's playerController has changed since. When there was no controller to
// subscribe to, the later removal does nothing.
void IngameUI::ListenToPowerUps(bool on) {
    if (on) {
        Controller* controller = game ? game->playerController.get() : nullptr;
        if (!controller) return;
        controller->OnPowerUpCountChange.Add(this, &IngameUI::ShowPowerUpCount);
        powerUpSource_ = controller;
    } else if (powerUpSource_) {
        powerUpSource_->OnPowerUpCountChange.Remove(this, &IngameUI::ShowPowerUpCount);
        powerUpSource_.Reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Panels
// ---------------------------------------------------------------------------------------------

void IngameUI::ShowPanels(bool pregame, bool inplay, bool postGame) {
    // The probe tells which panel is up: 1 before the match, 2 in play, 3 for the results, 0 for
    // none. Callers in this class turn on exactly one panel.
    SetActive(panelPregame, pregame);
    SetActive(panelInplay, inplay);
    SetActive(panelPostGame, postGame);
    Application::SetProbe(kScreenProbe, pregame ? 1 : inplay ? 2 : postGame ? 3 : 0);
}

void IngameUI::Hide() {
    GameUI::Hide();
    // Without this the probe would go on reporting the last panel after the screen has been
    // hidden.
    Application::SetProbe(kScreenProbe, 0);
}

void IngameUI::ShowPreGame() {
    ShowPanels(true, false, false);
    // Must follow ShowPanels: with no weapon to choose, this call starts the match at once, and
    // whatever that start does to the panels must not be overwritten by the pre-game state.
    ShowSelectWeapon();
}

void IngameUI::ShowInplay() {
    ShowPanels(false, true, false);
    if (game) game->ShowBlur(false);
}

void IngameUI::ShowPostGame(int level, bool win) {
    if (ZUAD* ads = ZUAD::Find()) ads->ShowInterstial();
    if (game) game->ShowBlur(true);
    ShowPanels(false, false, true);
    CharacterInformation* info = game && game->playerController ? game->playerController->info.get() : nullptr;
    // Without a stickman the results panel is already up, but its figures are not filled in and no
    // coins are paid.
    if (!info) {
        Debug::LogWarning("IngameUI: the results have no player's stickman to count");
        return;
    }
    ShowGameStats(*info, level, win);
}

// ---------------------------------------------------------------------------------------------
// In play
// ---------------------------------------------------------------------------------------------

void IngameUI::ShowScoreboard() {
    if (!game) return;
    // The bars set the number of slots. A bar beyond the end of the players list, or one whose
    // slot is empty, is shown as a fallen fighter.
    for (std::size_t slot = 0; slot < sprHealthBar.size(); ++slot) {
        CharacterInformation* f = slot < game->players.size() ? game->players[slot].get() : nullptr;
        CharacterHealth* h = f ? f->characterHealth.get() : nullptr;
        bool down = !f || !f->isAlive;
        // A fallen fighter's bar is empty even if some health is left in its record, and the
        // maxHealth test keeps the division away from zero. A living fighter with 30 of 120 gets
        // 0.25.
        float share = h && h->maxHealth > 0 && !down ? h->currentHealth / h->maxHealth : 0;
        if (UISprite* bar = sprHealthBar[slot].get()) bar->SetFillAmount(share);
        // The marks and names are separate lists that may be shorter than the bars, hence a bounds
        // test for each.
        if (slot < deadMark.size() && deadMark[slot]) deadMark[slot]->SetActive(down);
        if (slot < lbName.size() && lbName[slot]) lbName[slot]->SetAlpha(down ? kDeadTagAlpha : 1);
    }
}

void IngameUI::ShowTime(std::string text, float duration) {
    if (!lbTime) return;
    lbTime->SetText(std::move(text));
    auto* fade = lbTime->GetComponent<TweenAlpha>();
    auto* pop = lbTime->GetComponent<TweenScale>();
    // `duration` sets the fade only; the pop keeps its own. Both are rewound before playing, so a
    // caption that follows closely on another, as in a count-down, gets its full animation again.
    if (fade) fade->duration = duration;
    if (pop) {
        pop->ResetToBeginning();
        pop->PlayForward();
    }
    if (fade) {
        fade->ResetToBeginning();
        fade->PlayForward();
    }
}

void IngameUI::ShowPlayingInfo(int level, std::string outfitName) {
    SetText(lbCLevel, LevelCaption(level));
    // `level` counts from 0, so the level after it is shown as level + 2: for level 4 the caption
    // says 5 and this label 6.
    SetText(lbNLevel, std::to_string(level + 2));
    SetText(lbOutfit, std::move(outfitName));
}

void IngameUI::ShowHealthUI(float current, float max) {
    if (sprHealth) sprHealth->SetFillAmount(Fraction(current, max));
}

void IngameUI::ShowProgress(float amount, float total) {
    if (sprLevelProgress) sprLevelProgress->SetFillAmount(Fraction(amount, total));
}

void IngameUI::ShowPowerUpCount() {
    const Storage* storage = Storage::instance();
    for (std::size_t k = 0; k < lbPowerUpCount.size(); ++k) {
        // Label k belongs to entry k of the catalogue's power-ups. A missing catalogue or entry
        // counts as a stock of 0, and a stock of 0 leaves the label blank instead of showing "x0".
        int stock = storage && k < storage->powerUps.size() ? storage->powerUps[k].Amount() : 0;
        SetText(lbPowerUpCount[k], stock > 0 ? "x" + std::to_string(stock) : std::string());
    }
    if (gridPowerUps) gridPowerUps->Reposition();
}

// ---------------------------------------------------------------------------------------------
// The weapon choice
// ---------------------------------------------------------------------------------------------

void IngameUI::ShowSelectWeapon() {
    // The loader both builds the rows and tells whether there is a choice to make. On false the
    // player sees no choice and the match starts from within this call.
    bool has = LoadOwnedWeaponList();
    SetActive(panelSelectWeapon, has);
    if (!has) {
        StartPlayGame();
        return;
    }
    if (selectWeaponTweener) {
        selectWeaponTweener->ResetToBeginning();
        selectWeaponTweener->PlayForward();
    }
}

bool IngameUI::LoadOwnedWeaponList() {
    const Storage* storage = Storage::instance();
    if (!storage) return false;
    std::vector<const Weapon*> owned;
    // A stored level of 0 already counts as owned; only a negative one means the player does not
    // have the weapon.
    for (const Ref<Weapon>& w : storage->weapons)
        if (w && PersistenData::GetWeaponLevel(w->id) >= 0) owned.push_back(w.get());
    // This return and the next leave any older list standing. ShowSelectWeapon answers false with
    // StartPlayGame, which clears it.
    if (owned.empty()) return false;
    if (!selectWeaponTemplate || !grid) {
        Debug::LogWarning("IngameUI: no weapon row template or grid; the weapon choice is skipped");
        return false;
    }
    ClearList();  // a list still up from an earlier start is replaced, not doubled

    auto addRow = [&](const Weapon* weapon) {
        GameObject* copy = Instantiate(selectWeaponTemplate->gameObject(), grid->transform());
        // Named for what it chooses, so a scripted press can find it.
        copy->name = weapon ? "ButtonWeapon" + std::to_string(weapon->id) : "ButtonNoWeapon";
        copy->SetActive(true);
        auto* row = copy->GetComponent<SelectWeaponEntry>();
        row->SetItem(weapon, this);
        currentListing.push_back(row);
    };
    // A row without a weapon comes first, so the player can also choose to go without one.
    addRow(nullptr);
    for (const Weapon* weapon : owned) addRow(weapon);
    // The method is given by name, so this string has to match the one registered in the
    // reflection block.
    Invoke("ResetPositionList", kResetListDelay);
    return true;
}

void IngameUI::ResetPositionList() {
    if (scrView) scrView->ResetPosition();
    if (grid) grid->Reposition();
}

void IngameUI::ClearList() {
    // A row may already have been destroyed by other means, so each is tested. Emptying the list
    // afterwards keeps UseWeapon from going over rows that are on their way out.
    for (const Ref<SelectWeaponEntry>& row : currentListing)
        if (row) Destroy(row->gameObject());
    currentListing.clear();
}

void IngameUI::UseWeapon(int weaponID) {
    // Stored before the rows are refreshed, and all rows are told, since the former choice changes
    // state along with the new one.
    PersistenData::UseWeapon(weaponID);
    for (const Ref<SelectWeaponEntry>& row : currentListing)
        if (row) row->ShowUsing();
}

// Reached from the start button, from an empty weapon choice and from the free weapon offer. The
// rows go once the match has been told to start.
void IngameUI::StartPlayGame() {
    if (game) game->TouchToStartGame();
    ClearList();
}

void IngameUI::ShowTryFreeWeapon() {
    // Withdraws an earlier grant, so an offer that is merely shown and not taken up leaves the
    // next match without a free weapon.
    if (game) game->FreePlayingWeaponID = -1;
    const Storage* storage = Storage::instance();
    if (!storage || storage->weapons.empty()) return;
    // The upper bound is exclusive: with 5 weapons the index runs from 0 to 4. The empty catalogue
    // was turned away above, as it has no valid index.
    showingFreeWeapon = storage->weapons[static_cast<std::size_t>(Random::Range(0, static_cast<int>(storage->weapons.size())))];
    if (sprWeapon && showingFreeWeapon) sprWeapon->SetSprite(showingFreeWeapon->sprName);
}

void IngameUI::TryFreeWeaponAndStart() {
    if (!showingFreeWeapon) return;
    // Set before StartPlayGame, because the grant applies to the match start which that call
    // brings about.
    if (game) game->FreePlayingWeaponID = showingFreeWeapon->id;
    StartPlayGame();
}

// ---------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------

MatchCoins IngameUI::CoinsFor(int level, bool win, int kills, float damage, int headShots) {
    // The win factor and the level growth apply to kills, damage and head shots alike. At level 0
    // the growth is 1, so a win with 4 kills pays exactly 4 × kCoinsPerKill; at level 3 the same
    // kills are multiplied by kLevelCoinGrowth cubed. Each part is rounded on its own, so every
    // line on the screen shows a whole amount.
    const float m = win ? 1.0f : kLostShare;
    const float p = Mathf::Pow(kLevelCoinGrowth, static_cast<float>(level));
    MatchCoins c;
    // Paid for a win only and free of the growth factor: winning level 2, the third on screen,
    // pays 3 × kLevelCoinsPerLevel.
    c.level = win ? (level + 1) * kLevelCoinsPerLevel : 0;
    c.kills = RoundCoins(m * (p * static_cast<float>(kills * kCoinsPerKill)));
    // Keep the order of the factors: in single precision another grouping can round differently
    // and change the amount by a coin.
    c.damage = RoundCoins(m * ((damage * kCoinsPerDamage) * p));
    c.headShots = RoundCoins(m * (p * static_cast<float>(headShots * kCoinsPerHeadShot)));
    return c;
}

void IngameUI::ShowGameStats(const CharacterInformation& info, int level, bool win) {
    // Showing the results also pays them: each call adds the coins to the balance again, so it
    // belongs to the end of a match and must not be used as a mere refresh.
    const MatchCoins coins = CoinsFor(level, win, info.kills, info.damage, info.headShots);

    SetText(lbMissionLevel, Tr("关卡 {0} 完成", level + 1));
    if (lbMissionLevel) lbMissionLevel->SetColor(Color(1, 1, 1, win ? 1.0f : kLostLevelAlpha));
    SetText(lbLevelCoin, std::to_string(coins.level));
    if (win) {
        // Ends a run left from earlier results, so that two of them do not play the same effects
        // at once.
        if (coroFirework_) StopRoutine(coroFirework_);
        coroFirework_ = StartRoutine(ShowFirework(), "ShowFirework");
    }
    SetText(lbMissionKill, Tr("最后一击 {0} 敌人", info.kills));
    SetText(lbKillCoin, std::to_string(coins.kills));
    SetText(lbMissionDamage, Tr("造成 {0} 伤害", Mathf::RoundToInt(info.damage)));
    SetText(lbDamageCoin, std::to_string(coins.damage));
    SetText(lbMissionHeadshot, Tr("完成 {0} 爆头", info.headShots));
    SetText(lbHeadShotCoin, std::to_string(coins.headShots));

    // Kept beyond this call, together with currentMultiplier, because AddVideoCoins works out the
    // bonus from both.
    currentCoinEarned = coins.total();
    SetText(lbTotalCoin, "+" + std::to_string(currentCoinEarned));
    if (lbWinOrLose) {
        lbWinOrLose->SetText(win ? "你赢了" : "你输了");
        lbWinOrLose->SetColor(win ? kWinColor : kLoseColor);
    }
    // The plain earnings are credited at once, whatever the player does about the video. The video
    // adds to them: 100 coins with a multiplier of 3 give 100 now and 300 more afterwards, 400 in
    // all.
    PersistenData::AddCoin(currentCoinEarned);

    // The upper bound is exclusive, so the + 1 is what lets kMaxMultiplier come up.
    currentMultiplier = Random::Range(kMinMultiplier, kMaxMultiplier + 1);
    SetText(lbCoinVideo, "+" + std::to_string(Multiplied(currentCoinEarned, currentMultiplier)));
    SetText(lbGetMulti, Tr("获得 x{0} 金币", currentMultiplier));
    ZUAD* ads = ZUAD::Find();
    // Nothing earned, nothing to multiply: a video for "+0" is not offered.
    SetActive(x2CoinButton, currentCoinEarned > 0 && ads && ads->IsRewardedReady());
    // A stored 1 means the player has pressed the rate button. Closing the dialog stores nothing,
    // so it comes back with the next results.
    SetActive(RateDialog, PlayerRate() != 1);
    // Laid out after the video button has been switched on or off, so the grid is arranged for the
    // buttons as they now stand.
    if (gridBtn) gridBtn->Reposition();

    for (const Ref<UITweener>& tween : tweenItems) {
        if (!tween) continue;
        tween->ResetToBeginning();
        tween->PlayForward();
    }
    ZUFA::LogKillPerGame(info.kills);
}

void IngameUI::GetMoreCoinEndgame() {
    ZUAD* ads = ZUAD::Find();
    if (!ads) return;
    // The reward may arrive after this screen has been destroyed. The callback therefore holds a
    // Ref, which it tests, and not a bare `this`.
    Ref<IngameUI> self(this);
    ads->ShowRewarded([self] { if (self) self->AddVideoCoins(); }, nullptr);
}

void IngameUI::ShareGame() {
    // Started on the sharing component and not on this one, so the routine's life is tied to that
    // component.
    if (ZUSO* share = FindObjectOfType<ZUSO>(true)) share->StartRoutine(share->TakeSSAndShare(), "TakeSSAndShare");
    ZUFA::LogShareGame();
}

void IngameUI::RateNow() {
    if (ZUSO* share = FindObjectOfType<ZUSO>(true)) SystemLinks::OpenURL(share->url);
    SetPlayerRate(1);
    SetActive(RateDialog, false);
}

void IngameUI::CloseRateDialog() { SetActive(RateDialog, false); }

void IngameUI::AddVideoCoins() {
    PersistenData::AddCoin(Multiplied(currentCoinEarned, currentMultiplier));
    // Taken away once the bonus is paid, so the same match cannot be multiplied by a second press.
    SetActive(x2CoinButton, false);
}

Routine IngameUI::ShowFirework() {
    // Counted in real time, so a slowed or paused game clock does not hold back the first burst.
    co_await WaitRealtime(kFireworkDelay);
    for (const Ref<ParticleSystem>& effect : particles) {
        if (!effect) continue;
        const int w = Screen::width(), h = Screen::height();
        // On a 1920 × 1080 screen x runs from -480 to 479 and y from 0 to 539: the middle half of
        // the width, from the centre line upwards.
        const int x = Random::Range(-(w / 4), w / 4);
        const int y = Random::Range(0, h / 2);
        // Drawn in screen pixels from the centre, placed in the layout's reference units, so the
        // bursts cover the same part of any screen.
        const float toReference = UIRoot::Scale() > 0 ? 1.0f / UIRoot::Scale() : 1.0f;
        // At a scale of 1.5, a burst 300 pixels from the centre is placed at 200 units. A scale
        // that is not above 0 is replaced by a factor of 1, which avoids dividing by zero.
        effect->transform()->SetLocalPosition(
            Vector3(static_cast<float>(x) * toReference, static_cast<float>(y) * toReference, kFireworkDepth));
        effect->Play();
        // Waiting inside the loop sets the bursts off one after another in list order; missing
        // effects are skipped without a pause.
        co_await Wait(kFireworkGap);
    }
}

void IngameUI::Replay() {
    if (!game) return;
    // Resumed first, so that a match replayed from the pause does not start in a game that is
    // still paused.
    game->ResumeGame();
    game->StartNewGame();
}

void IngameUI::ToMenu() {
    if (!game) return;
    // The continue offer may still be up when the player leaves, and its panel has to go before
    // the menu comes. The game is then resumed so that the menu does not inherit the pause.
    if (game->watchToContinue) game->watchToContinue->HidePanel();
    game->ResumeGame();
    game->LoadMenu(false);
}

int IngameUI::PlayerRate() { return stored::PlayerRate.Get(); }
void IngameUI::SetPlayerRate(int rate) { stored::PlayerRate.Set(rate); }

}  // namespace rb
