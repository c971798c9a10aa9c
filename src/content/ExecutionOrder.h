#pragma once

namespace tiltyard::content {

// The one table of behaviour class orders the arena scenes' start-up relies on.
void InstallExecutionOrder();

}  // namespace tiltyard::content
