#pragma once
#include <cstdint>

namespace tiltyard {

// A weak handle to a scene object: a slot in the object registry and the serial of the object
// that was created there. Serials never repeat within a process, so a handle to a destroyed
// object (also one of an earlier scene) reads as none. Zero is none.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const ObjectId&) const = default;
};

}  // namespace tiltyard
