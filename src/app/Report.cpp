/*
 * Gathers the state of a run into one JSON document and writes it to a file or to standard output.
 * WriteReport calls BuildReport, which reads the runtime, the clock, the log, the settings, the
 * records and the sound and haptics logs, then lets the active scene's account add fields of its
 * own. Nothing is built when no report was asked for.
 */
#include "app/Report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/RunSetup.h"
#include "content/ReportFields.h"
#include "engine/CleanText.h"
#include "engine/DataStore.h"
#include "engine/Files.h"
#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"

namespace tiltyard::app {

nlohmann::json BuildReport(Runtime& runtime, const Options& options) {
    nlohmann::json report;
    Scene* scene = runtime.ActiveScene();
    // With no active scene the entry is still there, with index -1 and an empty name, so a reader
    // needs no special case for the key.
    report["scene"] = {{"index", scene ? scene->BuildIndex() : -1}, {"name", scene ? scene->Name() : ""}};
    report["frame"] = Time().frameCount;
    report["time"] = Time().time;
    report["paused"] = runtime.Paused();
    report["seed"] = SeedInUse();
    report["log"] = Log().Lines();
    const Settings& settings = GameSettings();
    report["settings"] = {{"PlayerName", settings.GetString("PlayerName")}, {"tutorial", settings.GetInt("tutorial")}};
    nlohmann::json sounds = nlohmann::json::array();
    for (const CueRecord& cue : Audio().Records()) {
        nlohmann::json entry = {{"time", cue.time}, {"cue", cue.name}};
        if (cue.positioned) entry["position"] = content::Array(cue.position);
        sounds.push_back(std::move(entry));
    }
    report["sounds"] = std::move(sounds);
    nlohmann::json vibrations = nlohmann::json::array();
    for (const VibrationRecord& v : Haptics().Records())
        vibrations.push_back({{"time", v.time}, {"cue", v.name}, {"pattern", v.pattern}});
    report["vibrations"] = std::move(vibrations);
    report["records"] = GameRecords().Document();
    // Only when the file did not take them: the records above are then this run's alone.
    if (!GameRecords().LastError().empty()) report["recordsNotStored"] = CleanForDisplay(GameRecords().LastError(), 300);
    const SceneAccount& account = runtime.ActiveAccount();
    // Runs after the common fields are set, so the account can extend or replace them.
    if (scene && account.report) account.report(report, *scene);
    if (scene && options.reportObjects) {
        nlohmann::json objects = nlohmann::json::array();
        for (auto& o : scene->Objects()) {
            if (o->IsTemplate() || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            const Vec3 p = o->transform().Position();
            objects.push_back({{"name", o->name}, {"tag", o->tag}, {"position", content::Array(p)}});
        }
        report["objects"] = std::move(objects);
    }
    return report;
}

int WriteReport(Runtime& runtime, const Options& options) {
    if (options.reportFile.empty()) return 0;
    // A string with broken UTF-8 would make dump throw; the replace handler puts a substitute
    // character there instead.
    const std::string text =
        BuildReport(runtime, options).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (options.reportFile == "-") {
        // Cleared first, so a short write that sets no errno is reported as EIO and not with the
        // reason of some earlier call. The flush belongs to the test because a full disk may show
        // up only when the buffer is emptied.
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "tiltyard: cannot write the report to standard output: %s\n", std::strerror(errno ? errno : EIO));
            return 1;
        }
        return 0;
    }
    std::string error;
    if (!WriteTextFileAtomic(options.reportFile, text, &error)) {
        std::fprintf(stderr, "tiltyard: %s\n", CleanForDisplay(error, 1000).c_str());
        return 1;
    }
    return 0;
}

}  // namespace tiltyard::app
