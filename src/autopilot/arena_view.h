// What a player sees of the arena, side on: the stage's solid pieces (floor, walls, platforms), the
// fighters with their health bars and weapons, the weapons lying free, and the hazards (crates and
// grenades about to blow, saws and hurting surfaces, turret beams). Read from the world each frame
// without touching it; positions are in world units on the arena plane, z along the screen (+z is
// screen left) and y up.
#pragma once

#include <vector>

#include "platform/math.h"

namespace rb {

class CharacterInformation;

// A rectangle of the arena plane: z from z0 to z1, y from y0 to y1.
struct SideBox {
    float z0 = 0, z1 = 0, y0 = 0, y1 = 0;
    bool hurts = false;  // a surface that hurts whoever touches it: never a place to go and stand
    float width() const { return z1 - z0; }
    float centre() const { return (z0 + z1) * 0.5f; }
    bool Spans(float z, float margin = 0) const { return z >= z0 - margin && z <= z1 + margin; }
};

struct SeenFighter {
    const CharacterInformation* info = nullptr;
    Vector3 hip;             // the central body
    Vector3 velocity;        // of the central body
    float feet = 0;          // the lowest body's height
    float health = 1;        // the bar's share, 0..1
    bool alive = false;
    bool frozen = false;     // on hold: a world freeze, a wave change
    bool armed = false;      // a weapon in hand
    bool grounded = false;
};

struct SeenWeapon {
    Vector3 position;
};

struct SeenHazard {
    enum Kind { Blast, Contact, Beam };
    Kind kind = Contact;
    SideBox area;            // Blast: the centre's point; Contact: the hurting shape; Beam: its ends' box
    Vector3 from, to;        // Beam: its two ends
    float reach = 0;         // Blast: the blast's radius
};

class ArenaView {
public:
    // Reads the world; false when the player's stickman is not in it (`everyone` is read anyway).
    // With `as`, the world as that stickman sees it (one of several people's, in versus).
    bool Read(const CharacterInformation* as = nullptr);

    SeenFighter me;
    std::vector<SeenFighter> opponents;  // living ones only
    std::vector<SeenWeapon> weapons;     // free ones worth picking up
    std::vector<SeenHazard> hazards;
    std::vector<SideBox> solids;         // the stage: static pieces in the arena plane
    std::vector<const CharacterInformation*> everyone;  // every stickman, alive or not; this frame only

    // The solid whose top a body at (z, feet) stands on, or -1 in the air.
    int SupportOf(float z, float feet) const;
    // No solid crosses the straight line from a to b.
    bool ClearLine(Vector3 a, Vector3 b) const;
    // The nearest side of a solid met walking from z toward `way` (+1 or -1) within `ahead`, whose
    // height overlaps [lo, hi]; the distance to it, or a negative number when there is none.
    float WallAhead(float z, int way, float lo, float hi, float ahead) const;

    // Solids smaller than this across are not stood on (a post, a crate's lid).
    static constexpr float kMinStandWidth = 0.6f;
    // A body this far beyond a solid's end still stands on it (its feet are wider than a point).
    static constexpr float kStandMargin = 0.3f;
    // A body whose feet are this far above a top still stands on it.
    static constexpr float kStandHeight = 0.6f;
};

}  // namespace rb
