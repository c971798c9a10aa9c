#include "app/HeadlessRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/InputScript.h"
#include "app/Report.h"
#include "content/GameContent.h"
#include "core/Random.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"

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
        std::vector<ScriptEvent> events;
        if (!ParseInputScript(*text, events, error)) return false;
        setup.inputText = std::move(*text);
    }
    Random::Seed(options.seed);
    GameSettings().OpenDefault();
    return true;
}

int RunHeadless(const Options& options) {
    Log().Clear();
    Log().quiet = options.reportFile == "-";
    Runtime runtime;
    runtime.screen = {options.screenWidth, options.screenHeight};
    RunSetup setup;
    std::string error;
    if (!PrepareRun(options, runtime, setup, error)) {
        std::fprintf(stderr, "tiltyard: %s\n", error.c_str());
        return 2;
    }
    std::vector<ScriptEvent> events;
    if (!setup.inputText.empty()) ParseInputScript(setup.inputText, events, error);
    ScriptPlayer script(std::move(events));
    runtime.afterInput = [&script](Scene& scene) { script.AfterInput(scene); };

    runtime.LoadSceneNow(setup.sceneIndex);
    long frames = 600;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<long>(std::ceil(*options.seconds / kHeadlessFrameDelta - 1e-6));
    for (long f = 0; f < frames; ++f) {
        script.BeforeFrame(Time().time + kHeadlessFrameDelta);
        runtime.Frame(kHeadlessFrameDelta);
    }

    if (!options.reportFile.empty()) {
        const std::string text =
            BuildReport(runtime, options).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (options.reportFile == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (!WriteTextFileAtomic(options.reportFile, text, &error)) {
            std::fprintf(stderr, "tiltyard: %s\n", error.c_str());
            return 1;
        }
    }
    GameSettings().Close();
    return 0;
}

}  // namespace tiltyard::app
