// Floating damage numbers: where a hit's number appears, what it says and how long it stays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "stickman/show_damage.h"
#include "support/support.h"

namespace rb {
namespace {

using StickmanDamageNumbers = test::World;

TEST_F(StickmanDamageNumbers, ScreenPointsMapToTheReferenceLayout) {
    struct Case { Vector2 screen; int w, h; Vector2 layout; };
    // Offsets from the screen centre are scaled by 720 / height: (1440 - 960) * 720 / 1080 = 320.
    // The odd-sized screen pins the centre to whole pixels, 2001 / 2 = 1000 and 1001 / 2 = 500, so
    // x = 1001 gives 1 * 720 / 1001 = 0.7193; a centre of 1000.5 would give half that.
    for (Case c : {Case{{960, 540}, 1920, 1080, {0, 0}}, Case{{1440, 810}, 1920, 1080, {320, 180}},
                   Case{{640, 360}, 1280, 720, {0, 0}}, Case{{0, 0}, 1280, 720, {-640, -360}},
                   // A 2:1 screen: the layout scales by its height (1001 / 720), as the widgets do.
                   Case{{1001, 500}, 2001, 1001, {0.7193f, 0}}, Case{{2001, 1001}, 2001, 1001, {720, 360.36f}}}) {
        Vector2 p = ShowDamage::ScreenToLayout(c.screen, c.w, c.h);
        EXPECT_NEAR(p.x, c.layout.x, 0.01f) << c.w;
        EXPECT_NEAR(p.y, c.layout.y, 0.01f) << c.h;
    }
}

TEST_F(StickmanDamageNumbers, HitsShowTheirDamageRoundedHalfToEvenOverWhereTheyLanded) {
    // The arena camera: looking along +x at the plane, 5 units from its centre to the top edge.
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({-10, 0, 0});
    cam->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    auto* camera = cam->AddComponent<Camera>();
    // Five world units span the 360 layout units above the centre, so a hit at world y 2.5 belongs
    // at 2.5 / 5 * 360 = 180.
    camera->orthographicSize = 5;
    GameObject* ui = GameObject::Create("UI");
    ui->AddComponent<UIRoot>();
    GameObject* display = GameObject::Create("Damage", ui->transform());
    auto* show = display->AddComponent<ShowDamage>();
    GameObject* sample = GameObject::Create("Sample", display->transform());
    // The inactive sample stays a child of the display, so it counts in childCount throughout the
    // test.
    sample->SetActive(false);
    auto* label = sample->AddComponent<UILabel>();
    label->text = "-";
    sample->AddComponent<TweenPosition>();
    sample->AddComponent<TweenAlpha>()->from = 1;
    show->sampleLabel = label;
    show->gameMainCamera = camera;
    // With a duration of 1, the times checked below read directly as fractions of it.
    show->duration = 1;
    struct Case { float damage; bool head; float worldY; const char* text; int size; Color color; float layoutY; };
    // Ties tell the rounding rules apart: 2.5 gives 2 and 18.5 gives 18, where rounding half up
    // would give 3 and 19.
    for (Case c : {Case{2.5f, false, 0, "-2", 30, Color::white(), 0}, Case{3.5f, false, 2.5f, "-4", 30, Color::white(), 180},
                   Case{27, true, -2.5f, "-27", 50, Color::yellow(), -180}, Case{19.5f, false, 0, "-20", 30, Color::white(), 0},
                   Case{18.5f, true, 0, "-18", 50, Color::yellow(), 0}}) {
        show->OnTakeDamage(c.damage, c.head, {0, c.worldY, 0});
        // A new number is expected as the last child. Had none been made, this would find the
        // sample itself, which the next check rules out.
        UILabel* made = display->transform()->GetChild(display->transform()->childCount() - 1)->GetComponent<UILabel>();
        ASSERT_NE(made, label);
        EXPECT_EQ(made->text, c.text) << c.damage;
        EXPECT_EQ(made->fontSize, c.size) << c.damage;
        EXPECT_EQ(made->color, c.color) << c.damage;
        EXPECT_NEAR(made->transform()->localPosition().x, 0, 0.5f) << c.damage;
        EXPECT_NEAR(made->transform()->localPosition().y, c.layoutY, 0.5f) << c.damage;
        auto* move = made->GetComponent<TweenPosition>();
        EXPECT_NEAR(move->to.y, c.layoutY + show->moveAmount.y, 0.5f);
        // The sideways drift is held only to a bound, in either direction, while the rise is
        // checked exactly to within half a unit.
        EXPECT_LE(std::fabs(move->to.x), show->moveAmount.x + 0.5f);
        EXPECT_FLOAT_EQ(move->duration, 0.75f);
        // 31 frames at 60 a second are just over 0.5 s. Without the wait the last two cases, both
        // at height 0, would be pushed apart and miss their expected layoutY.
        Frames(31);  // each hit on its own: a number crowds its place for half its life
    }
    // 1.25 s is 75 frames, so 76 outlast even the newest number and leave just the sample.
    Frames(76);
    EXPECT_EQ(display->transform()->childCount(), 1) << "each number is removed 1.25 durations later";
}

TEST_F(StickmanDamageNumbers, NumbersLandingTogetherStepApart) {
    const std::vector<Vector2> none;
    EXPECT_EQ(ShowDamage::Spread({10, 20}, none), (Vector2{10, 20})) << "alone, where it landed";
    std::vector<Vector2> placed;
    // Each result joins the occupied places before the next call, so later numbers must clear all
    // the earlier ones.
    for (int i = 0; i < 4; ++i) placed.push_back(ShowDamage::Spread({10, 20}, placed));
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_TRUE(std::fabs(placed[a].y - placed[b].y) >= 30 || std::fabs(placed[a].x - placed[b].x) >= 60)
                << a << " and " << b << " overlap";
    // It shares the first number's height, so only the 290 units sideways keep the two apart.
    EXPECT_EQ(ShowDamage::Spread({300, 20}, placed), (Vector2{300, 20})) << "one far to the side stays put";
}

}  // namespace
}  // namespace rb
