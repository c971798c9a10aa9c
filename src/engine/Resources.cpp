/*
 * Looks up named texts in an installed table, with overrides taking precedence, and converts lists
 * of strings to and from JSON. Install and Override change state shared by the whole process, and
 * Text hands out views into it rather than copies.
 */
#include "engine/Resources.h"

#include "engine/JsonFile.h"

#include <map>

#include <nlohmann/json.hpp>

namespace tiltyard {
namespace {
std::span<const PackedResource> installed;
std::map<std::string, std::string, std::less<>>& Overrides() {
    static std::map<std::string, std::string, std::less<>> overrides;
    return overrides;
}
}  // namespace

// Only the span is stored, so the table must outlive every later lookup.
void Resources::Install(std::span<const PackedResource> table) { installed = table; }

std::optional<std::string_view> Resources::Text(std::string_view name) {
    // The view points into the map's string: replacing this override or calling ClearOverrides
    // leaves it dangling.
    if (auto it = Overrides().find(name); it != Overrides().end()) return std::string_view(it->second);
    for (const auto& r : installed)
        if (name == r.name) return std::string_view(reinterpret_cast<const char*>(r.data), r.size);
    return std::nullopt;
}

void Resources::Override(std::string name, std::string text) { Overrides()[std::move(name)] = std::move(text); }
void Resources::ClearOverrides() { Overrides().clear(); }

bool ParseStringArray(std::string_view text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    // A list of names: flat, and no larger than the name-list tool writes.
    if (text.size() > kNameListMaxBytes) {
        error = "larger than " + std::to_string(kNameListMaxBytes) + " bytes";
        return false;
    }
    std::string why;
    auto parsed = ParseBoundedJson(text, 16, &why);
    if (!parsed) {
        error = why;
        return false;
    }
    const nlohmann::json& json = *parsed;
    if (!json.is_array()) {
        error = "not a JSON array";
        return false;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (!json[i].is_string()) {
            error = "entry " + std::to_string(i) + " is not a string";
            // Drops the entries already read, so a failed call leaves no partial list.
            out.clear();
            return false;
        }
        out.push_back(json[i].get<std::string>());
    }
    return true;
}

std::string WriteStringArray(const std::vector<std::string>& items) {
    nlohmann::json json = items;
    // Invalid UTF-8 is written as the replacement character; the default handler would throw.
    return json.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace tiltyard
