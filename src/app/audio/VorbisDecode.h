#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tiltyard::app {

// Decodes a whole Ogg Vorbis file to interleaved 16-bit samples; false when it is not one.
bool DecodeVorbis(std::string_view file, std::vector<std::int16_t>& samples, int& channels, int& sampleRate);

}  // namespace tiltyard::app
