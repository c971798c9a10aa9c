/*
 * Records engine callbacks as strings in a list owned by the test, so that several objects can
 * share it and their order of calls can be compared.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"

namespace tiltyard::test {

// Writes every call moment it receives into a shared list, tagged with its name.
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    std::string label;
    // Not owned: the list must outlive the callbacks. While it is null, nothing is recorded.
    std::vector<std::string>* calls = nullptr;

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void BeforeFirstFrame() override { Note("first"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void FixedUpdate() override { Note("fixed"); }
    void OnTriggerEnter(Collider& other) override { Note("enter " + other.Object().name); }
    void OnTriggerExit(Collider& other) override { Note("leave " + other.Object().name); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("enter2d " + other.Object().name); }

    // Joins label and moment: a recorder labelled "a" that meets "Water" writes "a:enter Water".
    void Note(const std::string& what) {
        if (calls) calls->push_back(label + ":" + what);
    }
};

}  // namespace tiltyard::test
