/*
 * Routes app-events calls to an installed adapter or, without one, to a built-in whose Init
 * reports completion before it returns.
 */
#include "services/AppEventsSdk.h"

#include "engine/Log.h"

namespace tiltyard {
namespace {
AppEventsSdk builtIn;
AppEventsSdk* installed = nullptr;
}  // namespace

void AppEventsSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> /*onHide*/,
                        std::optional<std::string> /*authResponse*/) {
#ifndef NDEBUG
    LogDebug("App events: no SDK on this platform; init completes at once");
#endif
    if (onInitComplete) onInitComplete();
}

AppEventsSdk& AppEventsSdk::Current() { return installed ? *installed : builtIn; }
// Keeps a bare pointer, so the caller must keep the adapter alive until it is replaced.
void AppEventsSdk::Install(AppEventsSdk* sdk) { installed = sdk; }

}  // namespace tiltyard
