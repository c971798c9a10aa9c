/*
 * Plays tables of frames through a KeyboardFinger and the shared Input(), and compares the pointer
 * the game would see with what each row expects. Play feeds key and mouse events, PlayPad feeds
 * whole pad states. Both hand over the frame's input first, call BeginFrame, check down, up and
 * held, and call AfterFrame last. Input() is global, so each table resets it before and after and
 * uses a new finger, while state carries over from row to row within a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KeyboardFinger.h"

using namespace tiltyard;
using tiltyard::app::KeyboardFinger;

namespace {
// One frame of hands: what happens before it, and what the game then sees.
struct Step {
    // Handed over in this order within one frame; true is a press and false a release.
    std::vector<std::pair<Key, bool>> keys;
    int mouse = -1;  // -1 nothing, 0 button up, 1 button down
    // Passed with every key of the step; when true, neither steering keys nor space may move the
    // finger.
    bool typing = false;
    // Expected: a press began, a press ended, a finger is down.
    bool down, up, held;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void Play(const Case& c) {
    Input().Reset();
    KeyboardFinger finger;
    finger.SetHome(360, 140);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // Each key goes both to Input, as a key, and to the finger, which decides whether it also
        // moves the pointer.
        for (auto [key, down] : s.keys) {
            Input().QueueKey(key, down);
            finger.OnKey(key, down, s.typing);
        }
        // The mouse comes after the frame's keys, and at a point away from the finger's home.
        if (s.mouse >= 0) finger.OnMouseButton(s.mouse == 1, 100, 200);
        // Everything above has to be queued before this call, because the checks below read the
        // pointer as it stands for the new frame.
        Input().BeginFrame();
        const std::string at = std::string(c.name) + ", frame " + std::to_string(i);
        EXPECT_EQ(Input().PointerDown(), s.down) << at;
        EXPECT_EQ(Input().PointerUp(), s.up) << at;
        EXPECT_EQ(Input().PointerHeld(), s.held) << at;
        // Comes after the checks, as the end of the frame. A tap relies on the frame boundary: its
        // release shows in the next frame with no further event.
        finger.AfterFrame();
    }
    Input().Reset();
}
}  // namespace

TEST(KeyboardFinger, KeysActLikeAFingerOnTheScreen) {
    // Each row reads keys, mouse, typing, then the expected down, up and held. For the tap: frame
    // 0 presses space and expects down and held, frame 1 has no input and expects only up, and
    // frame 2 expects nothing.
    const Case cases[] = {
        {"a steering key presses and letting go of it keeps the finger down",
         {{{{Key::W, true}}, -1, false, true, false, true},
          {{{Key::W, false}}, -1, false, false, false, true},
          {{}, -1, false, false, false, true}}},
        {"space lifts the finger the keys put down",
         {{{{Key::Left, true}}, -1, false, true, false, true},
          {{{Key::Space, true}}, -1, false, false, true, false},
          {{{Key::Space, false}, {Key::Left, false}}, -1, false, false, false, false}}},
        {"space with no finger down taps: down for one frame, then up",
         {{{{Key::Space, true}}, -1, false, true, false, true},
          {{}, -1, false, false, true, false},
          {{}, -1, false, false, false, false}}},
        {"a second steering key does not press again",
         {{{{Key::A, true}}, -1, false, true, false, true},
          {{{Key::Up, true}}, -1, false, false, false, true}}},
        {"keys steer nothing while a text field takes them",
         {{{{Key::D, true}, {Key::Space, true}}, -1, true, false, false, false}}},
        {"with the mouse button held the keys press nothing",
         {{{}, 1, false, true, false, true},
          {{{Key::S, true}, {Key::Space, true}}, -1, false, false, false, true},
          {{}, 0, false, false, true, false}}},
        {"the mouse takes over a keyboard finger without lifting it",
         {{{{Key::D, true}}, -1, false, true, false, true},
          {{}, 1, false, false, false, true},
          {{{Key::Space, true}}, -1, false, false, false, true},
          {{}, 0, false, false, true, false}}},
    };
    for (const Case& c : cases) Play(c);
}

TEST(KeyboardFinger, TouchesAtItsHome) {
    Input().Reset();
    KeyboardFinger finger;
    finger.SetHome(360, 140);
    finger.OnKey(Key::Right, true, false);
    Input().BeginFrame();
    // The press must land on the point given to SetHome, not on the pointer's earlier position.
    EXPECT_FLOAT_EQ(Input().PointerPosition().x, 360);
    EXPECT_FLOAT_EQ(Input().PointerPosition().y, 140);
    Input().Reset();
}

namespace {
// One frame of a pad: its stick and whether A is held; then what the game sees.
struct PadStep {
    // Stick and button are states, not events, so the same values in two rows mean held, not
    // pressed again.
    float x, y;
    bool a;
    bool down, up, held;
    // Last and with a default, so that only the row that unplugs the pad has to spell it out.
    bool connected = true;
};

void PlayPad(const char* name, const std::vector<PadStep>& steps) {
    Input().Reset();
    KeyboardFinger finger;
    finger.SetHome(360, 140);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PadStep& s = steps[i];
        GamepadState pad;
        pad.connected = s.connected;
        pad.stickX = s.x;
        pad.stickY = s.y;
        pad.buttons[static_cast<int>(PadButton::South)] = s.a;
        // Only the finger is given the pad here, so any pointer change comes from it and not from
        // Input's own gamepad state.
        finger.OnPad(pad);
        Input().BeginFrame();
        const std::string at = std::string(name) + ", frame " + std::to_string(i);
        EXPECT_EQ(Input().PointerDown(), s.down) << at;
        EXPECT_EQ(Input().PointerUp(), s.up) << at;
        EXPECT_EQ(Input().PointerHeld(), s.held) << at;
        finger.AfterFrame();
    }
    Input().Reset();
}
}  // namespace

TEST(KeyboardFinger, APadsStickAndAActLikeTheSteeringKeysAndSpace) {
    PlayPad("pushing the stick out presses; centring it keeps the finger down",
            {{0.9f, 0, false, true, false, true}, {0.5f, 0.5f, false, false, false, true}, {0, 0, false, false, false, true}});
    // In the third row A is still held and the stick still out, yet nothing is expected: one press
    // of A lifts once, and the stick does not put the finger straight back.
    PlayPad("A lifts the finger the stick put down, once per press",
            {{0, 0.9f, false, true, false, true}, {0, 0.9f, true, false, true, false}, {0, 0.9f, true, false, false, false}});
    PlayPad("A with no finger down taps: down for one frame, then up",
            {{0, 0, true, true, false, true}, {0, 0, true, false, true, false}, {0, 0, false, false, false, false}});
    // The first row is about 0.14 from the centre and the second 0.15; both must count as centred.
    PlayPad("a stick resting inside its dead zone puts no finger down",
            {{0.1f, -0.1f, false, false, false, false}, {0.15f, 0, false, false, false, false}});
    // The last row plugs the pad back in with the stick out and expects no new press, because the
    // finger never left the screen.
    PlayPad("a pad unplugged while steering leaves the finger down, as letting go of the keys does",
            {{0.9f, 0, false, true, false, true}, {0, 0, false, false, false, true, false}, {0.9f, 0, false, false, false, true}});
}
