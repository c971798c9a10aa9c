#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace tiltyard {

// A development tool: filters a plain-text list of names, one per line, into
// "filteredNames.json" in the data folder, dropping every line with a basic Cyrillic letter.
class CleanList : public Cloneable<CleanList, Behaviour> {
private:
    std::string namesAsset;  // the whole text of the list

public:
    static constexpr const char* kOutputName = "filteredNames.json";

    void BeforeFirstFrame() override;

    // The scene builder's hand on the private list.
    void SetNamesAsset(std::string text) { namesAsset = std::move(text); }

    // The lines of `text` in order, empty ones kept, without those holding U+0410..U+044F.
    static std::vector<std::string> KeptLines(std::string_view text);
    // Replaces the output file in the data folder; false with a reason.
    static bool WriteKeptLines(const std::vector<std::string>& lines, std::string& error);
    static std::string OutputPath();
};

}  // namespace tiltyard
