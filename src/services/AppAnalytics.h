#pragma once
#include <functional>

namespace tiltyard {

// Starts the app-events service; called once by the application at launch.
class AppAnalytics {
public:
    static void Initialize();

private:
    static std::function<void()>& InitCallback();
};

}  // namespace tiltyard
