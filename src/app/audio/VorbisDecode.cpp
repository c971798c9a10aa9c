#include "app/audio/VorbisDecode.h"

#include <cstdlib>

// Our own static copy of the decoder, built the same way for the desktop and the browser.
#include <stb_vorbis.h>

namespace tiltyard::app {

bool DecodeVorbis(std::string_view file, std::vector<std::int16_t>& samples, int& channels, int& sampleRate) {
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(file.data()), static_cast<int>(file.size()),
                                                &channels, &sampleRate, &decoded);
    if (frames <= 0 || !decoded || channels <= 0) {
        std::free(decoded);
        return false;
    }
    samples.assign(decoded, decoded + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(decoded);
    return true;
}

}  // namespace tiltyard::app
