// What lies over what on the game's screens, in the real "Gameplay" scene drawn off-screen: the
// menu's face under the panels that open over it, the results' buttons under nothing, the fireworks
// under the coin figures, the controls under the continue offer's dimming, the menu's buttons
// rising without passing through one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/controller.h"
#include "engine/core/app_state.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/watch_video_continue.h"
#include "menu/menu_ui.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "support/support.h"
#include "ui/game_ui.h"

namespace rb::test {
namespace {

// Checks the layering of the real scene in two ways: by the list of interface entries the UI
// system gathers, whose order is the drawing order, and by the pixels of the last frame drawn.
// Tests on order, names and rectangles use the list; tests on dimming, a covered button or a shape
// read pixels. A change must therefore be followed by at least one frame before pixels are read.
// StartFight leads from the menu to a fight, and WinMatch needs a fight under way to reach the
// results.
class HudLayers : public DrawnGameplay {
protected:
    // Truncates, which loses nothing for the whole and half seconds used here: 1.5 gives 90
    // frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60)); }

    // The drawn entries of the widget trees now, back to front.
    static std::vector<UIEntry> Drawn() {
        // A widget counts as drawn when its parents' alpha times its own passes 0.01, so one of
        // alpha 0.4 under a parent faded to 0.02 (0.008) is left out. Particle entries are taken
        // without an alpha test.
        std::vector<UIEntry> out;
        for (const UIEntry& e : UISystem::Get().Gather(false, false))
            if ((e.widget && e.parentAlpha * e.widget->color.a > 0.01f) || e.particles) out.push_back(e);
        return out;
    }
    static bool LabelDrawn(const std::string& text) {
        for (const UIEntry& e : Drawn())
            if (auto* l = dynamic_cast<UILabel*>(e.widget); l && l->text == text) return true;
        return false;
    }
    // Applies no alpha test, unlike Drawn, so a faded-out object can still be found. If several
    // share the name, the first in the gathered order is returned.
    static GameObject* Named(const std::string& name) {
        for (const UIEntry& e : UISystem::Get().Gather(false, true))
            if (e.object->name == name) return e.object;
        return nullptr;
    }
    // An object that is not found, or has no widget, gives an empty rectangle; callers read a
    // width of 0 as "not there".
    static Rect ScreenRectOf(const std::string& name) {
        GameObject* go = Named(name);
        if (!go) return {};
        auto* w = go->GetComponent<UIWidget>();
        return w ? w->screenRect() : Rect{};
    }
    // Mean brightness of the middle half of a screen rectangle (pixels, bottom left) in the last frame.
    static float Brightness(Rect r) {
        // -1 stands for "nothing measured", either because there is no frame or because the
        // rectangle is too small to hold a pixel.
        auto frame = RenderSystem::Get().ReadPixels();
        if (!frame) return -1;
        float sum = 0;
        int n = 0;
        // A quarter is left off each side to keep borders and corners out: a rectangle at y 100
        // and 80 high is read from row 120 up to, but not including, 160.
        for (int y = static_cast<int>(r.y + r.height * 0.25f); y < static_cast<int>(r.y + r.height * 0.75f); ++y)
            for (int x = static_cast<int>(r.x + r.width * 0.25f); x < static_cast<int>(r.x + r.width * 0.75f); ++x) {
                // Screen rectangles count y from the bottom and picture rows from the top, so in a
                // 720-pixel frame y 0 is row 719.
                Color c = frame->GetPixel(x, frame->height() - 1 - y);
                sum += (c.r + c.g + c.b) / 3;
                ++n;
            }
        return n ? sum / static_cast<float>(n) : -1;
    }
    // The same middle half as Brightness, as three bytes per pixel in a fixed order, so two
    // readings of one rectangle can be compared whole and a single changed pixel shows.
    static std::vector<std::uint8_t> PixelsOf(Rect r) {
        std::vector<std::uint8_t> out;
        auto frame = RenderSystem::Get().ReadPixels();
        if (!frame) return out;
        for (int y = static_cast<int>(r.y + r.height * 0.25f); y < static_cast<int>(r.y + r.height * 0.75f); ++y)
            for (int x = static_cast<int>(r.x + r.width * 0.25f); x < static_cast<int>(r.x + r.width * 0.75f); ++x) {
                Color c = frame->GetPixel(x, frame->height() - 1 - y);
                for (float v : {c.r, c.g, c.b}) out.push_back(static_cast<std::uint8_t>(v * 255));
            }
        return out;
    }
    static void Keep(const std::string& name) { KeepFrame(name); }
    void StartFight() { ASSERT_TRUE(StartIdleFight(game)); }
    // The developer key that makes every opponent fall to the player: a won match's results.
    void WinMatch() {
        // The key is held for one frame, so that the game sees it down, and is then released. The
        // wait after it is capped at 900 frames, fifteen seconds.
        InputSystem::Get().QueueKey(KeyCode::H, true);
        Frames(1);
        InputSystem::Get().QueueKey(KeyCode::H, false);
        for (int i = 0; i < 900 && !game->ingameUI->panelPostGame->activeInHierarchy(); ++i) Frames(1);
        ASSERT_TRUE(game->ingameUI->panelPostGame->activeInHierarchy());
        Seconds(1.5f);  // the results' entrance
    }
};

TEST_F(HudLayers, TheMenusTitleAndLevelGoWhenTheShopOrTheMissionsOpen) {
    Seconds(2);
    ASSERT_TRUE(LabelDrawn("RAGBRAWL"));
    ASSERT_TRUE(game->lbLevelOutMenu);
    // A copy of the text, so the later checks look for the caption as the menu showed it even if
    // the label changes.
    const std::string level = game->lbLevelOutMenu->text;
    for (auto [open, back] : {std::pair{"ButtonShop", "ButtonBackShop"}, std::pair{"ButtonDailyMission", "ButtonBackMissions"}}) {
        SCOPED_TRACE(open);
        PressButton(open);
        Seconds(1);
        Keep(std::string("over_menu_") + open);
        EXPECT_FALSE(LabelDrawn("RAGBRAWL")) << "the title shows through";
        EXPECT_FALSE(LabelDrawn(level)) << "the level caption shows through";
        PressButton(back);
        Seconds(2);
        EXPECT_TRUE(LabelDrawn("RAGBRAWL")) << "back on the menu";
    }
}

TEST_F(HudLayers, TheMenusButtonsRiseWithoutPassingThroughOneAnother) {
    for (int pass = 0; pass < 2; ++pass) {  // the first showing and a return from a panel
        SCOPED_TRACE(pass);
        if (pass == 1) game->LoadMenu(false);
        // Looks at each frame of the entrance and not only at its end, because buttons that cross
        // on the way up may finish well apart.
        for (int f = 0; f < 100; ++f) {
            Frames(1);
            Rect shop = ScreenRectOf("ButtonShop"), options = ScreenRectOf("ButtonOptions"),
                 missions = ScreenRectOf("ButtonDailyMission");
            // The comparisons are strict, so buttons that only touch do not overlap: one ending at
            // x 100 and another starting there pass. A button not found has width 0 and overlaps
            // nothing.
            auto overlap = [](Rect a, Rect b) {
                return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                       b.y < a.y + a.height;
            };
            EXPECT_FALSE(overlap(shop, options)) << "frame " << f;
            EXPECT_FALSE(overlap(shop, missions)) << "frame " << f;
            EXPECT_FALSE(overlap(options, missions)) << "frame " << f;
        }
    }
}

TEST_F(HudLayers, TheShareToastLeavesTheResultsButtonsClear) {
    // The shared picture goes into a data folder of the test's own, never the folder it runs in.
    TempDir data;
    const std::string savedData = AppState::Get().dataDir;
    AppState::Get().dataDir = data.path;
    StartFight();
    WinMatch();
    Frames(1);
    const Rect menu = ScreenRectOf("ButtonMenu"), replay = ScreenRectOf("ButtonReplay");
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(replay.width, 0);
    // Equality is asked byte for byte, so the buttons must already be at rest. WinMatch waits out
    // the entrance for that reason; an animation on either face would fail this test just as the
    // toast would.
    const auto menuBefore = PixelsOf(menu), replayBefore = PixelsOf(replay);
    PressButton("ButtonShare");
    Frames(3);
    Keep("share_toast");
    EXPECT_EQ(PixelsOf(menu), menuBefore) << "the toast covers Menu";
    EXPECT_EQ(PixelsOf(replay), replayBefore) << "the toast covers Replay";
    AppState::Get().dataDir = savedData;
}

TEST_F(HudLayers, TheFireworksBurstUnderTheCoinFigures) {
    StartFight();
    WinMatch();
    Keep("fireworks");
    std::vector<UIEntry> drawn = Drawn();
    // The position in the drawing order of the first entry that matches, or -1; a lower index lies
    // further back.
    auto index = [&](auto pred) {
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (pred(drawn[i])) return static_cast<long>(i);
        return -1L;
    };
    // The name alone is not enough: the entry must carry a widget, as the list also holds particle
    // entries.
    long window = index([&](const UIEntry& e) { return e.object->name == "Window" && e.widget; });
    long total = index([&](const UIEntry& e) { return e.widget == game->ingameUI->lbTotalCoin.get(); });
    ASSERT_GE(window, 0);
    ASSERT_GE(total, 0);
    int fireworks = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i].particles) {
            ++fireworks;
            EXPECT_LT(static_cast<long>(i), window) << "a firework draws over the results window";
            EXPECT_LT(static_cast<long>(i), total) << "a firework draws over the coins";
        }
    // An exact count, which also keeps the loop above from passing when no firework was drawn at
    // all.
    EXPECT_EQ(fireworks, 4);
}

TEST_F(HudLayers, TheContinueOffersDimmingCoversTheControlsOnEveryScreenShape) {
    // The controls keep to the screen's edges, so on a tall screen they lie far outside a dimmer
    // sized for 16:9.
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{600, 1000}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // The drawing surface is remade at the new size before the menu is loaded, so the match
        // that follows is laid out and drawn for this shape.
        StopDrawing();
        StartDrawing(shape.w, shape.h);
        game->LoadMenu(false);
        Frames(2);
        StartFight();
        ASSERT_TRUE(game->IsRewardedReady());
        Seconds(0.5f);
        // Measured before the fall and used again after it, so both brightness readings come from
        // the same patch of screen.
        const Rect freeze = ScreenRectOf("ButtonFreeze");
        ASSERT_GT(freeze.width, 0);
        const float lit = Brightness(freeze);
        PressButton("ButtonFreeze");  // a freeze under way when the player falls
        Frames(5);
        game->playerController->info->characterHealth->TakeDamage(10000, game->players[1].get(), false);
        Seconds(1);
        ASSERT_TRUE(game->watchToContinue->panel->activeInHierarchy());
        Keep("offer_" + std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // The button may have gone by now, and then there is nothing left to compare. Otherwise
        // its patch must lose more than two fifths of its light: from 0.5 to below 0.3.
        if (ScreenRectOf("ButtonFreeze").width > 0) EXPECT_LT(Brightness(freeze), lit * 0.6f) << "the freeze button stays bright";
        // Ends this match by the decline, and the seconds after it let the ending run before the
        // next shape loads the menu again.
        game->watchToContinue->NoThanks();
        Seconds(3);
    }
}

TEST_F(HudLayers, ThePauseButtonKeepsToTheTopRightCornerClearOfTheHudOnEveryScreenShape) {
    // The fight's bars leave the top-right corner to it: on no shape does another drawn piece of
    // the HUD (a fighter's name, a bar, a control) reach into its hit area, nor does it leave the screen.
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{1920, 1080}, Shape{844, 390}, Shape{600, 1000}}) {
        const std::string name = std::to_string(shape.w) + "x" + std::to_string(shape.h);
        SCOPED_TRACE(name);
        StopDrawing();
        StartDrawing(shape.w, shape.h);
        game->LoadMenu(false);
        Frames(2);
        StartFight();
        Seconds(1);
        GameObject* button = Named("ButtonPause");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy());
        auto* face = button->GetComponent<UIWidget>();
        auto* hit = button->GetComponent<UIBoxCollider>();
        ASSERT_NE(face, nullptr);
        ASSERT_NE(hit, nullptr);
        const Rect picture = face->screenRect();
        // The hit area, centred on the picture, in screen pixels.
        const float scale = picture.width / face->width;
        const float hw = hit->size.x * scale, hh = hit->size.y * scale;
        // Grown around the picture's middle: with the picture at x 1000 and 120 wide, a 150-pixel
        // area starts at 985.
        const Rect area{picture.x + picture.width / 2 - hw / 2, picture.y + picture.height / 2 - hh / 2, hw, hh};
        EXPECT_GE(picture.x, 0);
        // Half a pixel is allowed for rounding at the edge.
        EXPECT_LE(picture.x + picture.width, shape.w + 0.5f);
        EXPECT_LE(picture.y + picture.height, shape.h + 0.5f);
        // The middle of the button must lie in the last fifth of the screen, beyond x 1024 on a
        // 1280-pixel one. As y grows upward, the top edge is tested with "greater than" too.
        EXPECT_GT(picture.x + picture.width / 2, shape.w * 0.8f) << "at the right edge";
        EXPECT_GT(picture.y + picture.height / 2, shape.h * 0.8f) << "at the top edge";
        Keep("pause_button_" + name);
        int others = 0;
        for (const UIEntry& e : Drawn()) {
            // Only the button's own object is passed over. An icon or caption drawn by a child
            // object counts as another piece and would be reported if it reached into the area.
            if (!e.widget || e.object == button) continue;
            const Rect r = e.widget->screenRect();
            // Pieces at least half the screen wide are left out, which on a 1280-pixel screen
            // means 640 pixels or more; a bar widened past that would no longer be checked.
            if (r.width >= shape.w * 0.5f || r.height <= 0 || r.width <= 0) continue;  // a backdrop, or nothing
            // A label without text shows nothing but may still have a rectangle.
            if (auto* l = dynamic_cast<UILabel*>(e.widget); l && l->ShownText().empty()) continue;
            ++others;
            const bool overlaps = r.x < area.x + area.width && area.x < r.x + r.width && r.y < area.y + area.height &&
                                  area.y < r.y + r.height;
            EXPECT_FALSE(overlaps) << e.object->name << " lies under the pause button";
        }
        // Without this the loop would also pass on a screen where the HUD had not appeared.
        EXPECT_GT(others, 10) << "the HUD is drawn";
    }
}

TEST_F(HudLayers, TheCoinVideosPlayIconIsRound) {
    Seconds(2);
    PressButton("ButtonShop");
    Seconds(1);
    Keep("shop");
    GameObject* button = Named("ButtonVideoCoins");
    ASSERT_NE(button, nullptr);
    Rect face = button->GetComponent<UIWidget>()->screenRect();
    // The white disc at the face's left end: its widest run across and down through its middle.
    auto frame = RenderSystem::Get().ReadPixels();
    ASSERT_TRUE(frame);
    auto white = [&](int x, int y) {
        Color c = frame->GetPixel(x, frame->height() - 1 - y);
        return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    };
    const int cy = static_cast<int>(face.y + face.height / 2);
    int x0 = -1, x1 = -1;
    // Searches only 1.2 face heights from the left end, 60 columns for a face 50 high, so white
    // further along the button is not taken for the disc. Keeping just the first and last white
    // pixel means a darker mark inside the disc does not shorten its measure.
    for (int x = static_cast<int>(face.x); x < static_cast<int>(face.x + face.height * 1.2f); ++x)
        if (white(x, cy)) {
            if (x0 < 0) x0 = x;
            x1 = x;
        }
    ASSERT_GE(x0, 0) << "no play icon at the face's left end";
    // The column midway between the two ends, 119 for a disc from 100 to 139, so that the vertical
    // scan runs through the widest part.
    const int cx = (x0 + x1) / 2;
    int y0 = -1, y1 = -1;
    for (int y = static_cast<int>(face.y); y < static_cast<int>(face.y + face.height); ++y)
        if (white(cx, y)) {
            if (y0 < 0) y0 = y;
            y1 = y;
        }
    // Both differences are one less than the pixel counts, so they compare fairly; the message
    // adds the one back. Two pixels of difference are allowed for the blurred edge.
    EXPECT_NEAR(x1 - x0, y1 - y0, 2) << "the disc is " << x1 - x0 + 1 << " across and " << y1 - y0 + 1 << " high";
}

}  // namespace
}  // namespace rb::test
