#pragma once
// The made sound banks: a few tones drawn in code, encoded as the sound chip's 4-bit ADPCM and
// packed as bank chunks (a 128-byte preamble, the entry table, the bank header and the body).
// The title's bank answers the title menu's sounds, the options bank the options menu's, the
// footstep bank (in the area's file) the player's steps; the armoured giant's file carries a bank
// of its own (demo_area_em17.h).
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

// One sound of a bank: the entry number its sound id names and the tone it plays. Sounds of
// which only one plays at a time (the choices of one call) may share a voice, which keeps the
// voices of a bank with many sounds within the core's 24.
struct BankTone {
  uint8_t entry;
  double hz;
  bool shares_voice = false;  // plays on the voice of the tone before it
};

// Chunk type 159 is taken in every language; the ids are the sound ids' bank keys.
inline constexpr uint8_t kBankChunkType = 159;
inline constexpr uint32_t kTitleBankId = 0x07080f;    // byte 1 = 15, byte 2 = 8: a dynamic slot
inline constexpr uint32_t kOptionsBankId = 0x00030f;  // byte 1 = 15, byte 2 = 3: static slot 3

// The title menu's sounds: start (entry 7), cursor (0), confirm (6 and 2) and cancel (1).
inline constexpr double kTitleCursorTone = 1175.0;
inline constexpr BankTone kTitleTones[] = {
    {7, 1319.0}, {0, kTitleCursorTone}, {6, 659.0}, {2, 880.0}, {1, 392.0}};
// The options menu's sounds: a row move (0), closing (1 and 5), the defaults question (2) and
// the opening (4).
inline constexpr double kOptionsMoveTone = 988.0;
inline constexpr BankTone kOptionsTones[] = {
    {0, kOptionsMoveTone}, {1, 740.0}, {5, 622.0}, {2, 1245.0}, {4, 1397.0}};

// The made area's footsteps: the surface bank of material 0 (the ground of an area without
// zones), its entry 0 the step of a character of type 0 on the right foot and entry 1 on the
// left; they play on voices 2 and 3, among those an area's reset stops.
inline constexpr uint32_t kFootstepBankId = 0x000a0f;  // byte 1 = 15, byte 2 = 10: a dynamic slot
inline constexpr BankTone kFootstepTones[] = {{0, 311.0}, {1, 370.0}};
inline constexpr uint8_t kFootstepFirstVoice = 2;

inline constexpr uint32_t kToneRate = 24000;           // samples a second
inline constexpr uint32_t kToneSamples = kToneRate / 5;  // a fifth of a second

// A tone of `samples` samples as ADPCM: the chip's lead block, then 16-byte blocks of 28
// samples, the first marked as the loop start and the last as the end (played once).
fixture::Bytes adpcm_tone(double hz, uint32_t rate, uint32_t samples);

// The chunk data of a bank of `tones`; the first plays on voice `first_voice`, the next on the
// voice after it (or on the same one when it shares it), and so on. Positional entries take
// their level and pan from where the sound is heard; the others play at the data's own.
fixture::Bytes sound_bank(const std::vector<BankTone>& tones, uint8_t first_voice,
                          bool positional = false);

fixture::Chunk title_sound_chunk();
fixture::Chunk options_sound_chunk();
fixture::Chunk footstep_sound_chunk();
// The area's sound settings (type 47): the distance curves its positional sounds follow.
fixture::Chunk sound_settings_chunk();

}  // namespace demo_image
