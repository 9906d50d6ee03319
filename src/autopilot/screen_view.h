// What the screen shows of the widget trees, as the last frame drew them: the buttons a finger
// could press there (drawn clearly, on screen, and the topmost hit area at their centre), the
// texts and the bars a player reads. Everything is found by the name of its object, or by the end
// of the path of names from its widget root down to it ("InPlay/CentreText"). What it holds is
// good for the frame it was read in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace rb {

struct SeenButton {
    std::string name;
    const GameObject* object = nullptr;  // this frame only
    Vector2 centre;        // screen pixels, bottom left: where a finger presses it
    bool settled = false;  // it has stood still for a moment: no tween is carrying it in
};

struct SeenText {
    const GameObject* object = nullptr;  // this frame only
    std::string text;
    float alpha = 0;       // with every alpha above it; a faded text keeps its words
};

struct SeenBar {
    const GameObject* object = nullptr;  // this frame only
    float fill = 0;        // the drawn share of a filled picture, 0..1
};

class ScreenView {
public:
    // A button that has held its place and size this long has finished coming in.
    static constexpr float kSettleSeconds = 0.2f;
    // Less than this and a person does not take it for a button to press.
    static constexpr float kMinButtonAlpha = 0.5f;
    // Moves smaller than this (pixels) are a tween's last wobble, not a button still moving.
    static constexpr float kStillPixels = 1.5f;

    // Reads the widget trees; `now` is the unscaled clock.
    void Read(float now);
    void Forget();

    // A button on screen by object name (the topmost when several share it), or null.
    const SeenButton* Button(std::string_view name) const;
    // The same, only once it has settled.
    const SeenButton* Pressable(std::string_view name) const;
    // Buttons whose name starts with `prefix`, in drawing order.
    std::vector<const SeenButton*> ButtonsStartingWith(std::string_view prefix) const;
    // The first text, or bar, whose path ends with `suffix` (whole names), or null.
    const SeenText* Text(std::string_view suffix) const;
    const SeenBar* Bar(std::string_view suffix) const;

    const std::vector<SeenButton>& buttons() const { return buttons_; }
    // The names of the buttons on screen, for a log line.
    std::string ButtonNames() const;

private:
    struct Track {
        Vector2 centre, size;
        float still = 0;  // clock time since which it has not moved
        long frame = 0;
    };
    std::vector<SeenButton> buttons_;
    std::vector<SeenText> texts_;
    std::vector<SeenBar> bars_;
    std::map<std::uint64_t, Track> tracks_;  // by object id, for the settling
    long frame_ = 0;
};

// True when the names from the widget root down to `object` end with `suffix`, whole names
// ("Panel/InPlay/CentreText" ends with "InPlay/CentreText" and "CentreText", not "Text").
bool PathEndsWith(const GameObject* object, std::string_view suffix);

}  // namespace rb
