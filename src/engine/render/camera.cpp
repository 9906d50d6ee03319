/*
 * Picks the main camera and converts between world units and screen pixels without perspective.
 * Both conversions use unitsPerPixel and the camera's own axes, so each undoes the other, and rays
 * build on the screen-to-world one.
 */
#include <algorithm>

#include "platform/render.h"
#include "platform/scene.h"

namespace rb {

RB_REFLECT(Camera, Component) {
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("depth", &Camera::depth);
}

// An enabled camera tagged MainCamera wins at once; otherwise the greatest depth, the first found
// on a tie, or null when none is enabled.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

// orthographicSize is half the view's height: 5 on a screen 1000 pixels high gives 0.01.
float Camera::unitsPerPixel() const { return 2.0f * orthographicSize / static_cast<float>(std::max(1, Screen::height())); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    Quaternion q = t->rotation();
    Vector3 d = world - t->position();
    float rx = Vector3::Dot(d, q * Vector3::right());
    float uy = Vector3::Dot(d, q * Vector3::up());
    float fz = Vector3::Dot(d, q * Vector3::forward());
    float ppu = 1.0f / unitsPerPixel();
    // Pixels count from the screen's corner, y along the camera's up; z stays in world units.
    return {static_cast<float>(Screen::width()) * 0.5f + rx * ppu, static_cast<float>(Screen::height()) * 0.5f + uy * ppu, fz};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Transform* t = transform();
    Quaternion q = t->rotation();
    float upp = unitsPerPixel();
    float rx = (screen.x - static_cast<float>(Screen::width()) * 0.5f) * upp;
    float uy = (screen.y - static_cast<float>(Screen::height()) * 0.5f) * upp;
    return t->position() + q * Vector3::right() * rx + q * Vector3::up() * uy + q * Vector3::forward() * screen.z;
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // Depth 0 starts the ray in the camera's own plane; all rays run parallel.
    Vector3 o = ScreenToWorldPoint({screen.x, screen.y, 0});
    return Ray(o, transform()->forward());
}

}  // namespace rb
