/*
 * Passes the developer key and application id to the attribution SDK before starting it, or logs
 * and stops when the key is empty.
 */
#include "services/AppsFlyerStarter.h"

#include <cstdlib>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "services/AttributionSdk.h"

namespace tiltyard {

std::string AppsFlyerStarter::DeploymentKey() {
    // A variable that is set but empty counts as absent, so the setting is read instead.
    if (const char* key = std::getenv(kKeyVariable); key && *key) return key;
    return GameSettings().GetString(kKeySetting);
}

void AppsFlyerStarter::BeforeFirstFrame() {
    if (dev_key.empty()) {
        LogDebug(std::string("Attribution: no developer key (") + kKeyVariable + " or setting " + kKeySetting +
                "); not started");
        return;
    }
    AttributionSdk& sdk = AttributionSdk::Current();
    sdk.SetDevKey(dev_key);
    sdk.SetAppId(ApplicationIdentifier());
    sdk.Start(dev_key, kCallbackObject);
}

}  // namespace tiltyard
