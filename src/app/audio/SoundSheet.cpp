/*
 * Turns a JSON index and an Ogg Vorbis sheet into a table of named sample ranges that can be
 * searched by name. Loading decodes the sheet before it reads the cues, because each range is
 * checked against the decoded sample count. Sorting comes last and sets up the binary search used
 * for lookups.
 */
#include "app/audio/SoundSheet.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/audio/VorbisDecode.h"
#include "engine/JsonFile.h"

namespace tiltyard::app {
namespace {
// A field of the wanted kind, or the fallback: the index is checked, never trusted.
std::size_t Count(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return 0;
    // An absent or unusable value becomes 0: as a length that gets the cue rejected, as a start it
    // means the sheet's first sample.
    const auto whole = JsonWholeNumber(*it, 0, 1LL << 40);
    return whole ? static_cast<std::size_t>(*whole) : 0;
}
double Number(const nlohmann::json& o, const char* key, double otherwise) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : otherwise;
}
}  // namespace

// Needs `cues` sorted by name. The pointer refers into the vector, so reloading the sheet
// invalidates it; an unknown name gives null.
const SoundSheet::Cue* SoundSheet::Find(std::string_view name) const {
    auto it = std::lower_bound(cues.begin(), cues.end(), name, [](const Cue& c, std::string_view n) { return c.name < n; });
    return it != cues.end() && it->name == name ? &*it : nullptr;
}

bool LoadSoundSheet(std::string_view index, std::string_view vorbis, SoundSheet& out, std::string& error) {
    out = {};
    if (index.size() > (1u << 20)) {
        error = "the sound index is larger than 1 MB";
        return false;
    }
    // A failed parse becomes a JSON null, which the object check below turns away.
    const nlohmann::json parsed = ParseBoundedJson(index, 16, nullptr).value_or(nlohmann::json());
    if (!parsed.is_object() || !parsed.contains("cues") || !parsed["cues"].is_array()) {
        error = "the sound index is not a JSON object with a list of cues";
        return false;
    }
    int channels = 0;
    if (!DecodeVorbis(vorbis, out.samples, channels, out.sampleRate)) {
        error = "the sound sheet is not readable Ogg Vorbis";
        return false;
    }
    if (channels != 1) {
        error = "the sound sheet has " + std::to_string(channels) + " channels; one is expected";
        out.samples.clear();
        return false;
    }
    for (const auto& entry : parsed["cues"]) {
        if (!entry.is_object()) {
            error = "a sound cue in the index is not an object";
            out = {};
            return false;
        }
        SoundSheet::Cue cue;
        const auto name = entry.find("name");
        if (name != entry.end() && name->is_string()) cue.name = name->get<std::string>();
        cue.start = Count(entry, "start");
        cue.length = Count(entry, "length");
        const auto priority = entry.find("priority");
        cue.priority = priority == entry.end() ? 1 : static_cast<int>(JsonWholeNumber(*priority, -1000, 1000).value_or(1));
        cue.volume = static_cast<float>(std::clamp(Number(entry, "volume", 1), 0.0, 1.0));
        const auto loop = entry.find("loop");
        cue.loop = loop != entry.end() && loop->is_boolean() && loop->get<bool>();
        // With 1000 samples, start 900 and length 100 just fits; length 101 fails.
        if (cue.name.empty() || cue.length == 0 || cue.start + cue.length > out.samples.size()) {
            error = "sound cue '" + cue.name + "' lies outside the sheet";
            // One bad cue discards the whole sheet, so no partial, still unsorted list is left
            // behind.
            out = {};
            return false;
        }
        out.cues.push_back(std::move(cue));
    }
    // Duplicate names are kept, in no guaranteed order among themselves, so either may be found.
    std::sort(out.cues.begin(), out.cues.end(), [](const SoundSheet::Cue& a, const SoundSheet::Cue& b) { return a.name < b.name; });
    return true;
}

}  // namespace tiltyard::app
