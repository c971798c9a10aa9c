#include "services/AppAnalytics.h"

#include "engine/Log.h"
#include "services/AppEventsSdk.h"

namespace tiltyard {

std::function<void()>& AppAnalytics::InitCallback() {
    static std::function<void()> callback;
    return callback;
}

void AppAnalytics::Initialize() {
    LogLine("Init App Analytics");
    std::function<void()>& callback = InitCallback();
    if (!callback) callback = [] { LogLine("Facebook init completed"); };
    AppEventsSdk::Current().Init(callback, nullptr, std::nullopt);
}

}  // namespace tiltyard
