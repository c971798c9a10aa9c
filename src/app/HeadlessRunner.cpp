#include "app/HeadlessRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/BoardClient.h"
#include "app/InputScript.h"
#include "app/Report.h"
#include "app/StopSignal.h"
#include "engine/CleanText.h"
#include "engine/DataStore.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"

namespace tiltyard::app {

HeadlessSession::HeadlessSession() = default;

HeadlessSession::~HeadlessSession() { Finish(); }

bool HeadlessSession::Start(const Options& options, std::string& error, std::FILE* summaryOut) {
    runtime.screen = {options.screenWidth, options.screenHeight};
    RunSetup setup;
    // A session steps at the fixed rate and keeps the default seed, whoever starts it.
    Options headless = options;
    headless.headless = true;
    if (!PrepareRun(headless, runtime, setup, error)) {
        failureCode_ = setup.failureCode;
        return false;
    }
    started_ = true;
    script_ = std::make_unique<ScriptPlayer>(std::move(setup.inputEvents));
    runtime.afterInput = [this](Scene& scene) { script_->AfterInput(scene); };
    keyboard_.PlaceForScreen(options.screenWidth, options.screenHeight);
    // A replay holds what the keys' finger did already, so its keys do not steer a second time.
    if (!setup.replay) script_->UseKeyboard(&keyboard_, [this] { return TextFieldFocused(runtime.ActiveScene()); });
    summaryAsked_ = options.summary;
    if (summaryOut) summaryOut_ = summaryOut;
    runtime.sceneLoaded = [this](Scene&) { SceneLoaded(); };
    tape_ = std::make_unique<ReplayDriver>(headless, setup, runtime, *script_);
    tape_->Start();

    runtime.LoadSceneNow(setup.sceneIndex);
    if (narrator_) narrator_->AfterFrame();
    frames_ = tape_->Frames(FramesAsked(options, frames_));
    return true;
}

void HeadlessSession::SceneLoaded() {
    if (!summaryAsked_) return;
    const SceneAccount& account = runtime.ActiveAccount();
    narrator_.reset();
    if (account.narrator) {
        // narrated_ outlives the narrator: one narrated scene is enough to silence the "nothing to
        // tell" line in Finish, even if the last scene has none.
        narrator_ = account.narrator(summaryOut_);
        narrated_ = narrator_ != nullptr;
    }
}

void HeadlessSession::Frame() {
    // The tape is offered 1/60 s and returns the length the frame really uses.
    runtime.Frame(tape_->BeforeFrame(kHeadlessFrameDelta));
    keyboard_.AfterFrame();
    if (narrator_) narrator_->AfterFrame();
}

void HeadlessSession::Finish() {
    // The destructor calls this again after an explicit Finish; the flag makes the second call
    // harmless.
    if (!started_) return;
    started_ = false;
    if (narrator_) {
        narrator_->Finish();
    } else if (summaryAsked_ && !narrated_) {
        std::fprintf(summaryOut_, "[%s] No arena match in this scene: nothing to tell\n", ClockText(Time().time).c_str());
        std::fflush(summaryOut_);
    }
    narrator_.reset();
    GameSettings().Close();
}

bool QuickPath(const Options& options) {
    // The full report, the objects' list, a recording and a replay's check of its recorded end
    // read what merely shows, and so does a daily board's entry (its replay is checked by all of it).
    return options.board.empty() && options.reportFile.empty() && !options.reportObjects && options.screenshot.empty() && options.recordFile.empty() &&
           options.replayFile.empty();
}

int RunHeadless(const Options& options) {
    const StopSignalScope stops;
    Log().Clear();
    Log().quiet = options.reportFile == "-";
    HeadlessSession session;
    session.runtime.presentationWatched = !QuickPath(options);
    std::string error;
    // The report owns standard output when it is written there; the account then goes to stderr.
    if (!session.Start(options, error, options.reportFile == "-" ? stderr : stdout)) {
        std::fprintf(stderr, "tiltyard: %s\n", CleanForDisplay(error, 1000).c_str());
        return session.FailureCode();
    }
    std::unique_ptr<BoardClient> board = StartBoardClient(options.board);
    if (board) session.OnDailyKept([&board](const std::string& replay) { board->DailyKept(replay); });
    for (long f = 0; f < session.FramesToRun() && !StopSignalCaught(); ++f) session.Frame();
    if (const int signal = StopSignalCaught()) LogLine("Stopped by signal " + std::to_string(signal) + " at frame " + std::to_string(Time().frameCount));

    int code = session.FinishReplay(options);
    if (board) board->Settle();
    if (const int written = WriteReport(session.runtime, options)) code = written;
    session.Finish();
    // A run whose records, settings, report or summary did not reach their files did not end normally.
    for (const std::string& failed : {GameRecords().LastError(), GameSettings().LastError()})
        if (!failed.empty()) {
            std::fprintf(stderr, "tiltyard: not stored: %s\n", CleanForDisplay(failed, 1000).c_str());
            if (code == 0) code = 1;
        }
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tiltyard: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
        if (code == 0) code = 1;
    }
    return ExitCodeAfterStop(code);
}

}  // namespace tiltyard::app
