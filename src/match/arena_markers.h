// What the fight shows besides the fighters, so it reads at a glance: a glow under every weapon
// lying free (a weapon the player's fighter can walk onto gets a bobbing arrow as well), a marker at
// the screen's edge for a fighter thrown out of view (an arrow in its colour pointing where it is),
// and a golden shield around a fighter while it cannot be hurt. All are world pictures, drawn with
// the fight on the "Top" layer, placed after every Update while a match is on.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterInformation;
class Weapon;

class ArenaMarkers : public Component {
    RB_TYPE(ArenaMarkers)
public:
    // Scene fields (tuning)
    float reach = 1.8f;          // world units from the player's hip to a weapon it can walk onto
    float edgeMargin = 0.55f;    // an edge marker's centre this far inside the view
    float topMargin = 2.1f;      // ...and this far under the top edge, clear of the HUD's bars
    float shieldSize = 2.9f;     // the shield's diameter around a standing fighter

    // Runtime state: the pictures, made as needed and kept for reuse.
    std::vector<Ref<SpriteRenderer>> glows, arrows, edgeMarks, shields;

    // The point where an edge marker stands for a fighter at `at`, inside the view of `cam`; false
    // when `at` is in view.
    bool EdgePoint(const Camera& cam, Vector3 at, Vector3& point) const;
    // Whether every body of the fighter is out of the camera's view.
    static bool OutOfView(const Camera& cam, const CharacterInformation& f);

    void LateUpdate() override;

private:
    SpriteRenderer* Take(std::vector<Ref<SpriteRenderer>>& pool, std::size_t i, const char* sprite, int order);
    static void HideFrom(std::vector<Ref<SpriteRenderer>>& pool, std::size_t used);
    float clock_ = 0;
};

}  // namespace rb
