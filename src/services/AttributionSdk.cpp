/*
 * Logs attribution calls in builds without NDEBUG, and lets Install put another adapter behind
 * Current().
 */
#include "services/AttributionSdk.h"

#include "engine/Log.h"

namespace tiltyard {
namespace {
AttributionSdk builtIn;
AttributionSdk* installed = nullptr;
}  // namespace

void AttributionSdk::SetDevKey(const std::string& /*devKey*/) {
#ifndef NDEBUG
    LogDebug("Attribution: developer key set (no SDK on this platform)");
#endif
}

// With NDEBUG defined nothing reads appId, so the void cast keeps the unused parameter from
// raising a warning.
void AttributionSdk::SetAppId(const std::string& appId) {
#ifndef NDEBUG
    LogDebug("Attribution: application id " + appId);
#else
    (void)appId;
#endif
}

void AttributionSdk::Start(const std::string& /*devKey*/, const std::string& callbackObjectName) {
#ifndef NDEBUG
    LogDebug("Attribution: start, callbacks to " + callbackObjectName);
#else
    (void)callbackObjectName;
#endif
}

AttributionSdk& AttributionSdk::Current() { return installed ? *installed : builtIn; }
// The adapter is not owned: destroying it while installed would leave Current() returning a
// dangling reference.
void AttributionSdk::Install(AttributionSdk* sdk) { installed = sdk; }

const char* ApplicationIdentifier() { return "com.tiltyard.game"; }

}  // namespace tiltyard
