// The showcase fight behind the main menu on the real "Gameplay" scene: its demo stickmen take hits
// and never lose health, fall silent under a menu panel, carry level-12 weapons, leave nothing
// behind between showings, and, run for a minute, stand, walk and fight rather than lie in a heap.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "match/game.h"
#include "match/map.h"
#include "menu/menu_visual_effect_controller.h"
#include "platform/physics.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_part.h"
#include "stickman/stance_probe.h"
#include "support/scenes.h"
#include "support/store.h"
#include "weapons/weapon.h"

namespace rb::test {
namespace {

constexpr int kFps = 60;
// The template's standing height, head above feet; upright is three quarters of it.
constexpr float kStandingHeight = 1.85f;
// The stage's walls' inner faces.
constexpr float kInnerWall = 7.85f;

class Showcase : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        game = OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        show = static_cast<MenuVisualEffectController*>(game->visualEffect.get());
        ASSERT_NE(show, nullptr);
        ASSERT_EQ(show->demoPlayers.size(), 4u);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFps))); }
    CharacterInformation* Demo(int i) const { return show->demoPlayers[static_cast<std::size_t>(i)].get(); }
    std::vector<Weapon*> LiveWeapons() const { return FindObjectsOfType<Weapon>(); }
    // A weapon of the catalogue lying free in the showcase (the 40 % draw may refuse a few times).
    Weapon* LooseWeapon(Vector3 at) {
        for (int tries = 0; tries < 50; ++tries)
            if (Weapon* w = show->SpawnWeapon(0, nullptr, at, false, MenuVisualEffectController::kWeaponLevel)) return w;
        return nullptr;
    }

    Game* game = nullptr;
    MenuVisualEffectController* show = nullptr;
};

TEST_F(Showcase, DemoStickmenAreSetUpForTheMenu) {
    EXPECT_TRUE(show->visualObject->activeInHierarchy());
    for (int i = 0; i < 4; ++i) {
        CharacterInformation* s = Demo(i);
        EXPECT_EQ(s->gameObject()->name, "DemoPlayer" + std::to_string(i));
        EXPECT_EQ(s->gameObject()->layer(), 9 + i);
        EXPECT_TRUE(s->isDemo);
        EXPECT_FALSE(s->freeze);
        EXPECT_FALSE(s->characterHealth->CanTakeDamage);
        EXPECT_EQ(s->characterHealth->hpGroup->transform()->localScale(), Vector3::zero()) << "no health bar";
        auto* ai = s->GetComponent<AIController>();
        ASSERT_NE(ai, nullptr);
        EXPECT_TRUE(ai->enabled());
        EXPECT_EQ(ai->listEnemy.size(), 4u);
        // Its central body stands on its spawn point.
        const Vector3 spawn = show->demoMap->spawnPosition[static_cast<std::size_t>(i)]->position();
        EXPECT_LT(Vector3::Distance(s->mainRig->position(), spawn), 0.1f) << i;
    }
}

TEST_F(Showcase, AHitDemoStickmanIsHeardButKeepsFullHealth) {
    for (const auto& panel : show->topPanel) panel->SetActive(false);
    Seconds(1);  // past the spawn grace
    CharacterInformation* s = Demo(1);
    CharacterHealth* h = s->characterHealth.get();
    const float full = h->maxHealth;
    auto* head = s->headTransform->GetComponent<CharacterPart>();
    ASSERT_NE(head, nullptr);
    s->source->Stop();
    head->TakeDamage(60, Demo(0), {0, 0, 40});
    EXPECT_TRUE(s->source->isPlaying()) << "the hit sound";
    Seconds(0.2f);
    h->TakeDamage(100000, nullptr, false);  // past the hit window too
    Seconds(0.5f);
    EXPECT_EQ(h->currentHealth, full);
    EXPECT_TRUE(s->isAlive);
}

TEST_F(Showcase, DemoStickmenAreSilentWhileAMenuPanelIsOpen) {
    ASSERT_FALSE(show->topPanel.empty());
    struct Case {
        const char* name;
        int openPanel;  // index into topPanel; -1 for none
        bool soundOn;
        bool heard;
    };
    const Case cases[] = {
        {"every panel closed", -1, true, true},
        {"the first panel open", 0, true, false},
        {"the last panel open", static_cast<int>(show->topPanel.size()) - 1, true, false},
        {"sounds switched off", -1, false, false},
    };
    CharacterInformation* s = Demo(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < show->topPanel.size(); ++i)
            show->topPanel[i]->SetActive(static_cast<int>(i) == c.openPanel);
        PersistenData::SetSound(c.soundOn);
        EXPECT_EQ(show->CanPlaySound(), c.openPanel < 0);
        s->source->Stop();
        s->PlayGetHit();
        s->PlayJump();
        EXPECT_EQ(s->source->isPlaying(), c.heard);
    }
}

TEST_F(Showcase, WeaponsComeAtLevelTwelveAndFourShowingsInTenBareHanded) {
    Storage* storage = Storage::instance();
    ASSERT_NE(storage, nullptr);
    constexpr int kDraws = 400;
    int none = 0;
    for (int k = 0; k < kDraws; ++k) {
        const Weapon* tpl = storage->weapons[static_cast<std::size_t>(k) % storage->weapons.size()].get();
        Weapon* w = show->SpawnWeapon(tpl->id, nullptr, {0, 5, 0}, false, MenuVisualEffectController::kWeaponLevel);
        if (!w) {
            ++none;
            continue;
        }
        EXPECT_EQ(w->Level, 12);
        EXPECT_NEAR(w->WeaponDamage(), tpl->damage * 1.4258f, tpl->damage * 1e-3f) << tpl->itemName;
        EXPECT_NEAR(w->WeaponShootCooldown(), tpl->shootCooldown * 0.6938f, tpl->shootCooldown * 1e-3f) << tpl->itemName;
        Destroy(w->gameObject());
    }
    EXPECT_NEAR(static_cast<float>(none) / kDraws, 0.4f, 0.07f);
    // An id with no template gives nothing, like the 40 % draw.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(show->SpawnWeapon(-3, Demo(0), Vector3::zero(), true, 12), nullptr);
}

TEST_F(Showcase, EveryShowingStartsAfreshAndAMatchPacksItAway) {
    Seconds(8);  // the demo fight has had its way with the stage
    Weapon* lying = LooseWeapon({0, 3, 4});
    ASSERT_NE(lying, nullptr);
    std::vector<Ref<Weapon>> first = show->weaponCreated;

    // The menu shown again: nothing of the first showing is left, held or lying.
    game->LoadMenu(false);
    Frames(1);
    for (const Ref<Weapon>& w : first) EXPECT_FALSE(w) << "a weapon of the first showing";
    EXPECT_EQ(LiveWeapons().size(), static_cast<std::size_t>(std::count_if(
                                         show->weaponCreated.begin(), show->weaponCreated.end(),
                                         [](const Ref<Weapon>& w) { return static_cast<bool>(w); })));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(StanceProbe::HeadAboveFeet(*Demo(i)), StanceProbe::kUprightShare * kStandingHeight) << "standing again: " << i;

    // A match packs the showcase away: held still, out of reach, its weapons gone, out of view.
    game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    Frames(2);
    EXPECT_FALSE(show->visualObject->activeInHierarchy());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Demo(i)->freeze);
        for (const Ref<Rigidbody>& r : Demo(i)->rigidbodies)
            if (auto* c = r->GetComponent<Collider>()) EXPECT_FALSE(c->enabled());
    }
    for (const Ref<Weapon>& w : show->weaponCreated) EXPECT_FALSE(w);

    // Back to the menu: each stands on its spawn point, at rest, in the template's pose.
    game->LoadMenu(false);
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        CharacterInformation* s = Demo(i);
        const Vector3 spawn = show->demoMap->spawnPosition[static_cast<std::size_t>(i)]->position();
        EXPECT_LT(Vector3::Distance(s->mainRig->position(), spawn), 0.1f) << i;
        EXPECT_GT(StanceProbe::HeadAboveFeet(*s), StanceProbe::kUprightShare * kStandingHeight) << i;
        EXPECT_FALSE(s->freeze);
    }
}

// A minute of the menu: the demo stickmen are on their feet a good part of it (the rest they spend
// tumbling through jumps and hits), never lie still in a heap for long, get about the stage, keep
// swinging and shooting, and stay on the stage with sound bodies and full health.
TEST_F(Showcase, TheDemoFightStandsWalksAndFightsForAMinute) {
    int upright = 0, samples = 0, outside = 0, nonFinite = 0, attacks = 0;
    std::vector<float> zMin(4, 1e9f), zMax(4, -1e9f), lastPunch(4, 0), lyingStill(4, 0);
    float longestLie = 0;
    std::vector<int> lastAmmo(4, 0);
    for (int f = 0; f < 60 * kFps; ++f) {
        Frames(1);
        for (std::size_t i = 0; i < 4; ++i) {
            CharacterInformation* s = Demo(static_cast<int>(i));
            ++samples;
            const bool up = StanceProbe::HeadAboveFeet(*s) >= StanceProbe::kUprightShare * kStandingHeight;
            if (up) ++upright;
            lyingStill[i] = !up && s->mainRig->velocity().magnitude() < 0.6f ? lyingStill[i] + 1.0f / kFps : 0;
            longestLie = std::max(longestLie, lyingStill[i]);
            for (const Ref<Rigidbody>& r : s->rigidbodies)
                if (!r->position().IsFinite()) ++nonFinite;
            const Vector3 hip = s->mainRig->position();
            if (std::fabs(hip.z) > kInnerWall + 0.5f || hip.y < -1) ++outside;
            zMin[i] = std::min(zMin[i], hip.z);
            zMax[i] = std::max(zMax[i], hip.z);
            EXPECT_EQ(s->characterHealth->currentHealth, s->characterHealth->maxHealth);
            // An attack: a swing starts (its clock goes back to 0) or a shot leaves the weapon.
            auto* hands = s->GetComponent<CharacterFighting>();
            if (hands->sincePunch < lastPunch[i]) ++attacks;
            lastPunch[i] = hands->sincePunch;
            const int ammo = hands->hasWeapon() ? hands->GetWeaponCurrentAmmo() : 0;
            if (ammo < lastAmmo[i]) ++attacks;
            lastAmmo[i] = ammo;
        }
    }
    const float share = static_cast<float>(upright) / static_cast<float>(samples);
    float leastRange = 1e9f;
    for (std::size_t i = 0; i < 4; ++i) leastRange = std::min(leastRange, zMax[i] - zMin[i]);
    std::printf("showcase: upright %.2f of the time, longest lying still %.2f s, least stretch covered %.1f, %d attacks\n",
                share, longestLie, leastRange, attacks);
    EXPECT_EQ(nonFinite, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(share, 0.3f);
    EXPECT_LE(longestLie, 2.5f) << "a heap of limbs";
    EXPECT_GT(leastRange, 3.0f) << "every demo stickman gets about the stage";
    EXPECT_GT(attacks, 60) << "a fight, not a stand-off";
}

}  // namespace
}  // namespace rb::test
