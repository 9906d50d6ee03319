// How the labs measure a fighter's stance, shared so that the labs' figures compare.
#pragma once

namespace rb {

class CharacterInformation;

// Upright: the head at least this share of its standing height above the lowest body.
inline constexpr float kUprightShare = 0.75f;

// The height of the fighter's lowest body; infinity when it has none.
float LowestBody(const CharacterInformation& s);

// How far the head is above the lowest body; 0 without a head.
float HeadAboveFeet(const CharacterInformation& s);

}  // namespace rb
