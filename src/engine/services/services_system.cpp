/*
 * Ties the services to the engine's life cycle: Init points them at the data folder, PollInput
 * drives them each time it is called, and OnReset and Shutdown cancel waiting continuations before
 * clearing state.
 */
#include "engine/services/services_system.h"

#include "engine/services/analytics_service.h"
#include "engine/services/remote_config_service.h"
#include "engine/services/service_thread.h"
#include "engine/services/share_service.h"
#include "engine/services/social_service.h"
#include "engine/services/web_service.h"

namespace rb {

ServicesSystem& ServicesSystem::Get() {
    static ServicesSystem sys;
    return sys;
}

EngineSystem& ServicesFacility() { return ServicesSystem::Get(); }

void ServicesSystem::Init(const EngineOptions& o) {
    AnalyticsService::Open(o.dataDir);
    RemoteConfigService::Configure(o.remoteConfigUrl, o.dataDir);
}

void ServicesSystem::Shutdown() {
    // Before Stop, because cancels run on the service thread, and before Close, so events they log
    // still reach the file.
    ServiceThread::Get().CancelAll();
    ServiceThread::Get().Stop();
    WebService::Shutdown();
    AnalyticsService::Close();
    RemoteConfigService::Configure({}, {});
}

void ServicesSystem::PollInput() {
    SocialService::Pump();
    ServiceThread::Get().HandOverDue();
}

void ServicesSystem::OnReset() {
    // Cancelled fetches store a status, which Forget then clears.
    ServiceThread::Get().CancelAll();
    RemoteConfigService::Forget();
    SocialService::Reset();
    ShareService::Reset();
}

}  // namespace rb
