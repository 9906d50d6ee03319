// Placing the stage of the session's rotation: the stage, its background and a fresh weather.
#include "match/game.h"
#include "match/map.h"
#include "match/weather_selector.h"

namespace rb {

void Game::SpawnMap(int /*mapID: the session's current stage is always the one placed*/) {
    if (playingMap) Destroy(playingMap->gameObject());
    playingMap = nullptr;
    if (!gameSession) return;
    const Map* tpl = nullptr;
    for (const Ref<Map>& m : mapTemplates)
        if (m && m->id == gameSession->currentMapID) {
            tpl = m.get();
            break;
        }
    if (!tpl) return;
    playingMap = Instantiate(tpl, Vector3::zero(), Quaternion::identity());
    for (const Ref<Transform>& point : playingMap->spawnPosition) {
        if (!point) continue;
        Vector3 p = point->position();
        if (p.y > kSpawnCeiling) point->SetPosition({p.x, kSpawnCeiling, p.z});
    }
    int bg = playingMap->backgroundID;
    if (mapBackground && bg >= 0 && bg < static_cast<int>(bgSprites.size()))
        mapBackground->sprite = bgSprites[static_cast<std::size_t>(bg)];
    if (weather) weather->SetRandomWeather();
}

}  // namespace rb
