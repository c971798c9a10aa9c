// The settings store: whatever the file holds, opening it never fails hard, and what the game
// then writes reads back as the same values, the keys it does not know included.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "fuzz_check.h"
#include "memory_backend.h"

using namespace tiltyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log().quiet = true;
    Log().Clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string saved;
    Settings first;
    first.Open(std::make_unique<MemoryBackend>(text, &saved));
    const auto before = first.Values();
    const int tutorial = first.GetInt("tutorial") == 3 ? 0 : 3;
    first.SetInt("tutorial", tutorial);
    first.Flush();
    FUZZ_CHECK(!saved.empty());
    const auto written = nlohmann::json::parse(saved, nullptr, false);
    FUZZ_CHECK(written.is_object());

    std::string again;
    Settings second;
    second.Open(std::make_unique<MemoryBackend>(saved, &again));
    FUZZ_CHECK(second.GetInt("tutorial") == tutorial);
    for (const auto& [key, value] : before)
        if (key != "tutorial") FUZZ_CHECK(second.Values().count(key) == 1 && second.Values().at(key) == value);
    // Keys of other types come back exactly as they were read.
    const auto original = nlohmann::json::parse(text, nullptr, false);
    if (original.is_object() && !before.empty())
        for (const auto& [key, value] : original.items())
            if (key != "tutorial" && !value.is_string() && !value.is_number_integer()) FUZZ_CHECK(written.at(key) == value);
    second.Close();
    return 0;
}
