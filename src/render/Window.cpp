/*
 * Wraps GLFW windows that own an OpenGL ES context and turns GLFW's callbacks into WindowEvent
 * values for one handler per window. Open starts GLFW for the first window, creates the window and
 * context, then registers callbacks that find their State through the window's user pointer.
 * PollEvents runs those callbacks, and Present swaps buffers and paces frames. A process-wide
 * count of open windows decides when GLFW starts and stops, and the last GLFW error is kept
 * process-wide too, so that Open can report it. On a closed window the methods do nothing or
 * return empty values.
 */
#include "render/Window.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <thread>

#include "render/Image.h"

namespace tiltyard::render {
// Supplies the PNG bytes that Open decodes for the window icon. An image that decodes to empty
// just leaves the default icon in place.
std::span<const unsigned char> PackedWindowIcon();

namespace {

// Holds only the latest error, since each new one overwrites it. Callers get a reference, so they
// must copy the text before making further GLFW calls.
std::string& LastGlfwError() {
    static std::string error;
    return error;
}

void OnGlfwError(int code, const char* description) {
    LastGlfwError() = std::string(description ? description : "unknown error") + " (GLFW error " + std::to_string(code) + ")";
}

// Counts the users of the single GLFW initialisation. Each increment in Open is paired with one
// ReleaseGlfw call.
int& OpenWindows() {
    static int count = 0;
    return count;
}

// GLFW unloads the GL driver libraries at glfwTerminate, after which LeakSanitizer can no longer
// see the driver's own long-lived allocations and reports them. Pinning every loaded GL library
// with RTLD_NODELETE keeps them mapped until the process exits.
void PinGlLibraries() {
#if defined(__linux__)
    // The callback returns 0 on every path because any other value would stop the walk before all
    // libraries were seen.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* path = info->dlpi_name;
            if (!path || !*path) return 0;
            const char* base = std::strrchr(path, '/');
            base = base ? base + 1 : path;
            static const char* const prefixes[] = {"libGL", "libEGL", "libGLX", "libGLES", "libglapi", "libgallium", "swrast_dri",
                                                   "kms_swrast_dri", "libLLVM", "libdrm", "libgbm", "libwayland", "libxcb", "libX"};
            // Matches on the file name without its directory, so "/usr/lib/libGLESv2.so.2" is
            // caught by "libGL". Driver modules are also caught by "_dri.so" anywhere in the name.
            for (const char* prefix : prefixes) {
                if (std::strncmp(base, prefix, std::strlen(prefix)) == 0 || std::strstr(base, "_dri.so")) {
                    // RTLD_NOLOAD makes this act only on a library that is already mapped, adding
                    // the no-delete flag to it instead of loading anything new.
                    dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            }
            return 0;
        },
        nullptr);
#endif
}

// Pinning has to come before glfwTerminate, which unloads the libraries. While another window is
// still open, neither step runs.
void ReleaseGlfw() {
    if (--OpenWindows() == 0) {
        PinGlLibraries();
        glfwTerminate();
    }
}

// Encodes one code point in one to four bytes: the lead byte carries the length and the top bits,
// and each following byte carries six more. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
// Values from 0x110000 up give an empty string.
std::string Utf8(unsigned int c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

// Relies on GLFW numbering letters and digits contiguously, so GLFW_KEY_C maps to 'a' + 2, or "c".
// Left and right modifiers share a name, as do the two Enter keys, so a handler cannot tell them
// apart.
std::string KeyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('a' + (key - GLFW_KEY_A)));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_0)));
    switch (key) {
        case GLFW_KEY_LEFT: return "left";
        case GLFW_KEY_RIGHT: return "right";
        case GLFW_KEY_UP: return "up";
        case GLFW_KEY_DOWN: return "down";
        case GLFW_KEY_SPACE: return "space";
        case GLFW_KEY_ESCAPE: return "escape";
        case GLFW_KEY_BACKSPACE: return "backspace";
        case GLFW_KEY_DELETE: return "delete";
        case GLFW_KEY_ENTER: return "enter";
        case GLFW_KEY_KP_ENTER: return "enter";
        case GLFW_KEY_TAB: return "tab";
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT: return "shift";
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL: return "control";
        case GLFW_KEY_HOME: return "home";
        case GLFW_KEY_END: return "end";
        case GLFW_KEY_F1: return "f1";
        case GLFW_KEY_F11: return "f11";
        default: return {};
    }
}

// Lives on the heap because GLFW keeps a raw pointer to it for the callbacks. Each Open makes a
// new one, so the handler and the close flag do not carry over.
struct Window::State {
    GLFWwindow* window = nullptr;
    // Position and size saved on entering full screen and restored on leaving it.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    std::function<void(const WindowEvent&)> handler;
    double frameCapHz = 0;
    std::chrono::steady_clock::time_point lastPresent = std::chrono::steady_clock::now();
    bool closeRequested = false;

    // The close flag is set before the handler runs, so CloseRequested is already true inside it,
    // and closing is noticed even with no handler set.
    void Send(const WindowEvent& e) {
        if (e.kind == WindowEventKind::Close) closeRequested = true;
        if (handler) handler(e);
    }
    // GLFW measures y downwards from the top, so it is flipped against the window height: with a
    // height of 1280, y = 100 becomes 1180.
    Vec2 CursorBottomLeft(double x, double y) const {
        int w = 0, h = 0;
        glfwGetWindowSize(window, &w, &h);
        return {static_cast<float>(x), static_cast<float>(h - y)};
    }
    static State& From(GLFWwindow* w) { return *static_cast<State*>(glfwGetWindowUserPointer(w)); }
};

Window::Window() = default;
Window::~Window() { Close(); }

// Closes any window this object already holds, even if opening the new one then fails. Returns
// nullopt on success.
std::optional<std::string> Window::Open(const WindowOptions& options) {
    Close();
    // Installed before glfwInit, which GLFW permits, so that initialisation failures are recorded
    // as well.
    glfwSetErrorCallback(OnGlfwError);
    LastGlfwError().clear();
    if (OpenWindows() == 0) {
        // An X server resets when its last client leaves (the previous window, or the previous
        // test process) and refuses connections for a moment: retry briefly before giving up.
        const char* display = std::getenv("DISPLAY");
        // Twenty attempts with 50 ms between them add at most 950 ms of sleeping. Without DISPLAY
        // there is no X server to wait for, so one attempt is made.
        const int attempts = display && *display ? 20 : 1;
        bool ready = false;
        for (int attempt = 0; attempt < attempts && !ready; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready = glfwInit() == GLFW_TRUE;
        }
        if (!ready) {
            std::string error = LastGlfwError();
            return "no window system: " + (error.empty() ? std::string("glfwInit failed") : error);
        }
    }
    // Counted before the window exists, so the failure path below can call ReleaseGlfw and shut
    // GLFW down again if this was the only user.
    ++OpenWindows();

    const int width = options.width > 0 ? options.width : 720;
    const int height = options.height > 0 ? options.height : 1280;
    GLFWwindow* window = nullptr;
    // The native context API first (GLX on X11), EGL if that cannot make an ES context.
    for (int api : {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API}) {
        // Hints persist between glfwCreateWindow calls, so each attempt starts from the defaults
        // and sets the full list again.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
        // On a scaled monitor the window may come out larger than requested, so layout should read
        // Width and Height, not the options.
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        // The desktop entry's StartupWMClass: the desktop groups the window under its icon.
        glfwWindowHintString(GLFW_X11_CLASS_NAME, "Tiltyard");
        glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "tiltyard");
        window = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
        if (window) break;
    }
    if (!window) {
        // Copied before ReleaseGlfw, because an error during shutdown would overwrite the shared
        // string.
        std::string error = LastGlfwError();
        ReleaseGlfw();
        return "could not create an OpenGL ES 3.0 window: " + (error.empty() ? std::string("unknown reason") : error);
    }

    state_ = std::make_unique<State>();
    state_->window = window;
    state_->frameCapHz = options.frameCapHz;
    // Must be set before the callbacks are registered below, since State::From dereferences it
    // without a check.
    glfwSetWindowUserPointer(window, state_.get());
    // glfwSwapInterval acts on the current context, so the context is made current first.
    glfwMakeContextCurrent(window);
    glfwSwapInterval(options.swapInterval);
    const Image icon = DecodePng(PackedWindowIcon());
    if (!icon.Empty()) {
        // GLFWimage wants a non-const pointer, but GLFW only reads the pixels and copies them
        // before returning, so the local icon may go out of scope.
        GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.rgba.data())};
        glfwSetWindowIcon(window, 1, &image);
    }

    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        State& s = State::From(w);
        // The button callback carries no position, so the cursor is queried here.
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        WindowEvent e;
        e.kind = action == GLFW_PRESS ? WindowEventKind::PointerDown : WindowEventKind::PointerUp;
        e.position = s.CursorBottomLeft(x, y);
        // Buttons beyond the first three keep their GLFW number, so a handler can receive 3 and
        // above.
        e.button = button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : button == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : button;
        s.Send(e);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        State& s = State::From(w);
        WindowEvent e;
        e.kind = WindowEventKind::PointerMove;
        e.position = s.CursorBottomLeft(x, y);
        s.Send(e);
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
        // Keys without a name are dropped here and never reach the handler.
        std::string name = KeyName(key);
        if (name.empty()) return;
        WindowEvent e;
        e.kind = action == GLFW_RELEASE ? WindowEventKind::KeyUp : WindowEventKind::KeyDown;
        e.repeat = action == GLFW_REPEAT;
        e.alt = (mods & GLFW_MOD_ALT) != 0;
        e.key = std::move(name);
        State::From(w).Send(e);
    });
    // Text arrives separately from key events, after the keyboard layout is applied, so typing a
    // letter normally yields both a KeyDown and a Text event.
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) {
        WindowEvent e;
        e.kind = WindowEventKind::Text;
        e.text = Utf8(codepoint);
        State::From(w).Send(e);
    });
    glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
        WindowEvent e;
        e.kind = WindowEventKind::Resize;
        e.width = width;
        e.height = height;
        State::From(w).Send(e);
    });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
        WindowEvent e;
        e.kind = WindowEventKind::Focus;
        e.on = focused == GLFW_TRUE;
        State::From(w).Send(e);
    });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
        WindowEvent e;
        e.kind = WindowEventKind::Minimise;
        e.on = iconified == GLFW_TRUE;
        State::From(w).Send(e);
    });
    // Only reports the request. The window stays open until its owner calls Close.
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
        WindowEvent e;
        e.kind = WindowEventKind::Close;
        State::From(w).Send(e);
    });
    return std::nullopt;
}

// The window is destroyed before its State, so a callback fired during destruction still finds
// valid data, and GLFW is released last. Repeated calls are harmless because state_ is then null.
void Window::Close() {
    if (!state_) return;
    glfwDestroyWindow(state_->window);
    state_.reset();
    ReleaseGlfw();
}

bool Window::IsOpen() const { return state_ != nullptr; }
bool Window::CloseRequested() const { return state_ && state_->closeRequested; }

// Has no effect before Open, and must be called again after reopening.
void Window::SetEventHandler(std::function<void(const WindowEvent&)> handler) {
    if (state_) state_->handler = std::move(handler);
}

// GLFW has one event queue for the process, so this also runs the handlers of other open windows.
void Window::PollEvents() {
    if (state_) glfwPollEvents();
}

void Window::MakeCurrent() {
    if (state_) glfwMakeContextCurrent(state_->window);
}

void Window::Present() {
    if (!state_) return;
    glfwSwapBuffers(state_->window);
    if (state_->frameCapHz > 0) {
        // At 60 Hz the period is about 16.7 ms. A frame ready 10 ms after the last waits until
        // 16.7 and is recorded at that target, not at the wake-up time, so oversleeping does not
        // accumulate. One ready at 40 ms is recorded at 40, and the next may come at 56.7.
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / state_->frameCapHz));
        const auto next = state_->lastPresent + period;
        const auto now = std::chrono::steady_clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        // Late frames do not make the next ones hurry.
        state_->lastPresent = std::max(next, now);
    } else {
        // Kept up to date without a cap, so one switched on later counts from the latest frame.
        state_->lastPresent = std::chrono::steady_clock::now();
    }
}

// Leaves this window's context current as a side effect.
void Window::SetSwapInterval(int interval) {
    if (!state_) return;
    glfwMakeContextCurrent(state_->window);
    glfwSwapInterval(interval);
}

void Window::SetFrameCap(double hz) {
    if (state_) state_->frameCapHz = hz > 0 ? hz : 0;
}

void Window::SetTitle(const std::string& title) {
    if (state_) glfwSetWindowTitle(state_->window, title.c_str());
}

void Window::SetFullscreen(bool on) {
    if (!state_ || on == Fullscreen()) return;
    GLFWwindow* w = state_->window;
    if (on) {
        // Read before the switch, since afterwards these calls would return the full-screen
        // geometry.
        glfwGetWindowPos(w, &state_->windowedX, &state_->windowedY);
        glfwGetWindowSize(w, &state_->windowedWidth, &state_->windowedHeight);
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        // Without a monitor or video mode the window stays as it was, so callers should check
        // Fullscreen for the outcome.
        if (!mode) return;
        glfwSetWindowMonitor(w, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(w, nullptr, state_->windowedX, state_->windowedY, state_->windowedWidth, state_->windowedHeight, 0);
    }
}

bool Window::Fullscreen() const { return state_ && glfwGetWindowMonitor(state_->window) != nullptr; }
bool Window::Focused() const { return state_ && glfwGetWindowAttrib(state_->window, GLFW_FOCUSED) == GLFW_TRUE; }
bool Window::Minimised() const { return state_ && glfwGetWindowAttrib(state_->window, GLFW_ICONIFIED) == GLFW_TRUE; }

// Copies buttons and axes by index, so the order of PadState's enums must stay the same as GLFW's
// gamepad order.
PadState Window::Gamepad() const {
    PadState pad;
    if (!state_) return pad;
    for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_LAST; ++id) {
        GLFWgamepadstate raw;
        // Skips joysticks without a gamepad mapping, so the lowest-numbered usable pad wins.
        if (!glfwJoystickIsGamepad(id) || !glfwGetGamepadState(id, &raw)) continue;
        pad.connected = true;
        for (int b = 0; b < PadState::ButtonCount; ++b) pad.buttons[b] = raw.buttons[b] == GLFW_PRESS;
        for (int a = 0; a < PadState::AxisCount; ++a) pad.axes[a] = raw.axes[a];
        break;
    }
    return pad;
}

int Window::Width() const {
    int w = 0, h = 0;
    if (state_) glfwGetWindowSize(state_->window, &w, &h);
    return w;
}
int Window::Height() const {
    int w = 0, h = 0;
    if (state_) glfwGetWindowSize(state_->window, &w, &h);
    return h;
}
int Window::FramebufferWidth() const {
    int w = 0, h = 0;
    if (state_) glfwGetFramebufferSize(state_->window, &w, &h);
    return w;
}
int Window::FramebufferHeight() const {
    int w = 0, h = 0;
    if (state_) glfwGetFramebufferSize(state_->window, &w, &h);
    return h;
}

// Needs a current context, as glGetString returns null without one. That case gives an empty
// string.
std::string Window::GlVersion() const {
    if (!state_) return {};
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version ? version : "";
}

// Leaves this context current and the default framebuffer bound. The size comes from the
// framebuffer, not the window, so HiDPI captures are complete.
Image Window::ReadPixels() const {
    if (!state_) return {};
    glfwMakeContextCurrent(state_->window);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ReadFramebuffer(FramebufferWidth(), FramebufferHeight());
}

std::optional<std::string> Window::Screenshot(const std::string& path) const {
    if (!state_) return std::string("the window is not open");
    return WritePng(ReadPixels(), path);
}

}  // namespace tiltyard::render
