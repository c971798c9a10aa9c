#pragma once
// A desktop window with an OpenGL ES 3.0 context (GLFW). Pointer positions are window pixels
// with the origin at the bottom-left, like the engine's screen space; the framebuffer may be
// larger than the window on HiDPI screens.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "render/DrawList.h"
#include "render/Image.h"

namespace tiltyard::render {

struct WindowOptions {
    int width = 720;
    int height = 1280;
    std::string title = "Tiltyard";
    bool visible = true;
    bool resizable = true;
    int swapInterval = 1;       // 1 = vsync, 0 = as fast as possible
    double frameCapHz = 0;      // > 0: Present() sleeps so frames come no faster than this
};

enum class WindowEventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text, Resize, Close, Focus, Minimise };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::PointerMove;
    Vec2 position;         // pointer events: window pixels, origin bottom-left
    int button = 0;        // pointer events: 0 left, 1 right, 2 middle
    std::string key;       // key events: "w", "left", "space", "escape", "enter", "backspace", ...
    bool repeat = false;   // KeyDown sent again while the key is held
    bool alt = false;      // key events: an Alt key is held
    std::string text;      // Text: the typed character, UTF-8
    int width = 0, height = 0;  // Resize: new window size
    bool on = false;       // Focus: the window has the keyboard; Minimise: it is minimised
};

// The first gamepad plugged in, as the pad's standard layout names its parts (GLFW's gamepad
// mapping): sticks -1..1 with y growing downwards, triggers -1 (released) .. 1.
struct PadState {
    enum Button { A, B, X, Y, LeftBumper, RightBumper, Back, Start, Guide, LeftThumb, RightThumb, Up, Right, Down, Left, ButtonCount };
    enum Axis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, AxisCount };
    bool connected = false;
    bool buttons[ButtonCount] = {};
    float axes[AxisCount] = {};
};

// GLFW's name for a key ("a".."z", "0".."9", "left", "space", ...); empty for keys we do not name.
std::string KeyName(int glfwKey);

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Returns why the window could not be opened (no display, no GLES 3 context, ...).
    [[nodiscard]] std::optional<std::string> Open(const WindowOptions& options = {});
    void Close();
    bool IsOpen() const;
    bool CloseRequested() const;

    void SetEventHandler(std::function<void(const WindowEvent&)> handler);
    // Reads pending events and hands each to the handler.
    void PollEvents();

    void MakeCurrent();
    // Swaps buffers, then waits if a frame cap is set.
    void Present();
    void SetSwapInterval(int interval);
    void SetFrameCap(double hz);
    void SetTitle(const std::string& title);

    // Full screen on the primary monitor (in its current video mode), and back to the window's
    // last place and size.
    void SetFullscreen(bool on);
    bool Fullscreen() const;
    bool Focused() const;
    bool Minimised() const;
    // Read after PollEvents; a pad plugged in or out in the meantime is seen here.
    PadState Gamepad() const;

    int Width() const;
    int Height() const;
    int FramebufferWidth() const;
    int FramebufferHeight() const;
    std::string GlVersion() const;

    // The current back buffer; call after drawing and before Present().
    Image ReadPixels() const;
    [[nodiscard]] std::optional<std::string> Screenshot(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tiltyard::render
