// Placing the stage of the session's rotation: the stage, its background and a fresh weather.
#include "match/game.h"
#include "match/map.h"
#include "match/weather_selector.h"
#include "stickman/character_information.h"

namespace rb {

void Game::SpawnMap(int /*mapID: the session's current stage is always the one placed*/) {
    if (!gameSession) {
        // Without a session there is no stage to choose, so the field is left empty.
        if (playingMap) Destroy(playingMap->gameObject());
        playingMap = nullptr;
        return;
    }
    PlaceStage(gameSession->currentMapID);
}

void Game::PutOnSpawn(CharacterInformation* fighter, int spawn) const {
    // A bad index or a missing stage leaves the fighter where it is.
    if (!fighter || !playingMap || spawn < 0 || spawn >= static_cast<int>(playingMap->spawnPosition.size())) return;
    Transform* point = playingMap->spawnPosition[static_cast<std::size_t>(spawn)].get();
    if (!point) return;
    // The tweener's node is the one to move when the fighter has one.
    Transform* node = fighter->tweener ? fighter->tweener->transform() : fighter->transform();
    node->SetPosition(point->position());
}

void Game::PlaceStage(int mapID) {
    // The old stage goes before the search, so an unknown id ends with no stage and not with the
    // former one.
    if (playingMap) Destroy(playingMap->gameObject());
    playingMap = nullptr;
    const Map* tpl = nullptr;
    for (const Ref<Map>& m : mapTemplates)
        if (m && m->id == mapID) {
            tpl = m.get();
            break;
        }
    if (!tpl) return;
    playingMap = Instantiate(tpl, Vector3::zero(), Quaternion::identity());
    for (const Ref<Transform>& point : playingMap->spawnPosition) {
        if (!point) continue;
        Vector3 p = point->position();
        // Only the height is cut, and on the placed stage, not the template. PutOnSpawn reads
        // these points, so it gets the lowered height when called after this.
        if (p.y > kSpawnCeiling) point->SetPosition({p.x, kSpawnCeiling, p.z});
    }
    int bg = playingMap->backgroundID;
    // An index outside the list keeps the previous picture.
    if (mapBackground && bg >= 0 && bg < static_cast<int>(bgSprites.size()))
        mapBackground->sprite = bgSprites[static_cast<std::size_t>(bg)];
    if (weather) weather->SetRandomWeather();
}

}  // namespace rb
