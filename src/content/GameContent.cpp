#include "content/GameContent.h"

#include <cstdio>
#include <span>
#include <string>

#include "content/ArenaScene.h"
#include "hud/CleanList.h"
#include "hud/DailyChallenge.h"
#include "hud/PlayerRecords.h"
#include "hud/SceneAnnouncer.h"
#include "services/AppAnalytics.h"
#include "content/ExecutionOrder.h"
#include "content/Modes.h"
#include "content/PauseMenu.h"
#include "content/PlaygroundScene.h"
#include "content/SceneAccounts.h"
#include "content/SeaShotScene.h"
#include "content/StartScene.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioCues.h"
#include "engine/Texts.h"

#include <nlohmann/json.hpp>

namespace tiltyard {
std::span<const PackedResource> GamePackedResources();
}

namespace tiltyard::content {
namespace {
// The cue names of the packed sound sheet, so every run (headless too) reports a cue asked for
// that has no sound. An unreadable index leaves the check off; the device reports it.
void KnowSoundCues() {
    const auto index = Resources::Text("sounds_index");
    if (!index) return;
    const nlohmann::json sheet = nlohmann::json::parse(*index, nullptr, false);
    if (!sheet.is_object() || !sheet.contains("cues") || !sheet["cues"].is_array()) return;
    std::vector<std::string> names;
    for (const auto& cue : sheet["cues"])
        if (cue.is_object() && cue.contains("name") && cue["name"].is_string()) names.push_back(cue["name"].get<std::string>());
    Audio().KnowCues(std::move(names));
}
}  // namespace

// A scene that tells a screen reader its opening line (a text id) and, in a match, what happens.
SceneBuilder Announced(SceneBuilder builder, std::string opening) {
    return [builder = std::move(builder), opening = std::move(opening)](Scene& scene) {
        builder(scene);
        // On the camera every scene has, so the scene's list of objects stays as it was.
        SceneObject* host = scene.FindWithTag("MainCamera");
        if (!host) host = &scene.CreateObject("Announcer");
        host->AddComponent<SceneAnnouncer>().openingText = opening;
    };
}
void InstallGame(Runtime& runtime) {
    Resources::Install(GamePackedResources());
    KnowSoundCues();
    InstallExecutionOrder();
    runtime.RegisterScene(kStartScene, kStartSceneName, Announced(WithPausePanel(BuildStartScene), "a11y.scene.start"));
    // A finger pauses the match and the sea game with a button; the sea game is a pause away.
    const PauseChoices arena{true, kSeaShotSceneName, "pause.seaShot"}, sea{true, kArenaSceneName, "pause.arena"};
    // Every mode's scene, from the one list of modes.
    for (const ModeEntry& mode : Modes())
        runtime.RegisterScene(mode.sceneIndex, mode.name,
                              Announced(WithPausePanel(mode.build, arena), mode.sceneIndex == kTutorialScene ? "a11y.scene.tutorial" : "a11y.scene.arena"),
                              mode.account());
    runtime.RegisterScene(kSeaShotScene, kSeaShotSceneName, Announced(WithPausePanel(BuildSeaShotScene, sea), "a11y.scene.sea"), SeaShotAccount());
    runtime.RegisterScene(kPlaygroundScene, kPlaygroundSceneName, WithPausePanel(BuildPlaygroundScene), PlaygroundAccount());
}

void StartServices() { AppAnalytics::Initialize(); }

DataStore::Check RecordsCheck() { return RecordsMisfit; }

bool UseDate(const std::string& date) {
    SetDailyInPlay(false);
    SetDailyWaiting(false);
    tiltyard::TakeDailyKept();
    SetToday(std::nullopt);
    if (date.empty()) return true;
    const auto day = ParseDate(date);
    if (day) SetToday(day);
    return day.has_value();
}

std::string TodayText() { return DateText(Today()); }
bool IsDate(const std::string& text) { return ParseDate(text).has_value(); }

bool TakeDailyKept() { return tiltyard::TakeDailyKept(); }
std::string DailyReplayPath() { return AppPaths::DataDir() + "/daily-best.json"; }

void WaitForDaily() {
    SetDailyInPlay(false);
    SetDailyWaiting(true);
}

std::uint64_t StartDaily() {
    SetDailyWaiting(false);
    SetDailyInPlay(true);
    return DailySeed(Today());
}

int CleanNames(const std::string& file) {
    std::string why;
    ReadFailure failure = ReadFailure::None;
    const auto text = ReadBoundedText(file, kNameListMaxBytes, &why, &failure);
    if (!text) {
        std::fprintf(stderr, "tiltyard: cannot read the name list '%s': %s\n", CleanForDisplay(file).c_str(), why.c_str());
        return failure == ReadFailure::CannotRead ? 1 : 2;
    }
    const auto kept = CleanList::KeptLines(*text);
    std::string error;
    if (!CleanList::WriteKeptLines(kept, error)) {
        std::fprintf(stderr, "tiltyard: %s\n", CleanForDisplay(error, 1000).c_str());
        return 1;
    }
    // Named as the log names files in the data folder: relative to it, no home path.
    std::printf("kept %zu names in %s\n", kept.size(), CleanForDisplay(DisplayPath(CleanList::OutputPath()), 300).c_str());
    return 0;
}

}  // namespace tiltyard::content
