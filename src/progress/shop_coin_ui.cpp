/*
 * Keeps the shown coin and life figures in step with the stored ones. Start takes both from the
 * store without animating; after that a coin change just sets a step per frame, and Update moves
 * the shown figure by it until it equals the balance. The listeners added in Awake are removed in
 * OnDestroy, so that no event reaches a destroyed counter.
 */
#include "progress/shop_coin_ui.h"

#include <algorithm>

#include "progress/persisten_data.h"

namespace rb {

RB_REFLECT(ShopCoinUI, Component) {
    t.Field("lbCoin", &ShopCoinUI::lbCoin);
    t.Field("lbLife", &ShopCoinUI::lbLife);
    t.Field("coinTopRight", &ShopCoinUI::coinTopRight);
    t.Op("ShowCoinTopRight", &ShopCoinUI::ShowCoinTopRight);
}

void ShopCoinUI::Awake() {
    PersistenData::OnCoinChange.Add(this, &ShopCoinUI::OnChangeCoin);
    PersistenData::OnLifeChange.Add(this, &ShopCoinUI::OnChangLife);
}

void ShopCoinUI::OnDestroy() {
    PersistenData::OnCoinChange.Remove(this, &ShopCoinUI::OnChangeCoin);
    PersistenData::OnLifeChange.Remove(this, &ShopCoinUI::OnChangLife);
}

void ShopCoinUI::Start() {
    currentCoinShow = PersistenData::Coin();
    ShowCoin();
    OnChangLife(PersistenData::Life());
}

void ShopCoinUI::ShowCoin() {
    if (lbCoin) lbCoin->SetText(std::to_string(currentCoinShow));
}

void ShopCoinUI::OnChangLife(int life) {
    if (lbLife) lbLife->SetText(std::to_string(life));
}

void ShopCoinUI::OnChangeCoin(int coin) {
    // In 64 bits: the distance between two 32-bit balances does not fit in 32.
    currentAdd = static_cast<int>((static_cast<long long>(coin) - currentCoinShow) / kCountFrames);
}

void ShopCoinUI::Update() {
    int balance = PersistenData::Coin();
    if (currentCoinShow == balance) return;
    // The step is whole coins and the result is held at the balance, so the figure cannot
    // overshoot: from 100 to 131 the step is 2, which gives 130 after 15 frames and 131 on the
    // next.
    long long next = static_cast<long long>(currentCoinShow) + currentAdd;
    if (currentAdd == 0) next = balance;
    else if (currentAdd > 0) next = std::max(0LL, std::min<long long>(next, balance));
    else next = std::max<long long>(next, balance);
    currentCoinShow = static_cast<int>(next);
    ShowCoin();
}

void ShopCoinUI::ShowCoinTopRight(bool show) {
    if (coinTopRight) coinTopRight->SetActive(show);
}

}  // namespace rb
