/*
 * On each late update, copies the source label's first letter and colour onto the label beside
 * this component, doing nothing when either label is missing.
 */
#include "effects/InitialLabel.h"

#include "engine/SceneObject.h"
#include "engine/ui/InputField.h"

namespace tiltyard {

void InitialLabel::WriteInitial(std::string_view name, std::string& out) {
    std::string first = Utf8Prefix(name, 1);
    // Only a single-byte a to z is raised; a longer sequence keeps its bytes.
    if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] = static_cast<char>(first[0] - 'a' + 'A');
    // Written only when it changes, so a steady frame allocates nothing.
    if (first != out) out = std::move(first);
}

void InitialLabel::LateUpdate() {
    TextLabel* own = Object().GetComponent<TextLabel>();
    const TextLabel* name = source.Get();
    if (!own || !name) return;
    WriteInitial(name->text, own->text);
    own->color = name->color;
}

}  // namespace tiltyard
