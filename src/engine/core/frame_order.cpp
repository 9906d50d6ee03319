/*
 * Pairs each facility with its frame slot and registers it; the Autopilot slot gets no entry here,
 * and a new facility needs both a FrameSlot value and a line in this list.
 */
#include "engine/core/frame_order.h"

#include "engine/core/system.h"

namespace rb {

void RegisterEngineSystems() {
    RegisterSystem(&PrefsFacility(), FrameSlot::Prefs);
    RegisterSystem(&TextFacility(), FrameSlot::Text);
    RegisterSystem(&ScenesFacility(), FrameSlot::Scenes);
    RegisterSystem(&PhysicsFacility(), FrameSlot::Physics);
    RegisterSystem(&ServicesFacility(), FrameSlot::Services);
    RegisterSystem(&InputFacility(), FrameSlot::Input);
    RegisterSystem(&AdvertsFacility(), FrameSlot::Adverts);
    RegisterSystem(&RenderFacility(), FrameSlot::Render);
    RegisterSystem(&AudioFacility(), FrameSlot::Audio);
    RegisterSystem(&UIFacility(), FrameSlot::UI);
}

}  // namespace rb
