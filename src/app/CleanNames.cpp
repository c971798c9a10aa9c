#include "app/CleanNames.h"

#include "content/GameContent.h"

namespace tiltyard::app {

int RunCleanNames(const std::string& file) { return content::CleanNames(file); }

}  // namespace tiltyard::app
