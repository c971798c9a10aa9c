#pragma once
#include <typeindex>

namespace tiltyard {

// Order of behaviour classes within each call moment: lower runs first, unlisted classes are 0.
// The game declares its table in one place and installs it at start-up.
void SetExecutionOrder(std::type_index type, int order);
int ExecutionOrderOf(std::type_index type);
void ClearExecutionOrder();

}  // namespace tiltyard
