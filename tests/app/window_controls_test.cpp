// The window's own keys and the player going away, apart from a real window.
#include <gtest/gtest.h>

#include "app/WindowControls.h"

using namespace tiltyard;
using namespace tiltyard::app;
using render::WindowEvent;
using render::WindowEventKind;

namespace {
// Alt and repeat default to false, so a case names them only when they matter.
WindowEvent KeyEvent(WindowEventKind kind, const char* key, bool alt = false, bool repeat = false) {
    WindowEvent e;
    e.kind = kind;
    e.key = key;
    e.alt = alt;
    e.repeat = repeat;
    return e;
}
}  // namespace

TEST(WindowControls, F11AndAltEnterToggleFullScreenAndEveryOtherKeyIsTheGames) {
    struct Case {
        const char* name;
        WindowEvent event;
        WindowAction expected;
    };
    // The table pins what must hold together: the key going down, not up; no auto-repeat, or a
    // held F11 would flip the mode over and over; and Alt for Enter, which otherwise goes to the
    // game.
    const Case cases[] = {
        {"F11", KeyEvent(WindowEventKind::KeyDown, "f11"), WindowAction::ToggleFullscreen},
        {"Alt+Enter", KeyEvent(WindowEventKind::KeyDown, "enter", true), WindowAction::ToggleFullscreen},
        {"F11 held down repeats nothing", KeyEvent(WindowEventKind::KeyDown, "f11", false, true), WindowAction::None},
        {"Enter alone is the game's", KeyEvent(WindowEventKind::KeyDown, "enter"), WindowAction::None},
        {"Escape is the game's (it pauses there)", KeyEvent(WindowEventKind::KeyDown, "escape"), WindowAction::None},
        {"letting go of F11", KeyEvent(WindowEventKind::KeyUp, "f11"), WindowAction::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionFor(c.event), c.expected) << c.name;
}

TEST(WindowControls, GoingAwayPausesOnceAndAFocusBlinkWithinOneFrameDoesNot) {
    // The arguments are whether the window has focus and whether it is minimised. The watch
    // remembers the last answer and reports only the step from present to away, so the order of
    // these calls matters. It sees just the state at each call, so a focus lost and regained
    // between two calls goes unnoticed.
    AwayWatch away;
    EXPECT_FALSE(away.WentAway(true, false));
    EXPECT_TRUE(away.WentAway(false, false)) << "the focus went to another window";
    EXPECT_FALSE(away.WentAway(false, false)) << "still away: no second pause";
    EXPECT_FALSE(away.WentAway(true, false)) << "back: the pause stays until the player resumes";
    // Minimised counts as away even while the focus is still reported. Losing the focus next is no
    // new departure.
    EXPECT_TRUE(away.WentAway(true, true)) << "minimised";
    EXPECT_FALSE(away.WentAway(false, true));

    // Built with false, the watch reports nothing, even for the same loss of focus that counted
    // above.
    AwayWatch timedRun(false);
    EXPECT_FALSE(timedRun.WentAway(true, false));
    EXPECT_FALSE(timedRun.WentAway(false, false)) << "a timed or recorded run plays on";
}

TEST(WindowControls, ThePadsLayoutBecomesTheInputLayersWithTheStickUpAwayFromThePlayer) {
    render::PadState raw;
    raw.connected = true;
    raw.axes[render::PadState::LeftX] = 0.5f;
    raw.axes[render::PadState::LeftY] = -0.75f;  // pushed away from the player
    raw.buttons[render::PadState::A] = true;
    raw.buttons[render::PadState::Start] = true;
    // The vertical axis changes sign, -0.75 becoming 0.75, while the horizontal one passes
    // through. Button A arrives as South.
    const GamepadState pad = ToGamepad(raw);
    EXPECT_TRUE(pad.connected);
    EXPECT_FLOAT_EQ(pad.stickX, 0.5f);
    EXPECT_FLOAT_EQ(pad.stickY, 0.75f);
    EXPECT_TRUE(pad.buttons[static_cast<int>(PadButton::South)]);
    EXPECT_TRUE(pad.buttons[static_cast<int>(PadButton::Start)]);
    // A button that was not pressed stays up, which would catch buttons being mapped to the wrong
    // place.
    EXPECT_FALSE(pad.buttons[static_cast<int>(PadButton::East)]);
    EXPECT_FALSE(ToGamepad(render::PadState{}).connected);
}
