/*
 * Plays the game through its visible buttons and keeps count of what happens. Each PollInput reads
 * the screen and the arena, names the screen with Recognise, runs Enter when it changes, lets Act
 * press for it and hands the tallies over with Publish. The choices on a screen come from helper
 * pilots for the tutorial, the economy, the fight and versus, while this class owns the main
 * fingers and the pacing. The menu handlers share nextTapAt_, the earliest time of the next tap,
 * so each tap has to push it on. Init starts a run, and OnReset drops only what belonged to the
 * old world.
 */
#include "autopilot/autopilot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include "platform/adverts.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "progress/stored_keys.h"
#include "services/zupromo.h"
#include "stickman/character_information.h"

namespace rb {

namespace {

// What the match screen's centre text says as a wave's fight begins.
constexpr const char* kFightText = "Fight!";

// The results' verdicts as they read.
struct Verdict {
    const char* text;
    bool win;
};
// Compared with the whole verdict text. A text that matches neither row is still a match played,
// but neither a win nor a loss.
constexpr Verdict kVerdicts[] = {{"你赢了", true}, {"你输了", false}};

// Button names of the continue offer, and of screens left by closing them; a trailing * matches
// any name that starts so.
constexpr std::initializer_list<const char*> kContinueButtons = {"ButtonContinue*", "ButtonRevive*", "ButtonWatchToContinue",
                                                                 "ButtonPayToContinue"};
constexpr std::initializer_list<const char*> kDeclineButtons = {"ButtonNoThanks", "ButtonDecline"};
// (A pause, as a window losing the focus makes one, is gone on from.)
constexpr std::initializer_list<const char*> kHarmlessButtons = {"ButtonClose*", "ButtonBack*", "ButtonResume"};
constexpr std::initializer_list<const char*> kFightButtons = {"ButtonAttack", "ButtonLeft", "ButtonRight", "ButtonJump"};

// The power-up buttons and the stock counts on them, in the catalogue's order.
constexpr const char* kPowerUpButtons[3] = {"ButtonHeal", "ButtonImmortal", "ButtonFreeze"};
// Runs parallel to kPowerUpButtons: the same index picks the button, its count, the slot in the
// panel's stock and the power-up the fight pilot asks for, so the order must stay the same in all
// of them.
constexpr const char* kPowerUpCounts[3] = {"ButtonHeal/LabelHealCount", "ButtonImmortal/LabelImmortalCount",
                                           "ButtonFreeze/LabelFreezeCount"};

// The HUD pieces read during a fight and on the results.
constexpr const char* kCentreText = "InPlay/CentreText";
constexpr const char* kHealthBar = "PlayerHealth/Fill";
constexpr const char* kVerdictText = "PostGame/Verdict";
constexpr const char* kTotalCoins = "Total/Amount";
constexpr const char* kKillsLine = "Kills/Text";
constexpr const char* kLevelLine = "Window/Level/Text";

// The screens' names in the report's visited_<name> probes, in the order of Autopilot::Screen.
constexpr std::array<const char*, Autopilot::kScreenCount> kScreenNames = {
    "unknown", "tutorial", "menu", "options", "weapon_choice", "fight", "match_hud", "offer", "results", "daily_reward", "shop", "missions",
    "versus_join", "versus_round", "versus_scores"};

// The star has meaning only at the end. "ButtonClose*" compares the first 11 characters, so
// "ButtonCloseOptions" fits; a pattern without a star has to equal the name.
bool NameMatches(const std::string& name, const char* pattern) {
    std::string_view p(pattern);
    if (!p.empty() && p.back() == '*') return name.compare(0, p.size() - 1, p.substr(0, p.size() - 1)) == 0;
    return name == p;
}

// Goes through the buttons first and the names second, so the view's order decides between two
// matches, not the order of the list. With `settled` false a button that is not settled will do,
// which is enough to recognise a screen but not to press. The result points into the view.
const SeenButton* FindAny(const ScreenView& v, std::initializer_list<const char*> names, bool settled) {
    for (const SeenButton& b : v.buttons())
        for (const char* n : names)
            if (NameMatches(b.name, n) && (b.settled || !settled)) return &b;
    return nullptr;
}

// The first whole number in a text ("+126", "最后一击 2 敌人"), or -1.
int FirstNumber(const std::string& s) {
    // -1 also marks that no digit has been met yet. "+126" skips the sign and then builds 1, 12,
    // 126; the first other character after a digit ends the number.
    long v = -1;
    for (char ch : s) {
        // The cast matters for texts in UTF-8: their bytes can be negative as char, which isdigit
        // does not allow.
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            v = (v < 0 ? 0 : v) * 10 + (ch - '0');
            if (v > 1'000'000'000) return -1;  // not a count any screen shows
        } else if (v >= 0) {
            break;
        }
    }
    return static_cast<int>(v);
}

}  // namespace

Autopilot& Autopilot::Get() {
    static Autopilot pilot;
    return pilot;
}

void Autopilot::Install() {
    // The static initialiser runs once, so calling Install again does not register the pilot a
    // second time.
    static const bool installed = [] {
        RegisterSystem(&Get(), FrameSlot::Autopilot);
        return true;
    }();
    (void)installed;
}

void Autopilot::Init(const EngineOptions& o) {
    enabled_ = o.autoplay;
    novice_ = o.autoplayNovice;
    // Menu choices come from this stream, so the same seed and the same course of screens give the
    // same draws.
    rng_.seed(o.seed);
    // Its own stream, so that the fight's draws do not shift the menus' choices.
    novicePilot_.Seed(o.seed * 2654435761u + 1);
    novicePilot_.Reset();
    tally_ = {};
    promotionTapped_ = false;
    fingers_ = Fingers{};
    view_.Forget();
    pilot_.Reset();
    economy_.Reset();
    tutorial_.Reset();
    screen_ = Screen::Unknown;
    screenSince_ = 0;
    // A time before the run, so that the first ReadStore need not wait out its interval.
    lastStoreRead_ = -100;
    centreText_.clear();
    versusMode_ = o.autoplayMode == "versus";
    versus_.Reset(o.autoplayPlayers);
    versusMatches_ = 0;
    if (enabled_) {
        Debug::Log(novice_ ? "autopilot: on, as a novice; it plays through the screen's buttons"
                           : "autopilot: on; it plays through the screen's buttons");
        // Gives the probes their values before the first frame has been polled.
        Publish();
    }
}

void Autopilot::OnReset() {
    // The world went with every touch in it.
    fingers_.Forget();
    // The tallies, the random stream and the state of the match are kept: a reset of the world is
    // not a new run. With the screen set to Unknown, the next one recognised is entered afresh.
    view_.Forget();
    screen_ = Screen::Unknown;
    walkingOn_ = 0;
}

void Autopilot::PollInput() {
    if (!enabled_) return;
    // Unscaled time, so reading pauses and retries keep their length while the game is slowed or
    // halted.
    const float now = Time::unscaledTime();
    view_.Read(now);
    // The result is false when there is no stickman to play, but `everyone` is filled either way,
    // so CountNonFinite can use it.
    inArena_ = arena_.Read();
    CountNonFinite();
    // A full-screen advert takes every touch: fingers up, and wait it out on the screen it covers.
    if (AdNetwork::isShowingFullScreen()) {
        // The flag makes one advert count once, however many frames it stays up.
        if (!inAdvert_) {
            inAdvert_ = true;
            fingers_.LiftAll();
            walkingOn_ = 0;
            ++tally_.adverts;
            // screen_ still names the screen from before the advert, as Recognise is not reached
            // while one is showing.
            if (screen_ == Screen::Fight) ++tally_.advertsDuringWave;
            // The interstitials open as the results come up (over the verdict's last frame, or the
            // results): an advert there is one, unless it asked for the coin video.
            if (screen_ == Screen::MatchHud || (screen_ == Screen::Results && !coinVideoTapped_)) {
                const double at = Time::time();
                // The first such advert has nothing to be measured from and only leaves its time.
                // Adverts at 100, 190 and 250 s give gaps of 90 and 60, so the minimum becomes 60.
                if (tally_.lastResultsAdvertAt >= 0)
                    tally_.resultsAdvertGapMin = tally_.resultsAdvertGapMin < 0 ? at - tally_.lastResultsAdvertAt
                                                                                 : std::min(tally_.resultsAdvertGapMin, at - tally_.lastResultsAdvertAt);
                tally_.lastResultsAdvertAt = at;
                ++tally_.resultsAdverts;
            }
        }
        // The stored values and probes are kept up to date during an advert, but nothing is
        // recognised or pressed.
        ReadStore(now);
        Publish();
        return;
    }
    inAdvert_ = false;
    const std::string scene = SceneManager::GetActiveScene().name;
    // Has to come before Recognise, which reads tutorialStep_ to tell whether a tutorial panel is
    // up.
    const TutorialPilot::Step step = TutorialPilot::Recognise(view_, scene, FindAny(view_, kFightButtons, false));
    tutorial_.Note(scene, step, now);
    const bool nextPanel = step != tutorialStep_;
    tutorialStep_ = step;
    Screen s = Recognise();
    // A new tutorial panel enters the same screen again. It so gets a reading pause of its own,
    // and adds another visit to the tutorial's count.
    if (s != screen_ || nextPanel) Enter(s, now);
    CountWaves();
    ReadStore(now);
    Act(now);
    Publish();
}

// ---------------------------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------------------------

Autopilot::Screen Autopilot::Recognise() const {
    // The first match wins, so the order is part of the result. Fight buttons can be on screen
    // beneath a tutorial panel or an offer, so they are asked for late, and the centre text makes
    // a MatchHud only when none of them is there.
    if (TutorialPilot::ButtonFor(tutorialStep_)) return Screen::Tutorial;
    if (FindAny(view_, kContinueButtons, false) || FindAny(view_, kDeclineButtons, false)) return Screen::Offer;
    if (view_.Button("ButtonVersusAgain") || view_.Text("Scoreboard/Window/Title")) return Screen::VersusScores;
    if (view_.Button("ButtonVersusBack")) return Screen::VersusJoin;
    if (view_.Text("Hud/Round")) return Screen::VersusRound;
    if (view_.Button("ButtonReplay") || view_.Button("ButtonMenu")) return Screen::Results;
    if (view_.Button("ButtonStart")) return Screen::WeaponChoice;
    if (view_.Button("ButtonBackShop")) return Screen::Shop;
    if (view_.Button("ButtonBackMissions")) return Screen::Missions;
    if (view_.Button("ButtonCollect") || view_.Button("ButtonCollectX2")) return Screen::DailyReward;
    if (view_.Button("ButtonCloseOptions")) return Screen::Options;
    if (view_.Button("ButtonPlay")) return Screen::Menu;
    if (FindAny(view_, kFightButtons, false)) return Screen::Fight;
    if (view_.Text(kCentreText)) return Screen::MatchHud;
    return Screen::Unknown;
}

void Autopilot::Enter(Screen s, float now) {
    // screen_ still holds the screen being left. A held walk or attack must not last into the next
    // one, and walkingOn_ is cleared with it so that the next fight presses again.
    if (screen_ == Screen::Fight) {
        fingers_.LiftAll();
        walkingOn_ = 0;
    }
    if (screen_ == Screen::VersusRound) versus_.LetGo();
    // Tells the first Fight call of versus that a round has just begun; Versus clears it after
    // that call.
    freshRound_ = s == Screen::VersusRound;
    // A scoreboard without the Again button is the same screen, but it is not counted as a
    // finished match.
    if (s == Screen::VersusScores && view_.Button("ButtonVersusAgain")) ++versusMatches_;
    screen_ = s;
    screenSince_ = now;
    std::uniform_real_distribution<float> read(kReadMin, kReadMax);
    // A random pause before the first tap, as if the screen were being read. Handlers that must
    // wait from the moment of entry use it together with screenSince_.
    readPause_ = read(rng_);
    nextTapAt_ = now + readPause_;
    unknownLogged_ = false;
    if (s == Screen::WeaponChoice) {
        weaponChosen_ = false;
        pilot_.Reset();
    }
    if (s == Screen::Fight) {
        pilot_.Reset();
        novicePilot_.Reset();
    }
    // Must follow the lines above, because Results replaces the ordinary pause in nextTapAt_ with
    // its own, kResultsRead.
    if (s == Screen::Results) Results(now, true);
    // Counts first and tests after: offers 1 and 3 may be taken, offers 2 and 4 are declined.
    if (s == Screen::Offer) declineThisOffer_ = ++tally_.offers % 2 == 0;
    ++tally_.visits[static_cast<std::size_t>(s)];
}

bool Autopilot::TapPromotion(float now) {
    // Tapped at most once a run, as only Init clears the flag. Returning false lets Act go on to
    // the menu's other business in the same frame.
    if (promotionTapped_ || now < nextTapAt_ || now - screenSince_ < readPause_) return false;
    ZUPROMO* promo = FindObjectOfType<ZUPROMO>(true);
    // The promotion may still be loading; the flag stays unset, so it is tried again on later
    // frames.
    if (!promo || !promo->canShow || !promo->TextureLoaded) return false;
    // Its corner, from the top left as the immediate-mode pass draws it, to a touch from the bottom left.
    const Rect r = promo->ButtonRect(rb::Screen::width(), rb::Screen::height());
    // Flips the centre's height: on a screen 720 high, a picture at y 20 and 60 high has its
    // centre 50 from the top, so the touch goes to 670.
    fingers_.Tap(Fingers::Menu, Vector2(r.x + r.width / 2, static_cast<float>(rb::Screen::height()) - (r.y + r.height / 2)));
    promotionTapped_ = true;
    ++tally_.promotions;
    nextTapAt_ = now + kRetryAfter;
    return true;
}

void Autopilot::Act(float now) {
    switch (screen_) {
        case Screen::Tutorial: TapWhenReady(TutorialPilot::ButtonFor(tutorialStep_), now); break;
        case Screen::Menu:
            // A newcomer goes straight to a match.
            if (versusMode_) TapWhenReady("ButtonVersus", now);
            else if (novice_) TapWhenReady("ButtonPlay", now);
            else if (!TapPromotion(now)) Economy(&EconomyPilot::Menu, now);
            break;
        case Screen::VersusJoin:
        case Screen::VersusRound:
        case Screen::VersusScores: Versus(now); break;
        case Screen::DailyReward:
            // Playing versus, it collects the plain reward: no video comes between it and the join screen.
            if (versusMode_) TapWhenReady("ButtonCollect", now);
            else Economy(&EconomyPilot::DailyReward, now);
            break;
        case Screen::Shop: Economy(&EconomyPilot::Shop, now); break;
        case Screen::Missions: Economy(&EconomyPilot::Missions, now); break;
        case Screen::Options: TapWhenReady("ButtonCloseOptions", now); break;
        case Screen::WeaponChoice: WeaponChoice(now); break;
        case Screen::Fight: Fight(now); break;
        case Screen::Offer: Offer(now); break;
        case Screen::Results: Results(now, false); break;
        case Screen::MatchHud:
            // No fight buttons are up here, so nothing is held. The walk is pressed anew when they
            // return.
            fingers_.LiftAll();
            walkingOn_ = 0;
            break;
        case Screen::Unknown: Unknown(now); break;
    }
}

// `choose` is one of the economy pilot's methods. It returns the name of the button to press, or
// null when there is nothing to do on this screen.
void Autopilot::Economy(const char* (EconomyPilot::*choose)(const ScreenView&), float now) {
    // Asked only when a tap may follow: its choice counts what it presses.
    if (now < nextTapAt_) return;
    if (const char* name = (economy_.*choose)(view_)) TapWhenReady(name, now);
}

// Returns true only if it tapped. The button may be missing or not yet pressable, in which case
// nextTapAt_ stays as it was and the next frame tries again. After a tap the pause gives the
// screen time to change, and the same tap is repeated if it does not.
bool Autopilot::TapWhenReady(const char* name, float now) {
    if (now < nextTapAt_) return false;
    const SeenButton* b = view_.Pressable(name);
    if (!b) return false;
    fingers_.Tap(Fingers::Menu, b->centre);
    nextTapAt_ = now + kRetryAfter;
    return true;
}

void Autopilot::WeaponChoice(float now) {
    // Choosing and starting are two steps over several frames. weaponChosen_ means that the first
    // is over, either because a row was tapped or because there was nothing to choose. While
    // ButtonNoWeapon shows but no row has settled, it waits up to kRetryAfter.
    if (!weaponChosen_ && now >= nextTapAt_) {
        std::vector<const SeenButton*> rows;
        for (const SeenButton* b : view_.ButtonsStartingWith("ButtonWeapon"))
            if (b->settled) rows.push_back(b);
        // Also guards the draw below: with no rows, size() - 1 would wrap round to a huge index.
        if (!rows.empty()) {
            // A weapon the player owns, any of them: people try what they have.
            std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
            fingers_.Tap(Fingers::Menu, rows[pick(rng_)]->centre);
            // Leaves time for the choice to take effect; returning here keeps the start button for
            // a later frame.
            nextTapAt_ = now + kAfterChoice;
            weaponChosen_ = true;
            return;
        }
        // No row to choose from (or none settles): start as it is.
        if (now - screenSince_ > kRetryAfter || !view_.Button("ButtonNoWeapon")) weaponChosen_ = true;
    }
    if (weaponChosen_) TapWhenReady("ButtonStart", now);
}

void Autopilot::Offer(float now) {
    if (now < nextTapAt_) return;
    // continuedThisMatch_ is set only when a settled continue button was found, and Results clears
    // it. If none has settled, the same pass looks for a decline button instead.
    const SeenButton* b = nullptr;
    // Every other offer is taken, at most once a match; the others, or when none can be taken, are
    // declined once the decline shows.
    if (!novice_ && !declineThisOffer_ && !continuedThisMatch_ && (b = FindAny(view_, kContinueButtons, true)))
        continuedThisMatch_ = true;
    else b = FindAny(view_, kDeclineButtons, true);
    // Nothing has settled yet. nextTapAt_ is left alone, so the next frame looks again.
    if (!b) return;
    fingers_.Tap(Fingers::Menu, b->centre);
    nextTapAt_ = now + kRetryAfter;
}

void Autopilot::Results(float now, bool entering) {
    // Results is called in two ways. Enter calls it once with `entering` true to book the match,
    // without a tap; Act then calls it each frame with false to press the buttons. Booking in the
    // second way would count a match many times over.
    if (entering) {
        ++tally_.matches;
        economy_.MatchPlayed();
        continuedThisMatch_ = false;
        coinVideoTapped_ = false;
        shareTapped_ = false;
        nextTapAt_ = now + kResultsRead;
        lastStoreRead_ = -100;  // a won match raises the stored level as its results show
        const SeenText* verdict = view_.Text(kVerdictText);
        const char* outcome = "ended";
        for (const Verdict& v : kVerdicts)
            if (verdict && verdict->text == v.text) {
                ++(v.win ? tally_.wins : tally_.losses);
                outcome = v.win ? "won" : "lost";
            }
        // What stands when a line is not on screen: no coins, no kills and level -1.
        int coins = 0, kills = 0, level = -1;
        // FirstNumber gives -1 for a text without a number; raising it to 0 keeps it from being
        // taken off the total.
        if (const SeenText* t = view_.Text(kTotalCoins)) coins = std::max(0, FirstNumber(t->text));
        if (const SeenText* t = view_.Text(kKillsLine)) kills = std::max(0, FirstNumber(t->text));
        if (const SeenText* t = view_.Text(kLevelLine)) level = FirstNumber(t->text);
        tally_.coinsEarned += coins;
        tally_.playerKills += kills;
        // Kept for the first match with a readable verdict; firstWon is negative until then. The
        // level kept is one below the number on the line, so 3 is stored as 2.
        if (tally_.firstWon < 0 && std::string_view(outcome) != "ended") {
            tally_.firstWon = std::string_view(outcome) == "won" ? 1 : 0;
            tally_.firstAliveSeconds = tally_.matchAliveSeconds;
            tally_.firstLevel = level - 1;
        }
        Debug::Log(Format("autopilot: alive %.1f s in the fights of match %d", tally_.matchAliveSeconds, tally_.matches));
        // Cleared for the next match only after the log and the first match's figure have used it.
        tally_.matchAliveSeconds = 0;
        Debug::Log(Format("autopilot: %.1f s: match %d %s at level %d: +%d coins, %d kills", now, tally_.matches, outcome, level, coins, kills));
        return;
    }
    // Every other match, the coin multiplier's video when one is offered.
    if (!novice_ && !coinVideoTapped_ && tally_.matches % 2 == 1 && now >= nextTapAt_)
        if (const SeenButton* b = view_.Button("ButtonCoinVideo"); b && b->settled) {
            // Also tells PollInput that the advert which follows was asked for, so it is not
            // counted among the results' own.
            coinVideoTapped_ = true;
            fingers_.Tap(Fingers::Menu, b->centre);
            nextTapAt_ = now + kRetryAfter;
            return;
        }
    // Now and then a screenshot of the results, shared.
    // (A run that draws nothing has no screenshot to share.)
    if (!novice_ && !shareTapped_ && IsDrawing() && tally_.matches % kShareEvery == 1 && now >= nextTapAt_)
        if (const SeenButton* b = view_.Button("ButtonShare"); b && b->settled) {
            // When the coin video and a share fall on the same match, the video goes first,
            // because its branch returns; the share waits for nextTapAt_.
            shareTapped_ = true;
            ++tally_.shares;
            fingers_.Tap(Fingers::Menu, b->centre);
            nextTapAt_ = now + kRetryAfter;
            return;
        }
    // Every kMenuEvery-th match goes back to the menu and the others replay. If the preferred
    // button cannot be pressed, the other one is tried in the same frame. A pause still running
    // stops both.
    const bool toMenu = tally_.matches % kMenuEvery == 0;
    if (!TapWhenReady(toMenu ? "ButtonMenu" : "ButtonReplay", now)) TapWhenReady(toMenu ? "ButtonReplay" : "ButtonMenu", now);
}

void Autopilot::Unknown(float now) {
    fingers_.LiftAll();
    walkingOn_ = 0;
    if (now - screenSince_ < kUnknownPatience) return;
    // One warning for each stay on an unknown screen; Enter clears the flag.
    if (!unknownLogged_) {
        unknownLogged_ = true;
        Debug::LogWarning(Format("autopilot: nothing it knows on screen for %.0f s in scene '%s' (buttons: %s); it waits, "
                                 "pressing only buttons that close or go back",
                                 kUnknownPatience, SceneManager::GetActiveScene().name.c_str(), view_.ButtonNames().c_str()));
    }
    if (now < nextTapAt_) return;
    if (const SeenButton* b = FindAny(view_, kHarmlessButtons, true)) fingers_.Tap(Fingers::Menu, b->centre);
    // The pause follows whether or not a button was found, so the search is repeated only every
    // kUnknownPressEvery.
    nextTapAt_ = now + kUnknownPressEvery;
}

// ---------------------------------------------------------------------------------------------
// The fight
// ---------------------------------------------------------------------------------------------

void Autopilot::Fight(float now) {
    if (!inArena_) {
        fingers_.LiftAll();
        walkingOn_ = 0;
        return;
    }
    // Counts only the time in which the stickman could act. aliveSeconds runs over the whole run,
    // matchAliveSeconds is cleared by Results.
    if (arena_.me.alive && !arena_.me.frozen) {
        tally_.aliveSeconds += Time::deltaTime();
        tally_.matchAliveSeconds += Time::deltaTime();
    }
    if (!novice_ && now >= nextTapAt_)
        if (const char* b = economy_.Backpack(view_, arena_.me.armed); b && TapWhenReady(b, now)) nextTapAt_ = now + kBackpackGap;
    // A missing health bar leaves the panel's default. A power-up's stock is filled in only when
    // both its count and its button are on screen.
    PanelView panel;
    if (const SeenBar* bar = view_.Bar(kHealthBar)) panel.health = bar->fill;
    for (int i = 0; i < 3; ++i)
        if (const SeenText* t = view_.Text(kPowerUpCounts[i]); t && view_.Button(kPowerUpButtons[i])) panel.stock[static_cast<std::size_t>(i)] = std::max(0, FirstNumber(t->text));
    // The pilots only say what the hands should be doing. The rest of the method compares that
    // with what the fingers are doing and changes the difference. The novice is not shown the
    // panel.
    const Hands h = novice_ ? novicePilot_.Decide(arena_, now) : pilot_.Decide(arena_, panel, now);

    // Positive walk is +z, which is the left of the screen.
    const char* walkButton = h.walk > 0 ? "ButtonLeft" : h.walk < 0 ? "ButtonRight" : nullptr;
    if (!walkButton) {
        fingers_.Lift(Fingers::Walk);
        walkingOn_ = 0;
    } else if (walkingOn_ != h.walk || !fingers_.IsDown(Fingers::Walk)) {
        if (const SeenButton* b = view_.Button(walkButton)) {
            // Pressed only on a change of direction or when the finger is up, so a steady walk
            // stays one long touch. walkingOn_ is set only with the press, so a missing button is
            // tried again on the next frame.
            fingers_.Press(Fingers::Walk, b->centre);
            walkingOn_ = h.walk;
        }
    }
    // Attack is a held touch: pressed once when wanted and kept down until the pilot stops asking.
    // Jump and power-ups are single taps.
    if (!h.attack) {
        fingers_.Lift(Fingers::Attack);
    } else if (!fingers_.IsDown(Fingers::Attack)) {
        if (const SeenButton* b = view_.Button("ButtonAttack")) fingers_.Press(Fingers::Attack, b->centre);
    }
    if (h.jump)
        if (const SeenButton* b = view_.Button("ButtonJump")) fingers_.Tap(Fingers::Jump, b->centre);
    // A negative index means no power-up; otherwise it indexes kPowerUpButtons and has to be 0 to
    // 2.
    if (h.powerUp >= 0)
        if (const SeenButton* b = view_.Button(kPowerUpButtons[h.powerUp])) {
            fingers_.Tap(Fingers::Power, b->centre);
            Debug::Log(Format("autopilot: %.1f s: %s at %.0f%% health", now, kPowerUpButtons[h.powerUp], panel.health * 100));
        }
}

// ---------------------------------------------------------------------------------------------
// Versus
// ---------------------------------------------------------------------------------------------

int Autopilot::ShownWins() const {
    // The number the join screen's "胜场：N" shows, in whichever language; 0 while it is not read.
    const SeenText* t = view_.Text("Join/Wins");
    if (!t) return 0;
    // Looks for the last number, as the words before it differ with the language.
    const std::size_t end = t->text.find_last_of("0123456789");
    if (end == std::string::npos) return 0;
    int wins = 0, place = 1;
    // Reads the digits from right to left: "12" gives 2 and then 1 times 10. The bound on `place`
    // stops after three digits, so "1234" would read as 234.
    for (std::size_t i = end + 1; i-- > 0 && std::isdigit(static_cast<unsigned char>(t->text[i])) && place <= 100; place *= 10)
        wins += (t->text[i] - '0') * place;
    return wins;
}

void Autopilot::Versus(float now) {
    switch (screen_) {
        // One step for each pass: wait out the reading pause, bring the number of wins down to
        // kVersusWins, let the people join, then press start. Join is called again each frame
        // until it reports that they are seated.
        case Screen::VersusJoin:
            // A match of quick play's pilot has no seat here; a versus one sits its people, then starts.
            if (!versusMode_) TapWhenReady("ButtonVersusBack", now);
            else if (now - screenSince_ < readPause_) break;
            else if (ShownWins() > kVersusWins) TapWhenReady("ButtonFewerWins", now);
            else if (versus_.Join(now)) TapWhenReady("ButtonVersusStart", now);
            break;
        case Screen::VersusRound:
            versus_.Fight(freshRound_, now);
            freshRound_ = false;
            break;
        case Screen::VersusScores:
            versus_.LetGo();
            // Without the Again button it only waits. With it, every kMenuEvery-th match goes back
            // to the menu.
            if (view_.Button("ButtonVersusAgain"))
                TapWhenReady(versusMatches_ % kMenuEvery == 0 ? "ButtonVersusMenu" : "ButtonVersusAgain", now);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Counting
// ---------------------------------------------------------------------------------------------

void Autopilot::CountWaves() {
    const SeenText* t = view_.Text(kCentreText);
    const std::string now = t ? t->text : std::string();
    // Only a change of text is looked at, so "Fight!" counts once although it stays for many
    // frames. A text that is gone is remembered as empty, so the same words count again for the
    // next wave.
    if (now == centreText_) return;
    if (now == kFightText) ++tally_.waves;
    centreText_ = now;
}

// Adds one for each bad body in each frame, so a single one that stays bad for 60 frames adds 60.
void Autopilot::CountNonFinite() {
    for (const CharacterInformation* s : arena_.everyone)
        for (const Ref<Rigidbody>& r : s->rigidbodies)
            if (r && !(r->position().IsFinite() && r->velocity().IsFinite())) ++tally_.nanCount;
}

void Autopilot::ReadStore(float now) {
    // Reads at intervals, except when Results moves lastStoreRead_ back to have the new level at
    // once.
    if (now - lastStoreRead_ < kStoreEvery) return;
    lastStoreRead_ = now;
    tally_.level = stored::QuickPlayLevel.Get();
    tally_.coins = stored::UserCoin.Get();
    // The first values read become the start values, against which the run's gain can be measured.
    if (tally_.levelStart < 0) tally_.levelStart = tally_.level;
    if (tally_.coinsStart < 0) tally_.coinsStart = tally_.coins;
}

void Autopilot::Publish() const {
    Application::SetProbe("matches", tally_.matches);
    Application::SetProbe("waves", tally_.waves);
    Application::SetProbe("wins", tally_.wins);
    Application::SetProbe("losses", tally_.losses);
    Application::SetProbe("coins_earned", tally_.coinsEarned);
    Application::SetProbe("player_kills", tally_.playerKills);
    Application::SetProbe("nan_count", static_cast<double>(tally_.nanCount));
    Application::SetProbe("adverts_seen", tally_.adverts);
    Application::SetProbe("offers", tally_.offers);
    Application::SetProbe("shares", tally_.shares);
    Application::SetProbe("promotions_tapped", tally_.promotions);
    // The index is the number of the screen, so kScreenNames and the visits have to follow the
    // same order. Screens never entered get no probe.
    for (std::size_t i = 0; i < kScreenNames.size(); ++i)
        if (tally_.visits[i] > 0) Application::SetProbe(std::string("visited_") + kScreenNames[i], tally_.visits[i]);
    Application::SetProbe("adverts_during_wave", tally_.advertsDuringWave);
    Application::SetProbe("alive_seconds", tally_.aliveSeconds);
    Application::SetProbe("results_adverts", tally_.resultsAdverts);
    // Stays negative until two adverts have come up on the results, and a gap that was not
    // measured is not reported.
    if (tally_.resultsAdvertGapMin >= 0) Application::SetProbe("results_advert_gap_min", tally_.resultsAdvertGapMin);
    // The three figures of the first match are set together, so one test stands for all of them.
    if (tally_.firstWon >= 0) {
        Application::SetProbe("first_match_won", tally_.firstWon);
        Application::SetProbe("first_match_alive_seconds", tally_.firstAliveSeconds);
        Application::SetProbe("first_match_level", tally_.firstLevel);
    }
    const EconomyPilot::Tally& e = economy_.tally();
    Application::SetProbe("rewards_collected", e.rewards);
    Application::SetProbe("shop_buys", e.purchases);
    Application::SetProbe("shop_upgrades", e.upgrades);
    Application::SetProbe("outfits_worn", e.wears);
    Application::SetProbe("missions_collected", e.missions);
    Application::SetProbe("backpack_takes", e.backpack);
    // Held back while the level is negative, so that values not yet read are not reported as real
    // ones.
    if (tally_.level >= 0) {
        Application::SetProbe("level", tally_.level);
        Application::SetProbe("level_start", tally_.levelStart);
        Application::SetProbe("coins", tally_.coins);
        Application::SetProbe("coins_start", tally_.coinsStart);
    }
}

}  // namespace rb
