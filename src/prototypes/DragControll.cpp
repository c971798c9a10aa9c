/*
 * Polls the pointer every update through the gesture tracker and passes its begin, drag and end
 * events to the handlers, of which only the drag one moves the object.
 */
#include "prototypes/DragControll.h"

#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {
namespace {
// An Image's rect wins over a TextLabel's; an object with neither gives null and cannot be
// dragged.
const WidgetRect* RectOf(const SceneObject& o) {
    if (const Image* image = o.GetComponent<Image>()) return &image->rect;
    if (const TextLabel* label = o.GetComponent<TextLabel>()) return &label->rect;
    return nullptr;
}
}  // namespace

void DragControll::Update() {
    const WidgetRect* rect = RectOf(Object());
    if (!rect || !Runtime::Exists()) return;
    const ScreenSize screen = Runtime::Current().screen;
    const DragGesture::Events e = gesture_.Step(Input(), GetTransform(), *rect, screen.width, screen.height);
    // The step that starts a drag sets both begin and drag, so begin has to be handled first.
    if (e.begin) OnBeginDrag(e.data);
    if (e.drag) OnDrag(e.data);
    if (e.end) OnEndDrag(e.data);
}

void DragControll::OnBeginDrag(const PointerDragEvent&) {}

void DragControll::OnDrag(const PointerDragEvent& eventData) {
    // The overlay's own space is reference pixels: the screen point mapped there sits under the pointer.
    const WidgetRect* rect = RectOf(Object());
    if (!rect || !Runtime::Exists()) return;
    const ScreenSize screen = Runtime::Current().screen;
    float x = 0, y = 0;
    ScreenToReference(eventData.screenPosition.x, eventData.screenPosition.y, *rect, screen.width, screen.height, x, y);
    // The position is set to the pointer itself, without keeping the offset from the point where
    // the element was grabbed, and z becomes 0.
    GetTransform().SetPosition({x, y, 0});
}

void DragControll::OnEndDrag(const PointerDragEvent&) {}

}  // namespace tiltyard
