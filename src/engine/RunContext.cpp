#include "engine/RunContext.h"

#include <algorithm>

#include "engine/Misuse.h"

namespace tiltyard {

std::vector<std::pair<const void*, RunState::Slot>>& RunState::Slots() {
    static std::vector<std::pair<const void*, Slot>> slots;
    return slots;
}

void RunState::Keep(const void* key, Slot slot) {
    auto& slots = Slots();
    if (std::any_of(slots.begin(), slots.end(), [key](const auto& s) { return s.first == key; })) return;
    slots.emplace_back(key, std::move(slot));
}

std::size_t RunState::Count() { return Slots().size(); }

void RunContext::SwapAll() {
    auto& slots = RunState::Slots();
    // Values listed since this context last swapped start from their defaults here.
    while (kept_.size() < slots.size()) kept_.push_back(slots[kept_.size()].second.make());
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].second.swap(kept_[i].get());
}

void RunContext::Enter() {
    if (entered_) {
        ReportMisuse("RunContext: entered twice");
        return;
    }
    entered_ = true;
    SwapAll();
}

void RunContext::Leave() {
    if (!entered_) return;
    // Listed while entered: swapping a default in for it leaves the outside as it was.
    SwapAll();
    entered_ = false;
}

RunContext::~RunContext() { Leave(); }

}  // namespace tiltyard
