#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Scene.h"

namespace tiltyard::test {

// Writes every call moment it receives into a shared list, tagged with its name.
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    std::string label;
    std::vector<std::string>* calls = nullptr;

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void BeforeFirstFrame() override { Note("first"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void FixedUpdate() override { Note("fixed"); }

    void Note(const std::string& what) {
        if (calls) calls->push_back(label + ":" + what);
    }
};

}  // namespace tiltyard::test
