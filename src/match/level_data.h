// One stage of the quick-play pool as the session sees it: its group (the stage's background) and
// its id.
#pragma once

namespace rb {

struct LevelData {
    int groupID = 0;  // the stage's backgroundID
    int levelID = 0;  // the stage's id
    LevelData(int groupID, int levelID) : groupID(groupID), levelID(levelID) {}
    bool operator==(const LevelData&) const = default;
};

}  // namespace rb
