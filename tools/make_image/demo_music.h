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

std::vector<uint8_t> title_music_ogg();

// A stereo Ogg Vorbis stream of `frames` frames at kMusicRate, both sides sample(t) at t seconds;
// `serial` is the stream's serial number. Empty when the encoder refuses.
std::vector<uint8_t> music_ogg(uint32_t frames, int serial,
                               const std::function<double(double)>& sample);

}  // namespace demo_image
