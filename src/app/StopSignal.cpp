#include "app/StopSignal.h"

#include <csignal>

namespace tiltyard::app {
namespace {
volatile std::sig_atomic_t caught = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnStopSignal(int signal) { caught = signal; }
}  // namespace

void CatchStopSignals() {
    for (const int signal : kStopSignals) {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a blocking call returns, so the loop sees the signal soon. SA_RESETHAND: a
        // second signal ends a run that does not end by itself.
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

int StopSignalCaught() { return caught; }

int ExitCodeAfterStop(int otherwise) { return caught ? 128 + caught : otherwise; }

void ResetStopSignals() {
    caught = 0;
    for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
}

}  // namespace tiltyard::app
