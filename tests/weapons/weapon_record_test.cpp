// The weapon record: levelled damage, cool-down, recoil, ammunition and upgrade price.
#include "weapons/weapon.h"

#include <limits>

#include "support/store.h"

namespace rb::test {
namespace {

// Checks the arithmetic of weapon levels on weapons built in code. Make hands out a fresh weapon
// whose damage, cool-down and recoil are 1, so a levelled getter reads directly as its factor. A
// test then overwrites the fields it cares about, calls SetLevel and compares the levelled values.
// Template fields are set before SetLevel because the tests expect that call to leave the magazine
// full for the new level.
class WeaponRecord : public StoreTest {
protected:
    rb::Weapon* Make(int priceCoin = 100) {
        auto* w = rb::GameObject::Create("Weapon")->AddComponent<rb::Weapon>();
        w->priceCoin = priceCoin;
        w->baseAmmo = 12;
        w->upgradeAmmo = 2;
        w->damage = 1;
        w->shootCooldown = 1;
        w->recoilForce = 1;
        return w;
    }
};

TEST_F(WeaponRecord, LevelZeroIsTheTemplateItself) {
    rb::Weapon* w = Make();
    w->damage = 20;
    w->shootCooldown = 0.4f;
    w->recoilForce = 8;
    w->SetLevel(0);
    EXPECT_EQ(w->MaxAmmo(), 12);
    EXPECT_EQ(w->currentAmmo, 12);
    EXPECT_EQ(w->WeaponDamage(), 20.0f);
    EXPECT_EQ(w->WeaponShootCooldown(), 0.4f);
    EXPECT_EQ(w->WeaponRecoilForce(), 8.0f);
    EXPECT_EQ(w->PriceUpgrade(), 100);
    EXPECT_EQ(w->WeaponBaseDamage(), 20.0f);
    EXPECT_EQ(w->WeaponBaseShootCooldown(), 0.4f);
    EXPECT_EQ(w->WeaponBaseRecoilForce(), 8.0f);
}

TEST_F(WeaponRecord, LevelsScaleByTheirFactors) {
    struct Case {
        int level;
        float damage, cooldown, recoil, price;
    };
    // Factors for a template of 1 (price for 10000 coins, then divided back).
    const Case cases[] = {
        {4, 1.1255f, 0.8853f, 0.9224f, 2.4414f},
        {12, 1.4258f, 0.6938f, 0.7847f, 14.552f},
    };
    // The tolerance is relative. A price of 10000 keeps the rounding to whole coins inside it:
    // half a coin is only 0.00005 after the division.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        rb::Weapon* w = Make(10000);
        w->SetLevel(c.level);
        EXPECT_NEAR(w->WeaponDamage(), c.damage, 1e-4 * c.damage);
        EXPECT_NEAR(w->WeaponShootCooldown(), c.cooldown, 1e-4 * c.cooldown);
        EXPECT_NEAR(w->WeaponRecoilForce(), c.recoil, 1e-4 * c.recoil);
        EXPECT_NEAR(w->PriceUpgrade() / 10000.0f, c.price, 1e-4 * c.price);
        EXPECT_EQ(w->MaxAmmo(), 12 + 2 * c.level);
        EXPECT_EQ(w->currentAmmo, w->MaxAmmo());
        EXPECT_EQ(w->WeaponBaseDamage(), 1.0f);  // the base values stay put
    }
}

TEST_F(WeaponRecord, UpgradePricesRoundHalfToEven) {
    struct Case {
        int priceCoin, level, price;
    };
    // Each level multiplies the price by 1.25, so 100 at level 3 is 195.31 and rounds to 195,
    // while level -1 divides once and gives 80.
    const Case cases[] = {
        {100, 0, 100}, {100, 1, 125}, {100, 2, 156}, {100, 3, 195},
        {2, 1, 2},    // 2.5 goes to 2
        {6, 1, 8},    // 7.5 goes to 8
        {300, 0, 300},
        {100, -1, 80},  // the shop shows an unowned weapon at level -1
        {0, 5, 0},
    };
    for (const Case& c : cases) {
        rb::Weapon* w = Make(c.priceCoin);
        w->SetLevel(c.level);
        EXPECT_EQ(w->PriceUpgrade(), c.price) << c.priceCoin << " at level " << c.level;
    }
}

TEST_F(WeaponRecord, AbsurdStoredLevelsStayInRange) {
    rb::Weapon* w = Make(3000);
    w->SetLevel(200);  // 3000 × 1.25^200 is far past 32 bits
    EXPECT_EQ(w->PriceUpgrade(), std::numeric_limits<int>::max());
    // Twelve rounds plus two for each of these levels would overflow an int, so the ammunition
    // must saturate as the price does.
    w->SetLevel(std::numeric_limits<int>::max());
    EXPECT_EQ(w->MaxAmmo(), std::numeric_limits<int>::max());
    EXPECT_EQ(w->PriceUpgrade(), std::numeric_limits<int>::max());
}

TEST_F(WeaponRecord, OnlyAPositivePriceSellsForCoins) {
    for (auto [price, sells] : {std::pair{1, true}, std::pair{300, true}, std::pair{0, false}, std::pair{-5, false}})
        EXPECT_EQ(Make(price)->CanBuyWithCoin(), sells) << price;
}

TEST_F(WeaponRecord, ACopyKeepsTheRecordAndItsLevel) {
    rb::Weapon* w = Make(700);
    w->id = 4;
    w->attackType = rb::Weapon_Attack_Type::Burst;
    w->burstShotCount = 3;
    // A copy that lost its level would quote 700 instead of the 1094 that level 2 costs.
    w->SetLevel(2);
    rb::Weapon* copy = rb::Instantiate(w);
    EXPECT_EQ(copy->id, 4);
    EXPECT_EQ(copy->attackType, rb::Weapon_Attack_Type::Burst);
    EXPECT_EQ(copy->burstShotCount, 3);
    EXPECT_EQ(copy->Level, 2);
    EXPECT_EQ(copy->PriceUpgrade(), w->PriceUpgrade());
}

}  // namespace
}  // namespace rb::test
