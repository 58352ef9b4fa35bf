#pragma once
// What the game over shows and plays on the made folder: its picture ("Etc\gameover_j.vz3",
// a bare texture set the game over loads into its own buffer) and its music
// ("stream\BGM\bgm200.adx", kept as "stream/BGM_JPN/bgm200.ogg").
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

// The picture: one 256 x 64 eight-bit texture, the words in the block font on a clear ground.
inline constexpr uint32_t kGameOverWidth = 256, kGameOverHeight = 64;
inline constexpr std::string_view kGameOverText = "GAME OVER";
inline constexpr uint32_t kGameOverScale = 4;  // texels a font dot
// The ink's colour (R, G, B, A; the GS's alpha 0x80 is opaque), and the ground's.
inline constexpr std::array<uint8_t, 4> kGameOverInk = {200, 40, 32, 0x80};
inline constexpr std::array<uint8_t, 4> kGameOverGround = {0, 0, 0, 0};
// Whether texel (x, y) of the picture is ink.
bool game_over_ink(uint32_t x, uint32_t y);

fixture::Bytes game_over_picture();

// The music: a falling pair of low tones, quieter than the title's.
inline constexpr uint32_t kGameOverMusicSeconds = 4;
std::vector<uint8_t> game_over_music_ogg();

}  // namespace demo_image
