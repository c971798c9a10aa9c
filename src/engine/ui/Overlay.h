#pragma once

namespace tiltyard {

class Scene;
class Button;
class InputField;

class SceneObject;

// The overlay's part of the input step: the joystick follows the finger, buttons take presses
// and clicks, the focused text field takes typed characters. With `only`, the widgets outside
// that object's hierarchy take nothing (the pause panel over a frozen scene).
void ProcessOverlayInput(Scene& scene, int screenWidth, int screenHeight, const SceneObject* only = nullptr);

// Scripted presses by object name; false when no active object of that name has one (inside
// `only`'s hierarchy, when given).
bool ClickButton(Scene& scene, const char* objectName, const SceneObject* only = nullptr);
bool TypeIntoField(Scene& scene, const char* objectName, const char* text, const SceneObject* only = nullptr);

}  // namespace tiltyard
