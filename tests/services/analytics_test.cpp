/*
 * Checks which calls and log lines the analytics and attribution start-up produces, and that the
 * attribution key stays out of the log. A test installs a recording or silent SDK where it needs
 * one, triggers the start-up directly or through a scene, then compares calls and lines. Log,
 * settings, environment and the installed SDKs are shared by the whole process, so the fixture and
 * the case loop clear or restore them around the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "services/AppAnalytics.h"
#include "services/AppEventsSdk.h"
#include "services/AppsFlyerStarter.h"
#include "services/AttributionSdk.h"
#include "support/log_lines.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using test::Logged;

namespace {
constexpr const char* kKey = "k3yOfTwentyTwoLetters9";

// An app-events SDK without network: it never calls back.
class SilentAppEvents : public AppEventsSdk {
public:
    // Both callbacks are dropped, so initialization stays unanswered; what is kept is whether the
    // optional arguments were given.
    void Init(std::function<void()>, std::function<void(bool)> onHide, std::optional<std::string> authResponse) override {
        ++inits;
        hideHandlerGiven = static_cast<bool>(onHide);
        authGiven = authResponse.has_value();
    }
    int inits = 0;
    // These start as true, so the test's false expectations pass only if Init really ran and
    // received neither argument.
    bool hideHandlerGiven = true, authGiven = true;
};

// Turns each call into one string with its arguments, so a single list comparison covers calls,
// values and order.
class RecordingAttribution : public AttributionSdk {
public:
    void SetDevKey(const std::string& key) override { calls.push_back("key " + key); }
    void SetAppId(const std::string& id) override { calls.push_back("app " + id); }
    void Start(const std::string& key, const std::string& receiver) override {
        calls.push_back("start " + key + " " + receiver);
    }
    std::vector<std::string> calls;
};

class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        Log().Clear();
        Log().quiet = true;
        // Copied before the variable is removed, since the pointer from getenv need not survive
        // that. A key set on the developer's machine then can't reach a test.
        if (const char* v = std::getenv(AppsFlyerStarter::kKeyVariable)) savedKey = v;
        ::unsetenv(AppsFlyerStarter::kKeyVariable);
    }
    // The fakes live on the test's stack and are gone by now, so they are uninstalled first. The
    // optional tells a variable that was unset from one that was set but empty.
    void TearDown() override {
        AppEventsSdk::Install(nullptr);
        AttributionSdk::Install(nullptr);
        if (savedKey)
            ::setenv(AppsFlyerStarter::kKeyVariable, savedKey->c_str(), 1);
        else
            ::unsetenv(AppsFlyerStarter::kKeyVariable);
    }
    // Loads a scene holding the starter and runs its first frame.
    void LoadStarterScene() {
        runtime.RegisterScene(0, "Start", [](Scene& s) { s.CreateObject(AppsFlyerStarter::kCallbackObject).AddComponent<AppsFlyerStarter>(); });
        runtime.LoadSceneNow(0);
        runtime.Frame(1.0f / 60);
    }

    test::TempDataDir data;
    Runtime runtime;
    std::optional<std::string> savedKey;
};

TEST_F(Analytics, InitializeLogsBothLinesWithTheBuiltInAdapter) {
    AppAnalytics::Initialize();
    const auto& lines = Log().Lines();
    const auto init = std::find(lines.begin(), lines.end(), "Init App Analytics");
    const auto done = std::find(lines.begin(), lines.end(), "Facebook init completed");
    ASSERT_NE(init, lines.end());
    ASSERT_NE(done, lines.end());
    // Both iterators were checked against the end first; otherwise a missing line could still
    // compare as being in order.
    EXPECT_LT(init, done);
}

TEST_F(Analytics, InitializeReturnsAtOnceWhenTheServiceNeverAnswers) {
    SilentAppEvents sdk;
    AppEventsSdk::Install(&sdk);
    AppAnalytics::Initialize();
    EXPECT_EQ(sdk.inits, 1);
    EXPECT_FALSE(sdk.hideHandlerGiven);
    EXPECT_FALSE(sdk.authGiven);
    EXPECT_TRUE(Logged("Init App Analytics"));
    EXPECT_FALSE(Logged("Facebook init completed"));
}

TEST_F(Analytics, AttributionKeyComesFromTheDeployment) {
    const struct {
        const char* name;
        const char* environment;
        const char* setting;
        const char* used;  // nullptr: not started
    } cases[] = {
        {"environment", kKey, nullptr, kKey},
        {"setting", nullptr, "fromSettingsKey", "fromSettingsKey"},
        {"environment wins", kKey, "fromSettingsKey", kKey},
        {"empty environment falls back", "", "fromSettingsKey", "fromSettingsKey"},
        {"none", nullptr, nullptr, nullptr},
    };
    // The environment wins over the setting, but an empty variable counts as absent: "" with
    // "fromSettingsKey" starts the service with "fromSettingsKey".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and settings start empty in each round, or an earlier case's key and lines would
        // spoil the checks, above all the exact count of one line.
        Log().Clear();
        GameSettings().Clear();
        if (c.environment)
            ::setenv(AppsFlyerStarter::kKeyVariable, c.environment, 1);
        else
            ::unsetenv(AppsFlyerStarter::kKeyVariable);
        if (c.setting) GameSettings().SetString(AppsFlyerStarter::kKeySetting, c.setting);
        RecordingAttribution sdk;
        AttributionSdk::Install(&sdk);
        LoadStarterScene();
        if (c.used) {
            const std::string key = c.used;
            EXPECT_EQ(sdk.calls, (std::vector<std::string>{"key " + key, std::string("app ") + ApplicationIdentifier(),
                                                           "start " + key + " AppsFlyerTrackerCallbacks"}));
            EXPECT_FALSE(Logged(key)) << "the key never reaches the log";
        } else {
            EXPECT_TRUE(sdk.calls.empty());
            EXPECT_EQ(Log().Lines().size(), 1u) << "one line says the service was skipped";
        }
        // The fake ends with this round of the loop, so it must be uninstalled before that.
        AttributionSdk::Install(nullptr);
    }
}

TEST_F(Analytics, BuiltInAttributionAdapterNeverLogsTheKey) {
    ::setenv(AppsFlyerStarter::kKeyVariable, kKey, 1);
    LoadStarterScene();
    EXPECT_FALSE(Logged(kKey));
}

TEST_F(Analytics, ReloadingTheSceneRepeatsTheCallsWithTheSameKey) {
    ::setenv(AppsFlyerStarter::kKeyVariable, kKey, 1);
    RecordingAttribution sdk;
    AttributionSdk::Install(&sdk);
    LoadStarterScene();
    LoadStarterScene();
    // Three calls per load make six after two. Asserting the size first also keeps the comparison
    // of the two halves inside the list.
    ASSERT_EQ(sdk.calls.size(), 6u);
    EXPECT_TRUE(std::equal(sdk.calls.begin(), sdk.calls.begin() + 3, sdk.calls.begin() + 3));
}

}  // namespace
