/*
 * Checks the widget layer from plain functions up to whole frames: colour tags are parsed
 * directly, layout is read back from transforms and rects, and touches, keys and the wheel come
 * from short input scripts. The button tests wire delegates to a Recorder and compare its counters
 * afterwards. A script is loaded first and then played by running frames, so enough frames must
 * follow for its last event to take effect. The list tests measure how far the content's transform
 * moved, both through a script and by calling Scroll directly.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "platform/core.h"
#include "platform/gui.h"
#include "platform/widgets.h"
#include "support/support.h"

using namespace rb;

namespace {

// Counts the wired calls it receives.
class Recorder : public Component, public UITouchHandler {
    RB_TYPE(Recorder)
public:
    // Two routes are counted apart: clicks rises through a wired delegate, handlerClicks through
    // the UITouchHandler interface. That lets a test tell which of them reached the component.
    int clicks = 0, presses = 0, releases = 0, drags = 0, handlerClicks = 0, amount = 0;
    void Click() { ++clicks; }
    void Press() { ++presses; }
    void Release() { ++releases; }
    void Add(int n) { amount += n; }
    void OnClick() override { ++handlerClicks; }
    void OnDrag(Vector2) override { ++drags; }
};
// Delegates name their operation by string, so a method can be wired once it is registered here.
// The strings must match those used in MakeButton and in the delegate test.
RB_REFLECT(Recorder, Component) {
    t.Op("Click", &Recorder::Click);
    t.Op("Press", &Recorder::Press);
    t.Op("Release", &Recorder::Release);
    t.Op("Add", &Recorder::Add);
}

GameObject* Root() {
    GameObject* r = GameObject::Create("UI");
    r->AddComponent<UIRoot>();
    return r;
}

// A 200 × 100 button at reference (x, y), wired to the recorder.
GameObject* MakeButton(GameObject* root, const char* name, Vector2 at, Recorder* rec) {
    GameObject* b = GameObject::Create(name, root->transform());
    b->transform()->SetLocalPosition({at.x, at.y, 0});
    auto* s = b->AddComponent<UISprite>();
    s->spriteName = "bt";
    s->width = 200;
    s->height = 100;
    // The collider is given no size here; the tests aim at the sprite's 200 × 100 area around the
    // button's position.
    b->AddComponent<UIBoxCollider>();
    auto* btn = b->AddComponent<UIButton>();
    // Each list holds one delegate: target, operation name and argument text. The target need not
    // be on the button, so several buttons can report to one recorder.
    btn->onClick = {{rec, "Click", ""}};
    btn->onPress = {{rec, "Press", ""}};
    btn->onRelease = {{rec, "Release", ""}};
    return b;
}

void Script(const std::string& text) {
    std::string err;
    // ASSERT leaves this helper and not the calling test, which goes on after a script that failed
    // to load.
    ASSERT_TRUE(InputSystem::Get().LoadScript(text, "test.input", &err)) << err;
}

}  // namespace

namespace rb::test {

// Touch and Gui are names of rb too: these hide them here, so the interface is spelled rb::Gui below.
using Layout = World;
using Grid = World;
using Touch = World;
using Gui = World;

TEST(ColorTags, Table) {
    const Color W = Color::white(), R = Color::Bytes(255, 0, 0), G = Color::Bytes(0, 255, 0);
    struct Case {
        const char* text;
        std::vector<TextRun> want;
    };
    // Tags stack. In "a[FF0000]b[00FF00]c[-]d[-]e" the first [-] returns from green to red for d,
    // and the second returns to white for e. A six-digit tag keeps the alpha in force, so green
    // after [FF000080] still has 128.
    const std::vector<Case> cases = {
        {"plain", {{"plain", W}}},
        {"[FF0000]red", {{"red", R}}},
        {"[ff0000ff]red[-] white", {{"red", R}, {" white", W}}},
        {"a[FF0000]b[00FF00]c[-]d[-]e", {{"a", W}, {"b", R}, {"c", G}, {"d", R}, {"e", W}}},
        {"[FF000080]half[00FF00]green keeps it", {{"half", Color::Bytes(255, 0, 0, 128)}, {"green keeps it", Color::Bytes(0, 255, 0, 128)}}},
        {"[FF0000FF]3[-][ffffff]/5[-]", {{"3", R}, {"/5", W}}},
        {"[-]extra pop[-]", {{"extra pop", W}}},
        {"unterminated [FF0000 tag", {{"unterminated [FF0000 tag", W}}},
        {"bad [GG0000]digits", {{"bad [GG0000]digits", W}}},
        {"five [12345]digits", {{"five [12345]digits", W}}},
        {"seven [1234567]digits", {{"seven [1234567]digits", W}}},
        {"empty []", {{"empty []", W}}},
        {"[FF0000]中文[-]汉字", {{"中文", R}, {"汉字", W}}},
        {"[FF0000]", {}},
    };
    // What is not a complete tag of six or eight hex digits stays in the text, brackets included.
    // A [-] with nothing to undo is swallowed, and a tag with no text after it yields no run.
    for (const Case& c : cases) EXPECT_EQ(ParseColorTags(c.text, W), c.want) << c.text;
    // Tags off: everything is text; the tint multiplies every run.
    EXPECT_EQ(ParseColorTags("[FF0000]x", W, false), (std::vector<TextRun>{{"[FF0000]x", W}}));
    EXPECT_EQ(ParseColorTags("[00FF00]x[-]y", Color(1, 1, 1, 0.5f)),
              (std::vector<TextRun>{{"x", Color(0, 1, 0, 0.5f)}, {"y", Color(1, 1, 1, 0.5f)}}));
}

TEST_F(Layout, ReferenceLayoutScalesToTheScreen) {
    struct Case {
        int w, h;
        float scale;
        Vector2 visible;
    };
    // The scale is the smaller of width / 1280 and height / 720, so the whole reference area fits.
    // For 1024 × 768 that is min(0.8, 1.067) = 0.8, and the visible height grows to 768 / 0.8 =
    // 960.
    const Case cases[] = {{1280, 720, 1, {1280, 720}}, {1920, 1080, 1.5f, {1280, 720}}, {1024, 768, 0.8f, {1280, 960}}, {2560, 1080, 1.5f, {2560 / 1.5f, 720}}};
    for (const Case& c : cases) {
        // Each pass builds its own UIRoot further down, so the runtime is reset before the next
        // screen size.
        Runtime::Get().Reset();
        RenderSystem::Get().Resize(c.w, c.h);
        EXPECT_FLOAT_EQ(UIRoot::Scale(), c.scale);
        EXPECT_NEAR(UIRoot::VisibleSize().x, c.visible.x, 1e-3);
        EXPECT_NEAR(UIRoot::VisibleSize().y, c.visible.y, 1e-3);
        // The reference origin is the middle of the screen, not a corner.
        Vector2 centre = UIRoot::ReferenceToScreen({0, 0});
        EXPECT_FLOAT_EQ(centre.x, c.w / 2.0f);
        EXPECT_FLOAT_EQ(centre.y, c.h / 2.0f);
        Vector2 back = UIRoot::ScreenToReference(UIRoot::ReferenceToScreen({-400, -200}));
        EXPECT_NEAR(back.x, -400, 1e-3);
        EXPECT_NEAR(back.y, -200, 1e-3);
        // A 200 × 100 widget at (320, 180), scaled 2 by its parent, pivot at its bottom left.
        GameObject* root = GameObject::Create("UI");
        root->AddComponent<UIRoot>();
        GameObject* parent = GameObject::Create("P", root->transform());
        parent->transform()->SetLocalScale({2, 2, 1});
        GameObject* w = GameObject::Create("W", parent->transform());
        w->transform()->SetLocalPosition({160, 90, 0});
        auto* sp = w->AddComponent<UISprite>();
        sp->width = 200;
        sp->height = 100;
        sp->pivot = UIPivot::BottomLeft;
        // The parent's scale applies to position and size alike: (160, 90) becomes (320, 180) and
        // 200 × 100 becomes 400 × 200. At 1920 × 1080 the rect starts at 960 + 320 × 1.5 = 1440
        // and is 600 wide.
        Rect r = sp->screenRect();
        EXPECT_NEAR(r.x, c.w / 2.0f + 320 * c.scale, 1e-2);
        EXPECT_NEAR(r.y, c.h / 2.0f + 180 * c.scale, 1e-2);
        EXPECT_NEAR(r.width, 400 * c.scale, 1e-2);
        EXPECT_NEAR(r.height, 200 * c.scale, 1e-2);
    }
    // The screen size is kept outside the test's objects, and the scripts below give their pixels
    // for 1280 × 720.
    RenderSystem::Get().Resize(1280, 720);
}

TEST_F(Layout, AlphaMultipliesDownTheTree) {
    GameObject* root = Root();
    GameObject* panel = GameObject::Create("Panel", root->transform());
    panel->AddComponent<UIPanel>()->alpha = 0.5f;
    GameObject* frame = GameObject::Create("Frame", panel->transform());
    frame->AddComponent<UISprite>()->color = Color(1, 1, 1, 0.5f);
    GameObject* label = GameObject::Create("Label", frame->transform());
    auto* l = label->AddComponent<UILabel>();
    l->color = Color(1, 0, 0, 0.8f);
    // The panel's 0.5, the sprite's 0.5 and the label's own 0.8 multiply to 0.2. A sprite passes
    // its alpha on to its children as a panel does.
    EXPECT_FLOAT_EQ(l->finalAlpha(), 0.2f);
}

TEST_F(Grid, SkipsInactiveChildrenAndSorts) {
    GameObject* root = Root();
    GameObject* g = GameObject::Create("Grid", root->transform());
    auto* grid = g->AddComponent<UIGrid>();
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->maxPerLine = 2;
    std::vector<GameObject*> kids;
    for (const char* n : {"e", "d", "c", "b", "a"}) kids.push_back(GameObject::Create(n, g->transform()));
    kids[1]->SetActive(false);  // "d" takes no cell
    // Cells fill in child order, two to a line: e and c take the first line, b and a the one below
    // at y = -50. The inactive d leaves no gap.
    grid->Reposition();
    auto at = [](GameObject* go) { return Vector2(go->transform()->localPosition()); };
    EXPECT_EQ(at(kids[0]), Vector2(0, 0));
    EXPECT_EQ(at(kids[2]), Vector2(100, 0));
    EXPECT_EQ(at(kids[3]), Vector2(0, -50));
    EXPECT_EQ(at(kids[4]), Vector2(100, -50));
    grid->sorting = UIGridSorting::Alphabetic;
    // With a vertical arrangement maxPerLine limits a column instead of a row, so a and b go down
    // the first column and c starts the second at x = 100.
    grid->arrangement = UIArrangement::Vertical;
    grid->Reposition();
    EXPECT_EQ(at(kids[4]), Vector2(0, 0));     // a
    EXPECT_EQ(at(kids[3]), Vector2(0, -50));   // b
    EXPECT_EQ(at(kids[2]), Vector2(100, 0));   // c
    EXPECT_EQ(at(kids[0]), Vector2(100, -50)); // e
    // Asked to, it repositions at the end of the frame.
    kids[1]->SetActive(true);
    // The flag alone moves nothing until a frame has run. With d back in the order, the columns
    // are a b, c d and e.
    grid->repositionNow = true;
    Frames(1);
    EXPECT_EQ(at(kids[1]), Vector2(100, -50));  // d
    EXPECT_EQ(at(kids[0]), Vector2(200, 0));    // e starts a third column
}

TEST_F(Touch, ClickPressReleaseAndTheDisabledHitArea) {
    GameObject* root = Root();
    auto* rec = root->AddComponent<Recorder>();
    GameObject* on = MakeButton(root, "On", {-300, 0}, rec);
    GameObject* off = MakeButton(root, "Off", {300, 0}, rec);
    // Just the button component is switched off; its sprite and collider stay in place.
    off->GetComponent<UIButton>()->SetEnabled(false);
    // This recorder sits on the button's own object and is wired to nothing, so what it counts
    // comes through the touch interface.
    on->AddComponent<Recorder>();
    // Pixels from the top left: (340, 360) is reference (-300, 0) at 1280 × 720.
    Script("0.1 tap 340 360\n0.3 tap 940 360\n0.5 button Off\n");
    Frames(40);
    // The script makes three attempts and one is counted. The disabled button ignores the tap on
    // its area and the "button Off" command that presses it by name.
    EXPECT_EQ(rec->presses, 1);
    EXPECT_EQ(rec->releases, 1);
    EXPECT_EQ(rec->clicks, 1);
    EXPECT_EQ(on->GetComponent<Recorder>()->handlerClicks, 1);  // handlers on the object hear it too
    // Switched back on, the same press works.
    off->GetComponent<UIButton>()->SetEnabled(true);
    Script("0.0 tap 940 360\n");
    Frames(3);
    EXPECT_EQ(rec->clicks, 2);
}

TEST_F(Touch, DragAcrossAButtonIsNotAClick) {
    GameObject* root = Root();
    auto* rec = root->AddComponent<Recorder>();
    GameObject* b = MakeButton(root, "B", {0, 0}, rec);
    // Drags are not wired to a delegate. This recorder is on the button's object to receive
    // OnDrag, while rec on the root counts the wired calls.
    auto* handler = b->AddComponent<Recorder>();
    // Starts on the button, moves 80 pixels, ends on it again.
    Script("0.1 drag 600 360 680 360 0.2\n0.2 drag 680 360 600 360 0.2\n");
    Frames(40);
    // The two drag commands make up one press and one release between them. Ending on the button
    // is not enough for a click once the touch has travelled 80 pixels.
    EXPECT_EQ(rec->presses, 1);
    EXPECT_EQ(rec->releases, 1);
    EXPECT_EQ(rec->clicks, 0);
    EXPECT_GT(handler->drags, 0);
    // A small wobble is still a click; a release off the button is not.
    Script("0.0 drag 640 360 644 362 0.1\n0.3 drag 640 360 1000 360 0.1\n");
    Frames(30);
    // The first drag moves 4 by 2 pixels and clicks. The second ends at x = 1000, beyond the
    // button's right edge at 740, and adds nothing.
    EXPECT_EQ(rec->clicks, 1);
}

TEST_F(Touch, OneTouchOwnsAPressUntilReleased) {
    GameObject* root = Root();
    auto* rec = root->AddComponent<Recorder>();
    MakeButton(root, "B", {0, 0}, rec);
    Script("0.1 touch down 1 640 360\n0.2 touch down 2 650 360\n0.3 touch up 2\n0.4 touch up 1\n");
    Frames(30);
    // Touch 2 lands on the button too, at x = 650, but its down and up change nothing while touch
    // 1 holds the press. The click comes when touch 1 lifts.
    EXPECT_EQ(rec->presses, 1);
    EXPECT_EQ(rec->releases, 1);
    EXPECT_EQ(rec->clicks, 1);
}

TEST_F(Touch, KeysPressButtonsThroughActions) {
    GameObject* root = Root();
    auto* rec = root->AddComponent<Recorder>();
    GameObject* b = MakeButton(root, "Jump", {0, 0}, rec);
    // The action name is the link: the binding turns space into "jump", and the button with that
    // action takes the press as if touched.
    b->GetComponent<UIButton>()->action = "jump";
    GameObject* keys = GameObject::Create("Keys");
    // The object stays inactive while its bindings are filled in, so the component becomes active
    // with its table complete.
    keys->SetActive(false);
    keys->AddComponent<InputBindings>()->bindings = {{"space", "jump"}};
    keys->SetActive(true);
    Script("0.1 key hold space 0.2\n");
    Frames(6);
    EXPECT_EQ(rec->presses, 1);
    // Six frames reach the key's down event but not the end of its hold, so the button must still
    // be pressed here.
    EXPECT_TRUE(b->GetComponent<UIButton>()->isPressed());
    Frames(20);
    EXPECT_EQ(rec->releases, 1);
    EXPECT_EQ(rec->clicks, 1);
}

TEST_F(Touch, WiredEventsReachObjectsAndTakeArguments) {
    GameObject* target = GameObject::Create("Target");
    auto* rec = target->AddComponent<Recorder>();
    EventDelegate toObject{target->transform(), "Add", "5"};  // a reference to the object itself
    // The delegate's target is a transform, so "Add" has to be found on another component of the
    // same object. The text "5" is converted to the method's int.
    EXPECT_TRUE(toObject.Execute());
    EXPECT_EQ(rec->amount, 5);
    EventDelegate missing{rec, "NoSuchOperation", ""};
    EXPECT_FALSE(missing.Execute());
    EventDelegate gone{rec, "Click", ""};
    // The delegate was made while the recorder still existed. Execute must notice that its target
    // is gone and return false, not call into a destroyed component.
    Destroy(target);
    EXPECT_FALSE(gone.Execute());
}

TEST_F(Gui, ImmediateButtonReportsATouch) {
    struct GuiUser : Component {
        int clicks = 0;
        void OnGUI(rb::Gui& g) override {
            if (g.Button({100, 100, 200, 80}, "Go")) ++clicks;
        }
    };
    auto* u = GameObject::Create("Gui")->AddComponent<GuiUser>();
    Script("0.1 tap 150 120\n0.3 tap 50 50\n0.5 drag 150 120 600 500 0.1\n");
    Frames(40);
    // The rect covers 100..300 × 100..180. The first tap is inside and counts once, the second is
    // outside, and the drag starts inside but is released at (600, 500).
    EXPECT_EQ(u->clicks, 1);
}

TEST_F(Gui, ImmediateButtonKeepsItsTouchFromTheWidgetsUnderIt) {
    struct GuiUser : Component {
        int clicks = 0;
        void OnGUI(rb::Gui& g) override {
            if (g.Button({560, 330, 100, 60}, "")) ++clicks;
        }
    };
    GameObject* root = Root();
    auto* rec = root->AddComponent<Recorder>();
    MakeButton(root, "Under", {0, 0}, rec);  // screen 540..740 × 310..410
    auto* u = GameObject::Create("Gui")->AddComponent<GuiUser>();
    Frames(1);  // a pass draws the button first
    // The immediate button covers 560..660 × 330..390, wholly within the widget. (600, 350) lies
    // in both and goes to the immediate button; (720, 400) lies in the widget alone.
    Script("0.1 tap 600 350\n0.4 tap 720 400\n");
    Frames(40);
    EXPECT_EQ(u->clicks, 1);
    EXPECT_EQ(rec->presses, 1) << "only the touch beside the immediate-mode button reaches the widget";
    EXPECT_EQ(rec->clicks, 1);
}

using Scroll = World;

// A vertical list of ten 100-high rows, each taking touches, in a 300-high clip.
GameObject* MakeList(GameObject* root, UIScrollView** out) {
    GameObject* view = GameObject::Create("List", root->transform());
    auto* panel = view->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {300, 300};
    *out = view->AddComponent<UIScrollView>();
    GameObject* content = GameObject::Create("Content", view->transform());
    for (int i = 0; i < 10; ++i) {
        GameObject* row = GameObject::Create("Row", content->transform());
        // Rows are centred at y = 100, 0, -100 and so on down to -800. The first spans 50..150 and
        // so touches the top of the 300-high clip.
        row->transform()->SetLocalPosition({0, 100.0f - 100.0f * static_cast<float>(i), 0});
        auto* s = row->AddComponent<UISprite>();
        s->spriteName = "white";
        s->width = 280;
        s->height = 100;
        row->AddComponent<UIBoxCollider>();  // a row takes touches, as a shop's entries do
    }
    return content;
}

// The wheel turned by a script (as a recording replays it) scrolls the list under the pointer, a
// step a notch, and nothing when the pointer is off the list.
TEST_F(Scroll, AScriptsWheelScrollsTheListUnderThePointer) {
    UIScrollView* sv = nullptr;
    GameObject* content = MakeList(Root(), &sv);
    std::string error;
    // Both events are tied to frame numbers: the first has the pointer at the middle of the
    // screen, over the list, and the second near a corner, away from it.
    ASSERT_TRUE(InputSystem::Get().LoadScript("frame 3 wheel 50% 50% -1\nframe 6 wheel 2 2 -1\n", "wheel.input", &error)) << error;
    Frames(2);
    // Resets before frame 3 turns the wheel, so that start is the resting position the notch is
    // measured from.
    sv->ResetPosition();
    const float start = content->transform()->localPosition().y;
    Frames(1);
    EXPECT_NEAR(content->transform()->localPosition().y, start + 80, 1e-3) << "a notch toward the player: down the list";
    Frames(4);
    EXPECT_NEAR(content->transform()->localPosition().y, start + 80, 1e-3) << "the pointer off the list";
}

// The wheel's step: the list moves by whole steps, at most a step past either end, and springs back
// there.
TEST_F(Scroll, TheWheelStepsAListWithinItsEnds) {
    UIScrollView* sv = nullptr;
    GameObject* content = MakeList(Root(), &sv);
    Frames(1);
    sv->ResetPosition();
    Frames(1);
    const float start = content->transform()->localPosition().y;
    // Of these two steps past the first row just one takes effect; the content stops at start -
    // 80.
    sv->Scroll({0, -80});
    sv->Scroll({0, -80});
    EXPECT_FLOAT_EQ(content->transform()->localPosition().y, start - 80) << "one step past the first row";
    Frames(120);
    EXPECT_NEAR(content->transform()->localPosition().y, start, 1) << "springs back to the start";
    // The spring may stop up to one unit away, so the content is put exactly at the start before
    // the exact comparison below.
    content->transform()->SetLocalPosition({0, start, 0});
    sv->Scroll({0, 80});
    EXPECT_FLOAT_EQ(content->transform()->localPosition().y, start + 80);
    Frames(30);
    EXPECT_FLOAT_EQ(content->transform()->localPosition().y, start + 80) << "no glide after a notch";
    // Thirty steps ask for 2400 units, far more than the list has. Ten rows of 100 less the
    // 300-high clip leave 700, and one step of 80 past that allows at most 780.
    for (int i = 0; i < 30; ++i) sv->Scroll({0, 80});
    const float far = content->transform()->localPosition().y - start;
    EXPECT_LE(far, 700 + 80) << "the end is 700 below the start";
    EXPECT_GE(far, 700);
    Frames(120);
    EXPECT_NEAR(content->transform()->localPosition().y - start, 700, 1) << "springs back to the end";
}

}  // namespace rb::test
