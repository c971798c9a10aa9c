/*
 * Keeps one process-wide map from class type to order; setting a type again replaces its order,
 * and looking up an unlisted one adds nothing.
 */
#include "engine/ExecutionOrder.h"

#include <unordered_map>

namespace tiltyard {
namespace {
std::unordered_map<std::type_index, int>& Table() {
    static std::unordered_map<std::type_index, int> table;
    return table;
}
}  // namespace

void SetExecutionOrder(std::type_index type, int order) { Table()[type] = order; }
int ExecutionOrderOf(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() ? 0 : it->second;
}
void ClearExecutionOrder() { Table().clear(); }

}  // namespace tiltyard
