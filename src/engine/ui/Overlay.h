#pragma once

namespace tiltyard {

class Scene;
class Button;
class InputField;

// The overlay's part of the input step: the joystick follows the finger, buttons take presses
// and clicks, the focused text field takes typed characters.
void ProcessOverlayInput(Scene& scene, int screenWidth, int screenHeight);

// Scripted presses by object name; false when no active object of that name has one.
bool ClickButton(Scene& scene, const char* objectName);
bool TypeIntoField(Scene& scene, const char* objectName, const char* text);

}  // namespace tiltyard
