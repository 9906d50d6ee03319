#include "services/zufb.h"

#include "platform/social.h"

namespace rb {

RB_REFLECT(ZUFB, Component) {}

void ZUFB::Awake() {
    if (gameObject()->IsDestroyed()) return;  // a second copy of the services, on its way out
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
        return;
    }
    // Both run on the main thread; the component may be gone by then.
    Ref<ZUFB> self(this);
    SocialSdk::Init([self] { if (self) self->InitCallback(); },
                    [self](bool shown) { if (self) self->OnHideGame(shown); });
}

void ZUFB::InitCallback() {
    if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
    else Debug::LogWarning("Failed to Initialize the social SDK");
}

void ZUFB::OnHideGame(bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

}  // namespace rb
