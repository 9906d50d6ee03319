// The pilot on screens made of plain widgets: which button it presses on each screen it knows,
// that it presses them only where a finger could (drawn, uncovered, at rest), what it counts on the
// results, and that on a screen it does not know it only closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autopilot/autopilot.h"
#include "platform/core.h"
#include "platform/time.h"
#include "platform/widgets.h"
#include "support/support.h"

using namespace rb;

namespace {

// Writes "<button name>@<unscaled seconds>" into the trace when its button is clicked.
class ClickTrace : public Component, public UITouchHandler {
    RB_TYPE(ClickTrace)
public:
    void OnClick() override { test::Trace().push_back(gameObject()->name + "@" + std::to_string(Time::unscaledTime())); }
};
RB_REFLECT(ClickTrace, Component) {}

GameObject* Root() {
    GameObject* r = GameObject::Create("UI");
    r->AddComponent<UIRoot>();
    return r;
}

// A 160 × 80 button at reference (x, y).
GameObject* Button(Transform* parent, const std::string& name, Vector2 at) {
    GameObject* b = GameObject::Create(name, parent);
    b->transform()->SetLocalPosition({at.x, at.y, 0});
    auto* s = b->AddComponent<UISprite>();
    s->spriteName = "bt";
    s->width = 160;
    s->height = 80;
    b->AddComponent<UIBoxCollider>();
    b->AddComponent<UIButton>();
    b->AddComponent<ClickTrace>();
    return b;
}

// The buttons in a row across the screen.
void Buttons(GameObject* root, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) Button(root->transform(), names[i], {-500.0f + 200.0f * static_cast<float>(i), -200});
}

void Label(Transform* parent, const std::string& path, const std::string& text) {
    Transform* at = parent;
    std::size_t from = 0;
    for (std::size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1)
        at = GameObject::Create(path.substr(from, slash - from), at)->transform();
    GameObject* go = GameObject::Create(path.substr(from), at);
    go->AddComponent<UILabel>()->text = text;
}

// The names clicked so far, in order, without their times.
std::vector<std::string> Clicked() {
    std::vector<std::string> names;
    for (const std::string& t : test::Trace()) names.push_back(t.substr(0, t.find('@')));
    return names;
}

}  // namespace

namespace rb::test {

class Pilot : public World {
protected:
    void SetUp() override {
        World::SetUp();
        Autopilot::Install();
        EngineOptions o;
        o.autoplay = true;
        o.seed = 7;
        Autopilot::Get().Init(o);
    }
    void TearDown() override {
        Autopilot::Get().Init(EngineOptions{});
        World::TearDown();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60)); }
};

TEST_F(Pilot, PressesWhatEachScreenItKnowsAsksFor) {
    struct Case {
        const char* screen;
        std::vector<std::string> buttons;
        float seconds;
        std::vector<std::string> pressed;
    };
    const Case cases[] = {
        // The first menu of a run looks into the options before it plays.
        {"main menu", {"ButtonOptions", "ButtonPlay"}, 2, {"ButtonOptions"}},
        {"main menu again", {"ButtonOptions", "ButtonPlay"}, 2, {"ButtonPlay"}},
        {"options", {"ButtonSound", "ButtonMusic", "ButtonCloseOptions"}, 2, {"ButtonCloseOptions"}},
        {"weapon choice", {"ButtonNoWeapon", "ButtonWeapon4", "ButtonStart"}, 2.5f, {"ButtonWeapon4", "ButtonStart"}},
        {"weapon choice with nothing owned", {"ButtonStart"}, 2, {"ButtonStart"}},
        {"results", {"ButtonMenu", "ButtonReplay"}, 3, {"ButtonReplay"}},
        {"continue offer", {"ButtonNoThanks", "ButtonContinueByVideo"}, 2, {"ButtonContinueByVideo"}},
        {"decline only", {"ButtonNoThanks"}, 2, {"ButtonNoThanks"}},
        {"a shop it does not know", {"ButtonBuyEverything", "ButtonCloseShop"}, 12, {"ButtonCloseShop"}},
        {"nothing to close", {"ButtonBuyEverything"}, 15, {}},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Trace().clear();
        Buttons(Root(), c.buttons);
        Seconds(c.seconds);
        EXPECT_EQ(Clicked(), c.pressed) << c.screen;
    }
}

TEST_F(Pilot, PressesNothingCoveredOrStillMoving) {
    // A play button under a veil that takes every touch is not there for a finger.
    GameObject* root = Root();
    GameObject* play = Button(root->transform(), "ButtonPlay", {0, 0});
    GameObject* veil = GameObject::Create("Veil", root->transform());
    auto* v = veil->AddComponent<UISprite>();
    v->width = 1280;
    v->height = 720;
    veil->AddComponent<UIBoxCollider>();
    Seconds(3);
    EXPECT_EQ(Autopilot::Get().presses(), 0);
    EXPECT_TRUE(Trace().empty());

    // Without the veil, a button rising for a second and a half is pressed once it has stopped.
    Destroy(veil);
    auto* rise = play->AddComponent<TweenPosition>();
    rise->from = {0, -300, 0};
    rise->to = {0, 0, 0};
    rise->duration = 1.5f;
    rise->ResetToBeginning();
    rise->PlayForward();
    const float risen = Time::unscaledTime() + 1.5f;
    Seconds(3);
    ASSERT_EQ(Clicked(), std::vector<std::string>{"ButtonPlay"});
    float at = std::stof(Trace()[0].substr(Trace()[0].find('@') + 1));
    EXPECT_GE(at, risen + ScreenView::kSettleSeconds - 0.02f);
}

TEST_F(Pilot, CountsTheResultsItReads) {
    struct Case {
        const char* verdict;
        int wins, losses;
    };
    const Case cases[] = {{"你赢了", 1, 0}, {"你输了", 0, 1}, {"???", 0, 0}};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        EngineOptions o;
        o.autoplay = true;
        Autopilot::Get().Init(o);
        GameObject* root = Root();
        Label(root->transform(), "Panel/PostGame/Verdict", c.verdict);
        Label(root->transform(), "Panel/PostGame/Window/Total/Amount", "+126");
        Label(root->transform(), "Panel/PostGame/Window/Kills/Text", "最后一击 2 敌人");
        Buttons(root, {"ButtonMenu", "ButtonReplay"});
        Seconds(1);
        const Autopilot::Tally& t = Autopilot::Get().tally();
        EXPECT_EQ(t.matches, 1) << c.verdict;
        EXPECT_EQ(t.wins, c.wins) << c.verdict;
        EXPECT_EQ(t.losses, c.losses) << c.verdict;
        EXPECT_EQ(t.coinsEarned, 126) << c.verdict;
        EXPECT_EQ(t.playerKills, 2) << c.verdict;
    }
}

TEST_F(Pilot, SaysOnceThatItDoesNotKnowAScreen) {
    Buttons(Root(), {"ButtonBuyEverything"});
    Seconds(30);
    int said = 0;
    for (const std::string& w : log->warnings) said += w.find("nothing it knows on screen") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(Trace().empty());
}

}  // namespace rb::test
