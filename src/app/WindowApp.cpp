/*
 * Plays the game in a window: it opens the window and the renderer, prepares the run, then loops
 * until a frame count, a close or a stop signal ends it. A pass of the loop polls events, settles
 * the frame's length (measured, fixed or from a replay), steps the game, feeds the sound and
 * presents the picture. Events go through one handler, which offers them to the window's own
 * controls before the game. The window's size and closing flag sit in one struct that the handler
 * writes and the loop reads. A build without a window gets stubs that refuse.
 */
#include "app/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/HeadlessRunner.h"
#include "app/InputScript.h"
#include "app/KeyboardFinger.h"
#include "app/BoardClient.h"
#include "app/ReplayDriver.h"
#include "app/Report.h"
#include "app/StopSignal.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/CleanText.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"

#if TILTYARD_HAS_WINDOW
#include "app/SceneDrawing.h"
#include "app/WindowControls.h"
#include "app/audio/OpenAlDevice.h"
#include "engine/audio/AudioCues.h"
#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widget.h"
#include "render/Renderer.h"
#include "render/Window.h"
#endif

namespace tiltyard::app {

#if TILTYARD_HAS_WINDOW
namespace {
// Long stalls (a dragged window, a debugger) must not make game time jump.
constexpr float kMaxFrameDelta = 0.1f;

// Turns window events into the game's input. Mouse buttons go through the keyboard's finger
// object, so it knows of both, and the size is kept here because that finger is placed anew after
// a resize.
struct WindowInput {
    KeyboardFinger keyboard;
    bool closing = false;
    int width = 0, height = 0;

    void PlaceKeyboardFinger() {
        keyboard.PlaceForScreen(width, height);
    }

    void Forward(const render::WindowEvent& e, const Scene* scene) {
        switch (e.kind) {
            case render::WindowEventKind::PointerDown:
                if (e.button == 0) keyboard.OnMouseButton(true, e.position.x, e.position.y);
                break;
            case render::WindowEventKind::PointerMove:
                // Mouse moves are dropped while the keyboard's finger is down, so the two do not
                // send positions at once.
                if (!keyboard.FingerDown()) Input().QueuePointer(1, e.position.x, e.position.y);
                break;
            case render::WindowEventKind::PointerUp:
                if (e.button == 0) keyboard.OnMouseButton(false, e.position.x, e.position.y);
                break;
            case render::WindowEventKind::KeyDown:
                // A held key counts as one press; the system's repeats stop here.
                if (e.repeat) break;
                Input().QueueKey(KeyFromName(e.key), true);
                keyboard.OnKey(KeyFromName(e.key), true, TextFieldFocused(scene));
                break;
            case render::WindowEventKind::KeyUp: Input().QueueKey(KeyFromName(e.key), false); break;
            case render::WindowEventKind::Text: Input().QueueText(e.text); break;
            case render::WindowEventKind::Resize:
                width = e.width;
                height = e.height;
                PlaceKeyboardFinger();
                break;
            case render::WindowEventKind::Close: closing = true; break;
            case render::WindowEventKind::Focus:
            case render::WindowEventKind::Minimise: break;
        }
    }
};
}  // namespace

// Tries with a hidden window, so nothing flashes up on the screen. Open returns an error on
// failure and an empty optional on success.
bool CanOpenWindow() {
    render::Window window;
    render::WindowOptions o;
    o.visible = false;
    return !window.Open(o).has_value();
}

int RunWindowed(const Options& options) {
    const bool recording = !options.screenshot.empty();
    render::Window window;
    render::WindowOptions wo;
    if (options.screenGiven) {
        wo.width = options.screenWidth;
        wo.height = options.screenHeight;
    }
    // Runs after the option's size is set, so a size it writes wins.
    if (!options.replayFile.empty()) ReplayScreen(options.replayFile, wo.width, wo.height);
    if (auto error = window.Open(wo)) {
        std::fprintf(stderr, "tiltyard: cannot open a window (%s); try xvfb-run, or --headless\n", error->c_str());
        return 1;
    }
    render::Renderer renderer;
    if (auto error = renderer.Init()) {
        std::fprintf(stderr, "tiltyard: cannot start drawing: %s\n", error->c_str());
        return 1;
    }

    const StopSignalScope stops;
    Log().Clear();
    Log().quiet = options.reportFile == "-";
    Runtime runtime;
    RunSetup setup;
    std::string error;
    if (!PrepareRun(options, runtime, setup, error)) {
        std::fprintf(stderr, "tiltyard: %s\n", CleanForDisplay(error, 1000).c_str());
        return setup.failureCode;
    }
    // Moves the events out of setup; its scene index is still read further down.
    ScriptPlayer script(std::move(setup.inputEvents));
    ReplayDriver tape(options, setup, runtime, script);
    // The daily board's network runs on the client's own thread; the frame loop only hands it a replay.
    const std::unique_ptr<BoardClient> board = StartBoardClient(options.board);
    if (board) tape.dailyKept = [&board](const std::string& replay) { board->DailyKept(replay); };

    WindowInput input;
    input.width = window.Width();
    input.height = window.Height();
    input.PlaceKeyboardFinger();
    // References, not copies, so a resize or a close handled during PollEvents shows in the loop
    // at once.
    const int& width = input.width;
    const int& height = input.height;
    const bool& closing = input.closing;
    // A replay is played by the tape alone: only the window's own controls, closing and resizing
    // reach the run, and leaving the window does not pause it.
    AwayWatch away(!recording && !options.frames && !options.seconds && tape.TakesLiveInput());
    // The window's controls come first, and an event they consume goes no further. Close and
    // Resize pass even during a replay; without them its window could not be closed by the handler
    // and would keep its old size.
    window.SetEventHandler([&](const render::WindowEvent& e) {
        if (HandleWindowControl(e, window, runtime)) return;
        if (tape.TakesLiveInput() || e.kind == render::WindowEventKind::Close || e.kind == render::WindowEventKind::Resize)
            input.Forward(e, runtime.ActiveScene());
    });
    runtime.screen = {width, height};
    runtime.afterInput = [&script](Scene& scene) { script.AfterInput(scene); };
    // A replay holds what the keys' finger did already, so its keys do not steer a second time.
    if (tape.TakesLiveInput()) script.UseKeyboard(&input.keyboard, [&runtime] { return TextFieldFocused(runtime.ActiveScene()); });

    render::DrawList list;
    // Set by the loop before runtime.Frame, so the draw callback knows the last frame and takes
    // the screenshot straight after drawing it, before Present.
    bool lastFrame = false;
    runtime.draw = [&](Scene& scene) {
        // The framebuffer's size and the window's are passed separately, since they can differ on
        // high-density screens.
        DrawScene(scene, renderer,
                  {window.FramebufferWidth(), window.FramebufferHeight(), static_cast<float>(width), static_cast<float>(height)},
                  FrameDelta(), list);
        if (lastFrame && recording) {
            if (auto failed = window.Screenshot(options.screenshot))
                std::fprintf(stderr, "tiltyard: cannot write the screenshot: %s\n", CleanForDisplay(*failed, 1000).c_str());
        }
    };

    tape.Start();
    runtime.LoadSceneNow(setup.sceneIndex);
    // Opened once the scene is built, so what it records runs with the frames.
    OpenAlDevice sound;
    // The result can be ignored: when the device did not open, Update returns at once and the game
    // runs on silently.
    sound.Open();
    sound.Update(Audio());
    // A negative count means no limit, which a screenshot run cannot use: it would have no last
    // frame to write, so it takes one frame.
    long frames = tape.Frames(FramesAsked(options, -1));
    if (recording && frames < 0) frames = 1;

    auto previous = std::chrono::steady_clock::now();
    const auto playbackStart = previous;
    PlaybackClock pace(options.replaySpeed);
    bool saidBehind = false;
    for (long f = 0; !closing && !window.CloseRequested() && !StopSignalCaught() && (frames < 0 || f < frames); ++f) {
        window.PollEvents();
        runtime.screen = {width, height};
        // Recorded and timed runs step by a fixed length, so the machine's speed does not change
        // their frames. Live play uses the measured time up to the cap: a stall of 2 s moves the
        // game by 0.1 s.
        float dt = kHeadlessFrameDelta;
        const auto now = std::chrono::steady_clock::now();
        if (!recording && !options.frames && !options.seconds)
            dt = std::min(kMaxFrameDelta, std::chrono::duration<float>(now - previous).count());
        previous = now;
        if (dt <= 0) dt = kHeadlessFrameDelta;
        // A replay keeps its own pace: the recorded frame lengths, at --replay-speed.
        const bool paced = tape.Replaying() && !recording;
        // A paced replay waits in sleep_until below and a recording need not wait, so both pass 0;
        // otherwise the game's target rate holds, or 60 when none is set.
        window.SetFrameCap(recording || paced ? 0 : (Time().targetFrameRate > 0 ? Time().targetFrameRate : 60));
        lastFrame = frames >= 0 && f == frames - 1;
        if (tape.TakesLiveInput()) BeforeWindowFrame(window, away, input.keyboard, runtime);
        // The tape may replace the frame's length, so this must come before the frame's end is
        // worked out. That end is a point in time, so the time spent drawing comes off the wait.
        dt = tape.BeforeFrame(dt);
        const auto frameEnd = pace.FrameEnd(now, dt);
        runtime.Frame(dt);
        sound.Update(Audio());
        input.keyboard.AfterFrame();
        window.Present();
        if (paced) std::this_thread::sleep_until(frameEnd);
        // Said once, as soon as it shows: the machine cannot draw the frames as fast as asked.
        if (paced && !saidBehind && pace.FallsBehind() > 0) {
            saidBehind = true;
            // The speed reached is recorded seconds over real ones: 30 recorded in 20 real gives
            // 1.50.
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - playbackStart).count();
            char line[200];
            std::snprintf(line, sizeof line, "the replay cannot keep --replay-speed %g here: it plays as fast as it can (%.2f times so far)",
                          pace.Speed(), wall > 0 ? pace.Recorded() / wall : 0.0);
            LogLine(line);
        }
    }
    if (saidBehind) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - playbackStart).count();
        std::fprintf(stderr, "tiltyard: the replay played %.1f recorded seconds in %.1f s (%.2f times, asked %g)\n", pace.Recorded(), wall,
                     wall > 0 ? pace.Recorded() / wall : 0.0, pace.Speed());
    }
    if (const int signal = StopSignalCaught()) LogLine("Stopped by signal " + std::to_string(signal));
    // A nonzero code from the report replaces the tape's, and the result still passes through
    // ExitCodeAfterStop.
    int code = tape.Finish(options);
    if (const int written = WriteReport(runtime, options)) code = written;
    GameSettings().Close();
    // The renderer shuts down first, while the window it draws in is still open.
    renderer.Shutdown();
    window.Close();
    return ExitCodeAfterStop(code);
}
#else
bool CanOpenWindow() { return false; }
int RunWindowed(const Options&) {
    std::fprintf(stderr, "tiltyard: this build has no window; run with --headless\n");
    return 1;
}
#endif

}  // namespace tiltyard::app
