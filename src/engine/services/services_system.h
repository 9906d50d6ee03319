// The platform services in the frame: start-up and shutdown of web requests, analytics, the remote
// configuration, the social SDK and the share sheet, and their one frame point. Engine-internal.
//
// The frame point is this system's input step: the social SDK's callbacks run there on the main
// thread, then the service thread's continuations that are ready are handed over (see
// service_thread.h). At shutdown every waiting continuation ends cancelled and every web request
// still running is ended, so the game exits at once even while a server never answers.
#pragma once

#include "engine/core/system.h"

namespace rb {

class ServicesSystem final : public EngineSystem {
public:
    static ServicesSystem& Get();

    const char* Name() const override { return "services"; }
    void Init(const EngineOptions& o) override;
    void Shutdown() override;
    void PollInput() override;
    void OnReset() override;
};

}  // namespace rb
