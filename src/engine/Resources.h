#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiltyard {

struct PackedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Text files packed into the binary, loaded by name.
class Resources {
public:
    static void Install(std::span<const PackedResource> table);
    static std::optional<std::string_view> Text(std::string_view name);
    // For tests: add or replace one resource by name.
    static void Override(std::string name, std::string text);
    static void ClearOverrides();
};

// Parses a JSON array of strings without throwing; false and a reason on anything else.
inline constexpr std::size_t kNameListMaxBytes = 16u << 20;
bool ParseStringArray(std::string_view json, std::vector<std::string>& out, std::string& error);
// Indented JSON text, one element per line.
std::string WriteStringArray(const std::vector<std::string>& items);

}  // namespace tiltyard
