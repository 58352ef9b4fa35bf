#pragma once
// The made title music ("stream\BGM\bgm033.adx", kept as "stream/BGM_JPN/bgm033.ogg"): a few
// seconds of a steady tone with a softer fifth above it, stereo, encoded as Ogg Vorbis.
#include <cstdint>
#include <vector>

namespace demo_image {

inline constexpr uint32_t kMusicRate = 44100, kMusicSeconds = 3;
// The loud tone, in Hz, and the soft one.
inline constexpr double kMusicTone = 523.25, kMusicFifth = 784.0;

std::vector<uint8_t> title_music_ogg();

}  // namespace demo_image
