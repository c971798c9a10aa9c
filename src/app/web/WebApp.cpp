#include "app/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/ReplayDriver.h"
#include "app/Report.h"
#include "app/SceneDrawing.h"
#include "app/audio/OpenAlDevice.h"
#include "app/web/BrowserStorage.h"
#include "app/web/NameField.h"
#include "app/web/WebCanvas.h"
#include "app/web/WebInput.h"
#include "engine/Haptics.h"
#include "content/GameContent.h"
#include "engine/DataStore.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/Texts.h"
#include "engine/Announcements.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "render/Renderer.h"
#include "render/ResolutionScale.h"

namespace tiltyard::web {
namespace {
// A hidden tab gets no frames; when it comes back, game time must not jump by the pause.
constexpr float kMaxFrameDelta = 0.1f;

struct Game {
    app::Options options;
    WebCanvas canvas;
    WebInput input{canvas};
    NameField nameField;
    render::Renderer renderer;
    render::DrawList list;
    // How finely the world is drawn, by the "Graphics" setting and the frames' lengths.
    render::ResolutionScale resolution;
    app::OpenAlDevice sound;
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
    double previousMs = 0;
    bool drewFirstFrame = false;
    std::string reportText;
    // Every run in the page is recorded, so the last match can be downloaded from the win
    // pop-up; `?replay=` plays one instead.
    std::unique_ptr<app::ScriptPlayer> script;
    std::unique_ptr<app::ReplayDriver> tape;
    std::string replayText;
    bool offeringReplay = false;
    bool offeringDailyBoard = false;
    // What the last frames cost in the page's own time: the whole frame (play and drawing) and
    // the drawing alone, so the game's share can be told from the rasteriser's.
    static constexpr int kCostFrames = 120;
    double frameMs[kCostFrames] = {};
    double drawMs[kCostFrames] = {};
    double gameSeconds[kCostFrames] = {};
    int costCount = 0;
    double drawStartedMs = 0, drawSpentMs = 0;
    std::string costText;
};
Game* game = nullptr;

EM_JS(void, AnnounceFirstFrame, (), {
    if (typeof Module.onFirstFrame === "function") Module.onFirstFrame();
});

// The browser's language ("de-DE"), which chooses the texts unless the Language setting does.
EM_JS(void, BrowserLanguage, (char* out, int size), {
    const language = (typeof navigator !== "undefined" && navigator.language) || "";
    stringToUTF8(String(language), out, size);
});

// A line for the page's polite live region (what a screen reader says of the picture).
EM_JS(void, SayToPage, (const char* line), {
    if (typeof Module.onAnnounce === "function") Module.onAnnounce(UTF8ToString(line));
});

// The language the game speaks, and the canvas's name in it, for the page's markup.
EM_JS(void, TellPageLanguage, (const char* code, const char* canvasName), {
    if (typeof Module.onLanguage === "function") Module.onLanguage(UTF8ToString(code), UTF8ToString(canvasName));
});

// The page shows why the game cannot start (instead of its loading bar).
EM_JS(void, AnnounceProblem, (const char* text), {
    if (typeof Module.onProblem === "function") Module.onProblem(UTF8ToString(text));
});

// The music loops come after the first frame, so they never hold up the start: the index, then
// the sheet; whatever fails leaves the game playing its effects without music.
struct MusicFetch {
    std::string index;
};
MusicFetch* musicFetch = nullptr;

void MusicFailed(void*) {
    LogLine("Audio: the music could not be fetched; the game plays on without it");
    if (game) game->sound.MusicUnavailable();
    delete musicFetch;
    musicFetch = nullptr;
}

void MusicSheetArrived(void*, void* data, int size) {
    if (game && size <= 0) game->sound.MusicUnavailable();
    if (game && size > 0) game->sound.AddMusic(musicFetch->index, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    delete musicFetch;
    musicFetch = nullptr;
}

void MusicIndexArrived(void*, void* data, int size) {
    musicFetch->index.assign(static_cast<const char*>(data), static_cast<std::size_t>(size > 0 ? size : 0));
    emscripten_async_wget_data("music.ogg", nullptr, MusicSheetArrived, MusicFailed);
}

void FetchMusic() {
    if (musicFetch || !game || !game->sound.IsOpen()) return;
    musicFetch = new MusicFetch;
    emscripten_async_wget_data("music.json", nullptr, MusicIndexArrived, MusicFailed);
}

// The effects' Ogg comes after the first frame too, before the music; until it is here the cues
// pass unheard, and without it the game plays on silently.
void EffectsFailed(void*) {
    if (game) game->sound.EffectsUnavailable();
    FetchMusic();
}

void EffectsArrived(void*, void* data, int size) {
    if (game && size > 0) game->sound.AddEffects(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    if (game) game->sound.EffectsUnavailable();  // nothing came: stop waiting
    FetchMusic();
}

void FetchSounds() {
    if (!game || !game->sound.EffectsPending()) return FetchMusic();
    emscripten_async_wget_data("sounds.ogg", nullptr, EffectsArrived, EffectsFailed);
}

int Fail(const std::string& text, int code) {
    std::fprintf(stderr, "tiltyard: %s\n", text.c_str());
    AnnounceProblem(text.c_str());
    return code;
}

// The page shows its replay download while the win pop-up is up.
EM_JS(void, OfferReplay, (int shown), {
    if (typeof Module.onReplayOffer === "function") Module.onReplayOffer(shown !== 0);
});

// The page shows the day's board beside the start scene's Daily button.
EM_JS(void, OfferDailyBoard, (int shown), {
    if (typeof Module.onDailyOffer === "function") Module.onDailyOffer(shown !== 0);
});

EM_JS(void, InstallReportHook, (), {
    window.tiltyardReport = function(objects) {
        return JSON.parse(UTF8ToString(_tiltyard_report(objects ? 1 : 0)));
    };
    // Whether key M (or the panel) has muted the game right now.
    window.tiltyardMuted = function() { return _tiltyard_muted() !== 0; };
    // Means over the last frames, in milliseconds: {frames, frame, draw, play, playPerGameSecond}.
    window.tiltyardFrameCost = function() { return JSON.parse(UTF8ToString(_tiltyard_frame_cost())); };
});

// Browsers keep audio suspended until the player touches, clicks or types; each of those tries
// again until the sound runs. `tiltyardAudioState()` tells the page where it stands.
EM_JS(void, InstallAudioStart, (), {
    var context = function() { return typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx : null; };
    var kinds = ["touchend", "pointerup", "mousedown", "keydown", "click"];
    var start = function() {
        var c = context();
        if (!c || c.state === "running" || document.hidden) return;
        c.resume();
    };
    kinds.forEach(function(kind) { document.addEventListener(kind, start, true); });
    window.tiltyardAudioState = function() {
        var c = context();
        return c ? c.state : "none";
    };
});

// One vibration, a pattern of milliseconds on, off, on...; nothing where the browser has none.
EM_JS(void, VibrateInPage, (const int* pattern, int count), {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
    var steps = [];
    for (var i = 0; i < count; ++i) steps.push(HEAP32[(pattern >> 2) + i]);
    try { navigator.vibrate(steps); } catch (e) {}
});

// What the game asked to be felt this frame, with the "Vibration" setting on; a replay is
// watched, not held, so it vibrates nothing.
void FeelFrame(const app::ReplayDriver& tape) {
    if (tape.Replaying() || !HapticCues::VibrationOn()) return;
    for (const VibrationRecord& v : Haptics().Pending())
        if (!v.pattern.empty()) VibrateInPage(v.pattern.data(), static_cast<int>(v.pattern.size()));
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!game) return EM_FALSE;
    if (e->hidden) {
        // A hidden tab may be closed next: what was typed in the last second is stored now.
        GameSettings().Flush();
        game->input.ReleaseAll();
        game->sound.Pause();
        game->runtime->SetPaused(true);
    } else {
        game->previousMs = emscripten_get_now();
        game->sound.Resume();
    }
    return EM_FALSE;
}

// A player who turned to another window finds the game paused on coming back.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    if (!game) return EM_FALSE;
    game->input.ReleaseAll();
    game->runtime->SetPaused(true);
    return EM_FALSE;
}

void Draw(Scene& scene);

void Frame() {
    Game& g = *game;
    g.resolution.SetMode(render::GraphicsModeOf(GameSettings().GetInt("Graphics")));
    const CanvasSize& size = g.canvas.Update(g.resolution.BackingRatio(render::kMaxPixelRatio));
    g.runtime->screen = {size.cssWidth, size.cssHeight};
    const double now = emscripten_get_now();
    float dt = static_cast<float>((now - g.previousMs) / 1000.0);
    g.previousMs = now;
    if (!(dt > 0)) dt = app::kHeadlessFrameDelta;
    g.resolution.FrameTook(dt, size.pixelRatio);
    dt = std::min(dt, kMaxFrameDelta);
    if (g.tape->PlayedThrough()) {
        // The replay is over: its last frame stays on the canvas.
        g.tape->Finish(g.options);
        emscripten_cancel_main_loop();
        return;
    }
    if (long skip = g.tape->FramesBeforeLastMatch(); skip > 0) {
        // A replay from the page holds the whole visit: what came before the last match runs
        // undrawn, a few seconds of it per frame of the page.
        g.runtime->draw = nullptr;
        for (long i = 0; i < std::min(skip, 600L); ++i) g.runtime->Frame(g.tape->BeforeFrame(dt));
        g.runtime->draw = Draw;
        return;
    }
    if (g.tape->TakesLiveInput()) g.input.ReadGamepad();
    g.drawSpentMs = 0;
    const double frameStart = emscripten_get_now();
    g.runtime->Frame(g.tape->BeforeFrame(dt));
    const int slot = g.costCount++ % Game::kCostFrames;
    g.frameMs[slot] = emscripten_get_now() - frameStart;
    g.drawMs[slot] = g.drawSpentMs;
    g.gameSeconds[slot] = dt;
    g.sound.Update(Audio());
    FeelFrame(*g.tape);
    g.input.AfterFrame();
    if (Scene* scene = g.runtime->ActiveScene(); scene && !g.tape->Replaying()) {
        const SceneObject* next = scene->Find("NextLevelButton");
        const bool winShown = next && next->activeInHierarchy();
        if (winShown != g.offeringReplay) {
            g.offeringReplay = winShown;
            OfferReplay(winShown ? 1 : 0);
        }
        const SceneObject* daily = scene->Find("DailyButton");
        const bool dailyShown = daily && daily->activeInHierarchy();
        if (dailyShown != g.offeringDailyBoard) {
            g.offeringDailyBoard = dailyShown;
            OfferDailyBoard(dailyShown ? 1 : 0);
        }
    }
    if (Scene* scene = g.runtime->ActiveScene()) g.nameField.Sync(*scene, size.cssWidth, size.cssHeight);
    for (const std::string& line : TakeAnnouncements()) SayToPage(line.c_str());
    if (!g.drewFirstFrame) {
        g.drewFirstFrame = true;
        AnnounceFirstFrame();
        FetchSounds();
    }
}

void Draw(Scene& scene) {
    Game& g = *game;
    const double start = emscripten_get_now();
    const CanvasSize& size = g.canvas.Size();
    render::RenderTarget target{size.pixelWidth, size.pixelHeight, static_cast<float>(size.cssWidth),
                                static_cast<float>(size.cssHeight)};
    target.sceneScale = g.resolution.SceneScale(size.pixelRatio);
    target.shadowMapSize =
        g.resolution.ShadowMapSize(static_cast<int>(std::lround(static_cast<float>(size.pixelWidth) * target.sceneScale)),
                                   static_cast<int>(std::lround(static_cast<float>(size.pixelHeight) * target.sceneScale)));
    app::DrawScene(scene, g.renderer, target, FrameDelta(), g.list);
    g.drawSpentMs += emscripten_get_now() - start;
}

// The page's clock is coarse (a tenth of a millisecond in some browsers): a mean over many frames
// still tells a frame's play apart from another build's.
double Mean(const double* values, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return n > 0 ? sum / n : 0;
}
}  // namespace

int RunInPage(const app::Options& requested) {
    game = new Game();  // lives as long as the page
    Game& g = *game;
    g.options = requested;
    if (auto error = g.canvas.CreateContext()) return Fail(*error, 1);
    if (auto error = g.renderer.Init()) return Fail("cannot start drawing: " + *error, 1);
    Log().Clear();
    app::RunSetup setup;
    std::string error;
    if (!app::PrepareRun(g.options, *g.runtime, setup, error)) {
        // A bad page address (?scene=...) is no reason not to play: the defaults are used.
        std::fprintf(stderr, "tiltyard: %s; starting with the defaults\n", error.c_str());
        g.options = {};
        setup = {};
        g.runtime.reset();
        g.runtime = std::make_unique<Runtime>();
        if (!app::PrepareRun(g.options, *g.runtime, setup, error)) return Fail(error, 2);
    }
    // A replay plays with its recorded settings; the player's stored ones stay as they are.
    if (!setup.replay) GameSettings().Open(std::make_unique<BrowserStorageBackend>());
    if (!setup.replay) GameRecords().Open(std::make_unique<BrowserStorageBackend>("tiltyard.records"), content::RecordsCheck());
    char language[64] = "";
    BrowserLanguage(language, sizeof language);
    ChooseLanguage(GameSettings().GetString(kLanguageSetting), language);
    TellPageLanguage(std::string(CurrentLanguage()).c_str(), Tr("a11y.canvas").c_str());
    if (!setup.replay) g.options.recordFile = "page";
    app::WelcomeDailyNewcomer(g.options, setup);
    g.script = std::make_unique<app::ScriptPlayer>(std::move(setup.inputEvents));
    g.runtime->afterInput = [](Scene& scene) { game->script->AfterInput(scene); };
    g.tape = std::make_unique<app::ReplayDriver>(g.options, setup, *g.runtime, *g.script);

    if (!setup.replay) {
        g.input.Install();
        g.nameField.Install();
        g.nameField.edited = [](const std::string& field, const std::string& text) {
            app::ScriptEvent e;
            e.kind = app::ScriptEvent::Field;
            e.name = field;
            e.text = text;
            game->tape->Recorder().Note(std::move(e));
        };
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
    InstallReportHook();

    g.runtime->screen = {g.canvas.Size().cssWidth, g.canvas.Size().cssHeight};
    g.runtime->draw = Draw;
    g.tape->Start();
    g.runtime->LoadSceneNow(setup.sceneIndex);
    g.sound.Open();
    g.sound.Update(Audio());
    InstallAudioStart();
    g.previousMs = emscripten_get_now();
    emscripten_set_main_loop(Frame, 0, EM_TRUE);
    return 0;
}

}  // namespace tiltyard::web

// The run so far as a replay file's text (the page's download).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiltyard_replay() {
    using tiltyard::web::game;
    if (!game || !game->tape) return "";
    game->replayText = game->tape->RecordingSoFar(game->options);
    return game->replayText.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tiltyard_report(int objects) {
    using tiltyard::web::game;
    if (!game) return "{}";
    tiltyard::app::Options options = game->options;
    options.reportObjects = objects != 0;
    game->reportText = tiltyard::app::BuildReport(*game->runtime, options)
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return game->reportText.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int tiltyard_muted() { return tiltyard::Audio().muted ? 1 : 0; }

// What the page's last frames cost (see window.tiltyardFrameCost).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiltyard_frame_cost() {
    using tiltyard::web::game;
    if (!game) return "{}";
    using tiltyard::web::Game;
    const int n = std::min(game->costCount, Game::kCostFrames);
    double play[Game::kCostFrames];
    double playMs = 0, gameSeconds = 0;
    for (int i = 0; i < n; ++i) {
        play[i] = game->frameMs[i] - game->drawMs[i];
        playMs += play[i];
        gameSeconds += game->gameSeconds[i];
    }
    nlohmann::json cost = {{"frames", n},
                           {"frame", tiltyard::web::Mean(game->frameMs, n)},
                           {"draw", tiltyard::web::Mean(game->drawMs, n)},
                           {"play", tiltyard::web::Mean(play, n)},
                           // A slower frame plays more fixed steps: play per second of game time
                           // compares two builds whatever their frame rates.
                           {"playPerGameSecond", gameSeconds > 0 ? playMs / gameSeconds : 0.0},
                           // How finely the last frame drew the world: drawn pixels per CSS pixel.
                           {"density", game->resolution.Density(game->canvas.Size().pixelRatio)},
                           {"sceneWidth", game->renderer.Stats().sceneWidth},
                           {"sceneHeight", game->renderer.Stats().sceneHeight},
                           {"shadowMapSize", game->renderer.Stats().shadowMapSize}};
    game->costText = cost.dump();
    return game->costText.c_str();
}
