#pragma once

namespace tiltyard::app {

// SIGTERM, SIGINT and SIGHUP end a played run as closing the window does: the loop sees the
// signal between frames, the run's --record and --report are written, and the exit code says
// which signal it was (128 + its number, as a shell reports a process the signal ended).
// A second signal of the same kind while the run is ending ends it at once.
void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignalCaught();
// 128 + the caught signal, or `otherwise` when none came.
int ExitCodeAfterStop(int otherwise);
// Forgets a caught signal and puts the default handlers back (tests run several runs in one process).
void ResetStopSignals();

// Catches the stop signals for as long as it lives: from before a run is set up (a signal
// during the start still ends it with its report) to its end.
struct StopSignalScope {
    StopSignalScope() { CatchStopSignals(); }
    ~StopSignalScope() { ResetStopSignals(); }
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;
};

}  // namespace tiltyard::app
