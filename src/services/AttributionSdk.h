#pragma once
#include <string>

namespace tiltyard {

// The install-attribution SDK as the game sees it. No such SDK exists on our platforms; the
// built-in adapter only notes the calls in debug builds, never the key.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void SetDevKey(const std::string& devKey);
    virtual void SetAppId(const std::string& appId);
    virtual void Start(const std::string& devKey, const std::string& callbackObjectName);

    static AttributionSdk& Current();
    // Replaces the adapter (tests); nullptr restores the built-in one.
    static void Install(AttributionSdk* sdk);
};

// The application's package identifier.
const char* ApplicationIdentifier();

}  // namespace tiltyard
