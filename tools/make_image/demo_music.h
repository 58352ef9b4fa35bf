#pragma once
// The made title music ("stream\BGM\bgm033.adx", kept as "stream/BGM_JPN/bgm033.ogg"): a few
// seconds of a steady tone with a softer fifth above it, stereo, encoded as Ogg Vorbis. The
// stream loops from its start: its length fills the player's four one-second pieces (a shorter
// stream leaves the rest of its first fill silent), and every tone makes whole cycles in it, so
// the loop joins without a step.
#include <cstdint>
#include <functional>
#include <vector>

namespace demo_image {

inline constexpr uint32_t kMusicRate = 44100, kMusicSeconds = 4;
// The loud tone, in Hz, and the soft one: 2093 and 3136 cycles in the four seconds.
inline constexpr double kMusicTone = 523.25, kMusicFifth = 784.0;

inline constexpr double kTwoPi = 6.283185307179586;

std::vector<uint8_t> title_music_ogg();
// Mono music at kMusicRate, the same on both channels: `frames` samples of sample(t), t in
// seconds, each within -1..1; `serial` is the Ogg stream's serial number.
std::vector<uint8_t> music_ogg(int serial, uint32_t frames,
                               const std::function<double(double)>& sample);

}  // namespace demo_image
