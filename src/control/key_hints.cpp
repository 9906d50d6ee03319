#include "control/key_hints.h"

#include <algorithm>
#include <cctype>

#include "platform/time.h"

namespace rb {

RB_REFLECT(KeyHints, Component) {
    t.Field("showBeforeKeys", &KeyHints::showBeforeKeys);
    t.Field("fadeGroup", &KeyHints::fadeGroup);
}

namespace {

bool sTouchSeen = false;

bool IsPad(KeyCode k) { return k >= KeyCode::PadA && k <= KeyCode::StickDown; }

// The key as printed on it; "" for keys a hint leaves out (arrows: the letter beside them says it).
std::string KeyboardLabel(const std::string& name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    if (name == "space") return "Space";
    return "";
}

// A pad's buttons by the letters on them; the stick and the d-pad walk without a hint.
std::string PadLabel(const std::string& name) {
    static const struct {
        const char* name;
        const char* label;
    } kPad[] = {{"pad_a", "A"}, {"pad_b", "B"}, {"pad_x", "X"}, {"pad_y", "Y"}, {"pad_lb", "LB"}, {"pad_rb", "RB"}};
    for (const auto& p : kPad)
        if (name == p.name) return p.label;
    return "";
}

}  // namespace

bool KeyHints::touchSeen() { return sTouchSeen; }

std::string KeyHints::HintFor(const std::vector<KeyBinding>& bindings, const std::string& action, Device device) {
    if (device == Device::None) return "";
    for (const KeyBinding& b : bindings) {
        if (b.action != action) continue;
        const std::string text = device == Device::Pad ? PadLabel(b.key) : KeyboardLabel(b.key);
        if (!text.empty()) return text;
    }
    return "";
}

void KeyHints::Start() {
    if (const InputBindings* table = gameObject()->GetComponent<InputBindings>()) bindings_ = table->bindings;
    for (UIButton* b : gameObject()->GetComponentsInChildren<UIButton>(true)) {
        if (b->action.empty()) continue;
        const bool bound = std::any_of(bindings_.begin(), bindings_.end(), [&](const KeyBinding& k) { return k.action == b->action; });
        if (!bound) continue;
        // At the button's top corner nearer the screen's middle, over the button.
        const UIWidget* face = b->gameObject()->GetComponent<UIWidget>();
        const float w = face ? face->width : 100, h = face ? face->height : 100;
        float x = 0;
        // An anchored group sits at its screen edge whether or not its anchor has placed it yet.
        for (const Transform* t = b->transform(); t && t != transform(); t = t->parent()) {
            if (const UIAnchor* a = t->gameObject()->GetComponent<UIAnchor>()) {
                x += a->Point().x;
                break;
            }
            x += t->localPosition().x;
        }
        const float side = x > 0 ? -1.0f : 1.0f;
        GameObject* go = GameObject::Create("KeyHint", b->transform());
        go->SetLayer(b->gameObject()->layer());
        go->transform()->SetLocalPosition(Vector3(side * w * kCorner, h * kCorner, 0));
        UILabel* l = go->AddComponent<UILabel>();
        l->width = 90;
        l->height = 34;
        l->fontSize = kFontSize;
        l->bold = true;
        // A key's name as printed on it: keyboards sold in China and Vietnam label their keys
        // (letters, "Space") in Latin script, so the hint reads the same in every language.
        l->translate = false;
        l->depth = (face ? face->depth : 0) + 5;
        l->color = Color::Bytes(255, 234, 0);
        l->effect = UILabelEffect::Outline;
        l->effectDistance = 2;
        hints_.push_back({Ref<UILabel>(l), b->action});
    }
    if (GameObject* g = fadeGroup)
        for (UIWidget* w : g->GetComponentsInChildren<UIWidget>(true))
            if (std::none_of(hints_.begin(), hints_.end(), [&](const Hint& h) { return h.label.get() == w; }))
                faded_.push_back({Ref<UIWidget>(w), w->alpha()});
    if (showBeforeKeys && !sTouchSeen) device_ = Device::Keyboard;
    Relabel();
}

void KeyHints::Update() {
    const float now = Time::realtimeSinceStartup();
    // A finger is a touch player; the mouse (touch 0) pressing a button is only activity.
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Began) continue;
        if (t.fingerId != 0) sTouchSeen = true;
        else lastKeyAt_ = now;
    }
    Device used = Device::None;
    bool held = false;
    for (const KeyBinding& b : bindings_) {
        const KeyCode k = Input::KeyFromName(b.key);
        if (k == KeyCode::None) continue;
        if (Input::GetKey(k)) held = true;
        if (Input::GetKeyDown(k)) used = IsPad(k) ? Device::Pad : Device::Keyboard;
    }
    if (used != Device::None || held) lastKeyAt_ = now;
    if (used != Device::None) keysUsed_ = true;
    if (sTouchSeen) used = Device::None;
    if (sTouchSeen && device_ != Device::None) {
        device_ = Device::None;
        Relabel();
    } else if (used != Device::None && used != device_) {
        device_ = used;
        Relabel();
    }
    // Keys in charge and no touch seen: the buttons step back while no key is in use.
    float target = 1;
    if (!sTouchSeen && keysUsed_ && now - lastKeyAt_ > kFadeAfter) target = kFadedAlpha;
    const float step = kFadePerSecond * Time::unscaledDeltaTime();
    SetFade(fade_ < target ? std::min(target, fade_ + step) : std::max(target, fade_ - step));
}

void KeyHints::OnDisable() {
    // A panel shown again starts in full view.
    SetFade(1);
    lastKeyAt_ = Time::realtimeSinceStartup();
}

void KeyHints::Relabel() {
    for (Hint& h : hints_)
        if (UILabel* l = h.label) {
            const std::string text = HintFor(bindings_, h.action, device_);
            l->SetText(text);
            l->gameObject()->SetActive(!text.empty());
        }
}

void KeyHints::SetFade(float f) {
    if (f == fade_) return;
    fade_ = f;
    for (Faded& w : faded_)
        if (UIWidget* widget = w.widget) widget->SetAlpha(w.alpha * f);
}

}  // namespace rb
