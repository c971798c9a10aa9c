#include "app/RunSetup.h"

#include <filesystem>

#include <charconv>
#include <chrono>
#include <cmath>
#include <random>

#include "content/ArenaTuningFile.h"
#include "content/GameContent.h"
#include "content/Modes.h"
#include "core/Random.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/DataStore.h"
#include "engine/Settings.h"
#include "engine/Texts.h"

namespace tiltyard::app {
namespace {

// A launch of its own: the system's entropy, mixed with the clock in case it is weak.
std::uint64_t FreshSeed() {
    std::random_device device;
    std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    seed ^= static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Below 2^53, so the report's number reads back exactly in any JSON reader (the page's too).
    return seed & ((std::uint64_t{1} << 53) - 1);
}
}  // namespace

std::uint64_t SeedInUse() { return Random::LastSeed(); }

bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error) {
    if (!options.dataDir.empty()) {
        if (!EnsureDirectory(options.dataDir)) {
            // Something else by that name is refused; a folder the system would not make is its failure.
            std::error_code ec;
            const bool taken = std::filesystem::exists(options.dataDir, ec);
            setup.failureCode = taken ? 2 : 1;
            error = "cannot use the data folder '" + CleanForDisplay(options.dataDir, 200) + "'" + (taken ? ": it is not a folder" : "");
            return false;
        }
        AppPaths::UseDataDir(options.dataDir);
    }
    content::InstallGame(runtime);
    content::ClearArenaTuning();
    setup.failureCode = 2;
    bool unreadable = false;
    if (!options.tuningFile.empty() && !content::UseArenaTuningFile(options.tuningFile, error, &unreadable)) {
        if (unreadable) setup.failureCode = 1;
        return false;
    }
    setup.sceneIndex = content::kStartScene;
    if (!options.replayFile.empty() && !LoadReplay(options.replayFile, runtime, setup, error)) return false;
    if (!options.mode.empty()) {
        const content::ModeEntry* mode = content::FindMode(options.mode);
        if (!mode) {
            error = "unknown mode '" + CleanForDisplay(options.mode, 60) + "'";
            return false;
        }
        setup.sceneIndex = mode->sceneIndex;
    }
    if (!options.scene.empty()) {
        int index = -1;
        auto [ptr, ec] = std::from_chars(options.scene.data(), options.scene.data() + options.scene.size(), index);
        const bool numeric = ec == std::errc() && ptr == options.scene.data() + options.scene.size();
        if (!numeric) index = runtime.FindScene(options.scene);
        if (index < 0 || !runtime.HasScene(index)) {
            error = "unknown scene '" + CleanForDisplay(options.scene, 60) + "'";
            return false;
        }
        setup.sceneIndex = index;
    }
    // The daily challenge is the arena with the day's seed; a bad --date is refused like any
    // bad option, before anything is played.
    std::uint64_t dailySeed = 0;
    if (!content::UseDate(options.date)) {
        error = "--date needs a day as YYYY-MM-DD, not '" + options.date + "'";
        return false;
    }
    // A replay's daily challenge is the day it was played on.
    if (setup.replay && !setup.replay->today.empty()) content::UseDate(setup.replay->today);
    if (options.daily) {
        dailySeed = content::StartDaily();
        setup.sceneIndex = content::kArenaScene;
    }
    if (!options.inputFile.empty()) {
        std::string why;
        ReadFailure failure = ReadFailure::None;
        auto text = ReadBoundedText(options.inputFile, kInputScriptMaxBytes, &why, &failure);
        if (!text) {
            error = "cannot read the input script '" + DisplayPath(options.inputFile) + "': " + why;
            setup.failureCode = failure == ReadFailure::CannotRead ? 1 : 2;
            return false;
        }
        if (!ParseInputScript(*text, setup.inputEvents, error)) {
            error = DisplayPath(options.inputFile) + ": " + error;
            return false;
        }
    }
    // Headless runs keep their default seed so scripts and tests replay; a window or a page
    // plays a match of its own unless a seed is asked for; a replay plays its recorded one.
    const std::uint64_t seed = setup.replay                          ? setup.replay->seed
                               : options.daily                         ? dailySeed
                               : options.seedGiven || options.headless ? options.seed
                                                                       : FreshSeed();
    Random::Seed(seed);
    LogLine("Seed " + std::to_string(seed) + " (replay with --seed " + std::to_string(seed) + ")");
    GameSettings().OpenDefault();
    ChooseLanguage(GameSettings().GetString(kLanguageSetting), SystemLocale());
    SetReducedMotionDefault(options.reducedMotion);
    WelcomeDailyNewcomer(options, setup);
    // A replay plays with records of its own; the player's stay as they are.
    if (setup.replay)
        GameRecords().Open(nullptr);
    else
        GameRecords().OpenDefault("records.json", content::RecordsCheck());
    content::StartServices();
    if (setup.replay) StartReplay(*setup.replay, runtime);
    return true;
}

void WelcomeDailyNewcomer(const Options& options, RunSetup& setup) {
    if (!options.dailyLink || setup.replay) return;
    if (!GameSettings().GetString("PlayerName").empty()) {
        setup.sceneIndex = content::kArenaScene;
        content::StartDaily();
        return;
    }
    content::WaitForDaily();
    setup.sceneIndex = content::kStartScene;
}

long FramesAsked(const Options& options, long otherwise) {
    if (options.seconds) return static_cast<long>(std::ceil(*options.seconds / kHeadlessFrameDelta - 1e-6));
    if (options.frames) return *options.frames;
    return otherwise;
}

}  // namespace tiltyard::app
