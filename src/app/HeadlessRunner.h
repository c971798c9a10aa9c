#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ReplayDriver.h"
#include "app/InputScript.h"
#include "app/KeyboardFinger.h"
#include "app/Options.h"
#include "app/RunSetup.h"
#include "engine/Runtime.h"
#include "engine/SceneAccount.h"

namespace tiltyard::app {

// A headless run driven one frame at a time at 1/60 s: the runner, tests and benchmarks share it.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Prepares the run, loads the scene and, with --summary, writes the account to `summaryOut`.
    bool Start(const Options& options, std::string& error, std::FILE* summaryOut = nullptr);
    // The exit code of a Start that failed (1 a file that cannot be read, 2 an unusable one).
    int FailureCode() const { return failureCode_; }
    void Frame();
    // The frames --frames or --seconds ask for (600 when neither is given).
    long FramesToRun() const { return frames_; }
    // Ends the account of the match (with --summary) and closes the settings.
    void Finish();
    // Writes the --record file, or checks that a --replay ended as recorded; the exit code.
    int FinishReplay(const Options& options) { return tape_ ? tape_->Finish(options) : 0; }
    // Told the replay's text whenever a daily's result is kept (after Start).
    void OnDailyKept(std::function<void(const std::string&)> told) {
        if (tape_) tape_->dailyKept = std::move(told);
    }

    Runtime runtime;

private:
    std::unique_ptr<ScriptPlayer> script_;
    KeyboardFinger keyboard_;  // scripted keys steer and strike as the window's do
    // The readable account (--summary): the shown scene's narrator, if its account has one.
    void SceneLoaded();
    bool summaryAsked_ = false;
    std::FILE* summaryOut_ = stdout;
    std::unique_ptr<SceneNarrator> narrator_;
    bool narrated_ = false;
    long frames_ = 600;
    bool started_ = false;
    int failureCode_ = 2;
    std::unique_ptr<ReplayDriver> tape_;
};

// A headless run that writes no full report, no objects' list, no screenshot, no recording and
// checks no replay:
// nobody sees its presentation, so thrown riders, debris and the HUD's placement are skipped.
bool QuickPath(const Options& options);

// Runs the frame loop at a fixed 1/60 s and writes the report. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace tiltyard::app
