/*
 * Each LateUpdate drops the frames that are no running fight, projects the fighters' heads and
 * bodies onto the screen and tests those points against the interface's opaque rectangles. Two
 * running counters hold the result, and both probes are rewritten after every counted frame, so
 * their latest values cover all the frames counted so far. The test itself is static and touches
 * no counter; everything it needs comes in as arguments.
 */
#include "match/hud_cover_probe.h"

#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/watch_video_continue.h"
#include "platform/application.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/widgets.h"
#include "stickman/character_information.h"

namespace rb {

RB_REFLECT(HudCoverProbe, Component) {}

// Tests points, not outlines: the head's position and that of each rigidbody. A limb with only its
// edge covered therefore does not count.
bool HudCoverProbe::AnyFighterUnder(const std::vector<Rect>& rects, const std::vector<CharacterInformation*>& fighters,
                                    const Camera& cam) {
    auto under = [&](Vector3 world) {
        Vector3 s = cam.WorldToScreenPoint(world);
        for (const Rect& r : rects)
            if (r.Contains({s.x, s.y})) return true;
        return false;
    };
    for (CharacterInformation* f : fighters) {
        if (!f || !f->isAlive) continue;
        if (f->headTransform && under(f->headTransform->position())) return true;
        for (const Ref<Rigidbody>& b : f->rigidbodies)
            if (b && under(b->transform()->position())) return true;
    }
    return false;
}

void HudCoverProbe::LateUpdate() {
    Game* game = Game::instance();
    if (!game || !game->ingameUI || !game->ingameUI->panelInplay) return;
    // A paused game, or one held for the continue offer (whose dimmer covers it on purpose), is no
    // fight to read.
    if (!game->ingameUI->panelInplay->activeInHierarchy() || Time::timeScale() <= 0) return;
    if (game->watchToContinue && game->watchToContinue->panel && game->watchToContinue->panel->activeInHierarchy()) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    std::vector<CharacterInformation*> fighters;
    for (const Ref<CharacterInformation>& p : game->players) fighters.push_back(p.get());
    // Both counters move only past the checks above, so the share stays between 0 and 1: 3 covered
    // frames out of 12 give 0.25.
    ++fightFrames;
    if (AnyFighterUnder(UIRoot::OpaqueRects(kOpaqueAlpha), fighters, *cam)) ++coveredFrames;
    Application::SetProbe(kProbe, share());
    Application::SetProbe(kFramesProbe, static_cast<double>(fightFrames));
}

}  // namespace rb
