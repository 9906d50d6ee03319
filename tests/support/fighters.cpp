/*
 * Builds what a fight needs: a box to stand on, and fighters instantiated from a prefab, each put
 * on its slot's layer, dressed in an outfit and only then respawned with its health.
 */
#include "support/fighters.h"

#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/scene.h"
#include "progress/outfit_data.h"
#include "stickman/character_health.h"

namespace rb::test {

// Each player slot has its own physics layer from here on.
constexpr int kFirstFighterLayer = 9;

GameObject* MakeFloor(float length) {
    GameObject* floor = GameObject::Create("Floor");
    floor->tag = "Ground";
    // The box is 1 high and centred here, so its top comes to -0.5 + 0.5 = 0.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {1, 1, length};
    return floor;
}

CharacterInformation* SpawnFighter(Vector3 at, int slot, float health) {
    GameObject* tpl = LoadPrefab("Stickman");
    EXPECT_NE(tpl, nullptr);
    if (!tpl) return nullptr;
    GameObject* go = Instantiate(tpl, at, Quaternion::identity());
    go->SetLayerRecursively(kFirstFighterLayer + slot);
    auto* info = go->GetComponent<CharacterInformation>();
    info->SetOutFit(OutfitData{});
    info->characterHealth->Respawn(health);
    return info;
}

}  // namespace rb::test
