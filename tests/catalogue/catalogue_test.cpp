// The catalogue: one instance across scene loads, power-up stock keys, and the content's rules.
#include "catalogue/storage.h"

#include <set>

#include "platform/prefs.h"
#include "support/store.h"

namespace rb::test {
namespace {

using rb::Storage;
using rb::Weapon_Attack_Type;

using Catalogue = StoreTest;

TEST_F(Catalogue, ASecondCatalogueKeepsTheFirstAndRemovesItsOwnObject) {
    ASSERT_TRUE(rb::SceneManager::LoadScene("Gameplay"));
    Storage* first = Storage::instance();
    ASSERT_NE(first, nullptr);
    rb::Runtime::Get().Frame(1.0 / 60);

    ASSERT_TRUE(rb::SceneManager::LoadScene("Gameplay"));
    rb::Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(Storage::instance(), first);
    EXPECT_FALSE(first->IsDestroyed());
    EXPECT_EQ(rb::FindObjectsOfType<Storage>().size(), 1u);
    EXPECT_EQ(first->gameObject()->sceneHandle(), rb::kSurvivorScene);

    // The tutorial carries one too; it goes the same way.
    ASSERT_TRUE(rb::SceneManager::LoadScene("Tutorial"));
    rb::Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(Storage::instance(), first);
    EXPECT_EQ(rb::FindObjectsOfType<Storage>().size(), 1u);
}

TEST_F(Catalogue, PowerUpStockLivesUnderTheTypeName) {
    rb::PowerUp heal, immortal, freeze;
    heal.type = rb::PowerUpType::Heal;
    immortal.type = rb::PowerUpType::Immortal;
    freeze.type = rb::PowerUpType::Freeze;
    EXPECT_EQ(heal.PrefKey(), "PowerUpHeal");
    EXPECT_EQ(immortal.PrefKey(), "PowerUpImmortal");
    EXPECT_EQ(freeze.PrefKey(), "PowerUpFreeze");
    EXPECT_EQ(heal.Amount(), 3);  // never bought nor used
    heal.SetAmount(heal.Amount() + 1);
    EXPECT_EQ(rb::Prefs::GetInt("PowerUpHeal", 0), 4);
    EXPECT_EQ(immortal.Amount(), 3);
}

// The content as authored: what other parts of the game rely on, and the balance rules.
class CatalogueContent : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        rb::GameObject* tpl = rb::LoadPrefab("Catalogue");
        ASSERT_NE(tpl, nullptr);
        storage = tpl->GetComponent<Storage>();
        ASSERT_NE(storage, nullptr);
    }
    static bool SpriteExists(const std::string& name) {
        return fs::is_regular_file(Source("assets/sprites/" + name + ".svg"));
    }
    Storage* storage = nullptr;
};

TEST_F(CatalogueContent, OutfitsArePositionedFreeFirstAndPictured) {
    ASSERT_GE(storage->outfits.size(), 6u);
    for (std::size_t i = 0; i < storage->outfits.size(); ++i) {
        const rb::OutfitData& o = storage->outfits[i];
        EXPECT_EQ(o.id, static_cast<int>(i));
        EXPECT_FALSE(o.name.empty());
        EXPECT_TRUE(SpriteExists(o.spriteName)) << o.spriteName;
        if (i > 0) {
            EXPECT_GT(o.price, 0) << "outfit " << i << " can be bought";
        }
        // The shop's bars are hp / 250 + 0.25 and speed / 25 + 0.25; both stay within a full bar.
        EXPECT_LE(o.hpModifier / 250.0f + 0.25f, 1.0f);
        EXPECT_LE(o.speedModifier / 25.0f + 0.25f, 1.0f);
    }
    EXPECT_LE(storage->outfits[0].price, 0);
    EXPECT_EQ(storage->outfits[0].hpModifier, 0);
}

TEST_F(CatalogueContent, PowerUpsComeInTheirFixedOrder) {
    ASSERT_EQ(storage->powerUps.size(), 3u);
    EXPECT_EQ(storage->powerUps[0].type, rb::PowerUpType::Heal);
    EXPECT_EQ(storage->powerUps[1].type, rb::PowerUpType::Immortal);
    EXPECT_EQ(storage->powerUps[2].type, rb::PowerUpType::Freeze);
    for (const rb::PowerUp& p : storage->powerUps) {
        EXPECT_GT(p.price, 0);
        EXPECT_FALSE(p.itemName.empty());
        EXPECT_FALSE(p.desc.empty());
        EXPECT_TRUE(SpriteExists(p.sprName)) << p.sprName;
    }
}

TEST_F(CatalogueContent, WeaponsCoverEveryKindWithUniqueIds) {
    ASSERT_GE(storage->weapons.size(), 10u);
    std::set<int> ids;
    std::set<Weapon_Attack_Type> kinds;
    for (const rb::Ref<rb::Weapon>& ref : storage->weapons) {
        ASSERT_TRUE(ref);
        const rb::Weapon& w = *ref;
        SCOPED_TRACE(w.itemName);
        EXPECT_TRUE(ids.insert(w.id).second) << "id " << w.id << " twice";
        kinds.insert(w.attackType);
        EXPECT_EQ(storage->FindWeapon(w.id), ref.get());
        EXPECT_TRUE(w.muzzleTransform);
        EXPECT_TRUE(SpriteExists(w.sprName)) << w.sprName;
        EXPECT_TRUE(w.CanBuyWithCoin());
        if (w.attackType == Weapon_Attack_Type::Multiple) {
            EXPECT_GE(w.multipleShotCount, 2);
        }
        if (w.attackType == Weapon_Attack_Type::Burst) {
            EXPECT_GE(w.burstShotCount, 2);
        }
    }
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(storage->FindWeapon(12345), nullptr);
}

TEST_F(CatalogueContent, WeaponsFitTheFightAtLevelZero) {
    const float opponentHealth = 80;  // level 0
    for (const rb::Ref<rb::Weapon>& ref : storage->weapons) {
        const rb::Weapon& w = *ref;
        SCOPED_TRACE(w.itemName);
        // No body hit kills a level-0 opponent outright; head hits (× 1.8) may.
        EXPECT_LT(w.damage, opponentHealth);
        // Shots faster than the 0.1 s hit window would be wasted on one target; a cool-down past
        // 1 s leaves the shop's fire-rate bar empty.
        EXPECT_GT(w.shootCooldown, 0.1f);
        EXPECT_LE(w.shootCooldown, 1.0f);
        // A full magazine that hits is worth at least two level-0 opponents.
        EXPECT_GE(w.baseAmmo * w.damage, 2 * opponentHealth);
        EXPECT_GT(w.upgradeAmmo, 0);
    }
}

}  // namespace
}  // namespace rb::test
