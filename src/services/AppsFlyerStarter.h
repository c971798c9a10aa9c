#pragma once
#include <string>

#include "engine/Behaviour.h"

namespace tiltyard {

// Starts the install-attribution service when its scene object is first updated. The
// developer key is a deployment setting: the TILTYARD_ATTRIBUTION_KEY environment variable,
// else the settings key "AttributionKey". Without one the service is not started.
class AppsFlyerStarter : public Cloneable<AppsFlyerStarter, Behaviour> {
public:
    static constexpr const char* kKeyVariable = "TILTYARD_ATTRIBUTION_KEY";
    static constexpr const char* kKeySetting = "AttributionKey";
    static constexpr const char* kCallbackObject = "AppsFlyerTrackerCallbacks";

    AppsFlyerStarter() : dev_key(DeploymentKey()) {}

    void BeforeFirstFrame() override;

    static std::string DeploymentKey();

private:
    std::string dev_key;
};

}  // namespace tiltyard
