#include "app/HeadlessRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/InputScript.h"
#include "app/Report.h"
#include "app/Summary.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "content/GameContent.h"
#include "core/Random.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "services/AppAnalytics.h"

namespace tiltyard::app {

bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error) {
    if (!options.dataDir.empty()) {
        if (!EnsureDirectory(options.dataDir)) {
            error = "cannot use the data folder '" + options.dataDir + "'";
            return false;
        }
        AppPaths::UseDataDir(options.dataDir);
    }
    content::InstallGame(runtime);
    setup.sceneIndex = content::kStartScene;
    if (!options.scene.empty()) {
        int index = -1;
        auto [ptr, ec] = std::from_chars(options.scene.data(), options.scene.data() + options.scene.size(), index);
        const bool numeric = ec == std::errc() && ptr == options.scene.data() + options.scene.size();
        if (!numeric) index = runtime.FindScene(options.scene);
        if (index < 0 || !runtime.HasScene(index)) {
            error = "unknown scene '" + options.scene + "'";
            return false;
        }
        setup.sceneIndex = index;
    }
    if (!options.inputFile.empty()) {
        auto text = ReadTextFile(options.inputFile);
        if (!text) {
            error = "cannot read the input script '" + options.inputFile + "'";
            return false;
        }
        if (!ParseInputScript(*text, setup.inputEvents, error)) return false;
    }
    Random::Seed(options.seed);
    GameSettings().OpenDefault();
    AppAnalytics::Initialize();
    return true;
}

long FramesAsked(const Options& options, long otherwise) {
    if (options.seconds) return static_cast<long>(std::ceil(*options.seconds / kHeadlessFrameDelta - 1e-6));
    if (options.frames) return *options.frames;
    return otherwise;
}

bool MakePlayerABot() {
    EnemysList* roster = EnemysList::Instance();
    if (!roster || roster->enemyMainList.empty()) return false;
    EnemyMain* rider = roster->enemyMainList.front().Get();
    if (!rider || !rider->isThisPlayer) return false;
    rider->isThisPlayer = false;
    rider->variableJoystick = nullptr;
    if (SceneObject* mount = rider->chicken.Get()) mount->tag = "Enemy";
    if (TextLabel* label = rider->nameText.Get())
        label->text = EnemysList::RollName();
    return true;
}

HeadlessSession::HeadlessSession() = default;

HeadlessSession::~HeadlessSession() { Finish(); }

bool HeadlessSession::Start(const Options& options, std::string& error, std::FILE* summaryOut) {
    runtime.screen = {options.screenWidth, options.screenHeight};
    RunSetup setup;
    if (!PrepareRun(options, runtime, setup, error)) return false;
    started_ = true;
    script_ = std::make_unique<ScriptPlayer>(std::move(setup.inputEvents));
    runtime.afterInput = [this](Scene& scene) { script_->AfterInput(scene); };
    if (options.botsOnly) {
        runtime.sceneLoaded = [](Scene&) {
            if (!MakePlayerABot()) LogLine("--bots-only: this scene has no player's rider to hand to a bot");
        };
    }
    if (options.summary) summary_ = std::make_unique<MatchSummary>(summaryOut ? summaryOut : stdout);

    runtime.LoadSceneNow(setup.sceneIndex);
    if (summary_) summary_->AfterFrame();
    frames_ = FramesAsked(options, frames_);
    return true;
}

void HeadlessSession::Frame() {
    script_->BeforeFrame(Time().time + kHeadlessFrameDelta);
    runtime.Frame(kHeadlessFrameDelta);
    if (summary_) summary_->AfterFrame();
}

void HeadlessSession::Finish() {
    if (!started_) return;
    started_ = false;
    if (summary_) summary_->Finish();
    summary_.reset();
    GameSettings().Close();
}

int RunHeadless(const Options& options) {
    Log().Clear();
    Log().quiet = options.reportFile == "-";
    HeadlessSession session;
    std::string error;
    // The report owns standard output when it is written there; the account then goes to stderr.
    if (!session.Start(options, error, options.reportFile == "-" ? stderr : stdout)) {
        std::fprintf(stderr, "tiltyard: %s\n", error.c_str());
        return 2;
    }
    for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();

    int code = 0;
    if (!options.reportFile.empty()) {
        const std::string text =
            BuildReport(session.runtime, options).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (options.reportFile == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (!WriteTextFileAtomic(options.reportFile, text, &error)) {
            std::fprintf(stderr, "tiltyard: %s\n", error.c_str());
            code = 1;
        }
    }
    session.Finish();
    return code;
}

}  // namespace tiltyard::app
