#include "hud/CleanList.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace tiltyard {
namespace {
// U+0410..U+043F are D0 90..D0 BF in UTF-8, U+0440..U+044F are D1 80..D1 8F; neither lead
// byte can be a continuation byte, so a byte scan finds them even in broken text.
bool HasBasicCyrillic(std::string_view line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const auto next = static_cast<unsigned char>(line[i + 1]);
        if ((lead == 0xD0 && next >= 0x90 && next <= 0xBF) || (lead == 0xD1 && next >= 0x80 && next <= 0x8F)) return true;
    }
    return false;
}
}  // namespace

std::vector<std::string> CleanList::KeptLines(std::string_view text) {
    std::vector<std::string> kept;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string_view line = text.substr(start, end - start);
        if (!HasBasicCyrillic(line)) kept.emplace_back(line);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        take(i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line break ends the last line; it does not begin an empty name.
    if (start < text.size()) take(text.size());
    return kept;
}

std::string CleanList::OutputPath() { return AppPaths::DataDir() + "/" + kOutputName; }

bool CleanList::WriteKeptLines(const std::vector<std::string>& lines, std::string& error) {
    return WriteTextFileAtomic(OutputPath(), WriteStringArray(lines), &error);
}

void CleanList::BeforeFirstFrame() {
    std::string error;
    if (!WriteKeptLines(KeptLines(namesAsset), error)) LogLine("Name filter: " + error);
}

}  // namespace tiltyard
