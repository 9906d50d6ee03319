// Whoever runs the fight the player's stickman is in: the match controller or the tutorial. Both
// own the fight's stickmen and both derive from this, so the player's Controller can aim over and
// freeze through the same list they keep, live, and hold its owner by Ref (it turns false when the
// owner's scene goes). A component rather than a bare interface for that reason: a Ref needs one.
#pragma once

#include <vector>

#include "platform/core.h"

namespace rb {

class CharacterInformation;

// A match spends power-up stock and reports the player's shots; the tutorial does neither.
enum class FightKind : int { Match, Tutorial };

class FighterRoster : public Component {
    RB_TYPE(FighterRoster)
public:
    virtual FightKind fightKind() const = 0;
    // Every stickman of the fight in slot order, the player's own among them; entries may be empty.
    virtual const std::vector<Ref<CharacterInformation>>& Fighters() const = 0;
};

}  // namespace rb
