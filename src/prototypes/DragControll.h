#pragma once
#include "engine/Behaviour.h"
#include "prototypes/DragGesture.h"

namespace tiltyard {

// Makes a screen element follow the finger or mouse while it is dragged.
class DragControll : public Cloneable<DragControll, Behaviour> {
public:
    void Update() override;

    void OnBeginDrag(const PointerDragEvent& eventData);
    void OnDrag(const PointerDragEvent& eventData);
    void OnEndDrag(const PointerDragEvent& eventData);

    bool Dragging() const { return gesture_.Dragging(); }

private:
    DragGesture gesture_;
};

}  // namespace tiltyard
