// Tweens of position, scale and alpha.
#include <cmath>

#include "platform/time.h"
#include "platform/widgets.h"

namespace rb {

RB_REFLECT(UITweener, Component) {
    t.Field("duration", &UITweener::duration);
    t.Field("delay", &UITweener::delay);
    t.Field("style", &UITweener::style);
    t.Field("method", &UITweener::method);
    t.Field("ignoreTimeScale", &UITweener::ignoreTimeScale);
    t.Field("onPlay", &UITweener::onPlay);
    t.Field("onFinished", &UITweener::onFinished);
    t.Op("ResetToBeginning", &UITweener::ResetToBeginning);
    t.Op("PlayForward", &UITweener::PlayForward);
    t.Op("PlayReverse", &UITweener::PlayReverse);
    t.Op("Toggle", &UITweener::Toggle);
}

namespace {
// Maps 0 to 0 and 1 to 1 for each method, so a change of method does not move the end points.
// EaseInOut at 0.25 gives 0.25 - 1 / (2 * PI), about 0.09.
float Ease(UITweenMethod m, float f) {
    switch (m) {
        case UITweenMethod::Linear: return f;
        case UITweenMethod::EaseIn: return 1 - std::cos(f * Mathf::PI * 0.5f);
        case UITweenMethod::EaseOut: return std::sin(f * Mathf::PI * 0.5f);
        case UITweenMethod::EaseInOut: return f - std::sin(f * 2 * Mathf::PI) / (2 * Mathf::PI);
    }
    return f;
}
}  // namespace

void UITweener::Sample(float factor) {
    // factor_ keeps the linear progress and only OnSample sees the eased value. Storing the eased
    // one would make Update ease it again each frame.
    factor_ = Mathf::Clamp01(factor);
    OnSample(Ease(method, factor_));
}

void UITweener::SetTweenFactor(float f) { Sample(f); }

// Goes to the end where the current direction starts: 1 when playing in reverse, 0 otherwise.
// Clearing started_ makes the next Update wait the delay and run onPlay again. It does not enable
// the tween.
void UITweener::ResetToBeginning() {
    started_ = false;
    delayLeft_ = delay;
    Sample(direction_ < 0 ? 1.0f : 0.0f);
}

// Continues from the current factor, so turning round halfway does not jump. To replay from the
// start, call ResetToBeginning as well.
void UITweener::Play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    if (!started_) delayLeft_ = delay;
    SetEnabled(true);
}
void UITweener::PlayForward() { Play(true); }
void UITweener::PlayReverse() { Play(false); }
void UITweener::Toggle() { Play(direction_ < 0); }

void UITweener::Update() {
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!started_) {
        started_ = true;
        delayLeft_ = delay;
        // onPlay runs before the delay is counted down, not after it.
        EventDelegate::ExecuteAll(onPlay);
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the frame beyond the delay still counts: with 0.1 left and a frame of 0.25,
        // the tween advances by 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // The speed follows the duration now, so changing it mid-way keeps the value continuous.
    float step = duration > 0 ? dt / duration : 1.0f;
    float f = factor_ + step * direction_;
    bool finished = false;
    switch (style) {
        case UITweenStyle::Once:
            if (f >= 1 || f <= 0) {
                f = Mathf::Clamp01(f);
                finished = true;
            }
            break;
        case UITweenStyle::Loop:
            // Works in both directions: 1.2 becomes 0.2, and -0.2 becomes 0.8.
            f -= std::floor(f);
            break;
        case UITweenStyle::PingPong:
            // A long frame may cross several ends: 2.5 reflects to -0.5 and then to 0.5, and the
            // two turns leave the direction as it was.
            while (f > 1 || f < 0) {
                if (f > 1) f = 2 - f;
                else f = -f;
                direction_ = -direction_;
            }
            break;
    }
    Sample(f);
    if (finished) {
        // The state is settled before onFinished runs, so a handler that calls Play again leaves
        // the tween enabled and due for a fresh delay.
        started_ = false;
        SetEnabled(false);
        EventDelegate::ExecuteAll(onFinished);
    }
}

RB_REFLECT(TweenPosition, UITweener) {
    t.Field("from", &TweenPosition::from);
    t.Field("to", &TweenPosition::to);
}
Vector3 TweenPosition::value() const { return transform()->localPosition(); }
void TweenPosition::OnSample(float f) { transform()->SetLocalPosition(Vector3::LerpUnclamped(from, to, f)); }

RB_REFLECT(TweenScale, UITweener) {
    t.Field("from", &TweenScale::from);
    t.Field("to", &TweenScale::to);
}
Vector3 TweenScale::value() const { return transform()->localScale(); }
void TweenScale::OnSample(float f) { transform()->SetLocalScale(Vector3::LerpUnclamped(from, to, f)); }

RB_REFLECT(TweenAlpha, UITweener) {
    t.Field("from", &TweenAlpha::from);
    t.Field("to", &TweenAlpha::to);
}
float TweenAlpha::value() const {
    // A widget takes precedence over a panel on the same object, here and in OnSample, so that
    // reading and writing use the same alpha.
    if (const auto* w = GetComponent<UIWidget>()) return w->color.a;
    if (const auto* p = GetComponent<UIPanel>()) return p->alpha;
    return 0;
}
void TweenAlpha::OnSample(float f) {
    float a = Mathf::LerpUnclamped(from, to, f);
    if (auto* w = GetComponent<UIWidget>()) w->color.a = a;
    else if (auto* p = GetComponent<UIPanel>()) p->alpha = a;
}

}  // namespace rb
