#include "arena/Destruct.h"

#include "arena/Scores.h"
#include "engine/Log.h"

namespace tiltyard {

void Destruct::OnCreate() {
    if (Scores* scores = Scores::Instance()) {
        scores->AddDestructObject(Object());
    } else {
        // The scoreboard must be created before any prop; without one the prop stays unlisted.
        LogLine("Destruct: no scoreboard when prop '" + Object().name + "' was created; it is not listed");
    }
}

}  // namespace tiltyard
