/*
 * Starts the app-events SDK with a stored completion callback.
 */
#include "services/AppAnalytics.h"

#include "engine/Log.h"
#include "services/AppEventsSdk.h"

namespace tiltyard {

std::function<void()>& AppAnalytics::InitCallback() {
    // Built on first use and kept between calls, so Initialize fills in its default only when the
    // callback is empty.
    static std::function<void()> callback;
    return callback;
}

void AppAnalytics::Initialize() {
    LogDebug("Init App Analytics");
    std::function<void()>& callback = InitCallback();
    if (!callback) callback = [] { LogDebug("Facebook init completed"); };
    AppEventsSdk::Current().Init(callback, nullptr, std::nullopt);
}

}  // namespace tiltyard
