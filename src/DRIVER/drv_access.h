#pragma once
// The driver's access routines: every sound-library call goes through one of these. A voice is
// 0-47 (24-47 on core 1), a core 0 or 1; a setting call raises the driver's busy counter while
// it runs.
#include <cstdint>

namespace drv {

// Library parameter, switch and address numbers.
inline constexpr uint16_t kVolumeLeft = 0x000, kVolumeRight = 0x100, kPitch = 0x200;
inline constexpr uint16_t kEnvelope1 = 0x300, kEnvelope2 = 0x400, kEnvelopeLevel = 0x500;
inline constexpr uint16_t kMixWord = 0x800;
inline constexpr uint16_t kMasterLeft = 0x980, kMasterRight = 0xa80;
inline constexpr uint16_t kEffectLeft = 0xb80, kEffectRight = 0xc80;
inline constexpr uint16_t kBLeft = 0xf80, kBRight = 0x1080;
inline constexpr uint16_t kKeyOn = 0x1500, kKeyOff = 0x1600;
inline constexpr uint16_t kDryLeft = 0x1800, kEffectMixLeft = 0x1900, kDryRight = 0x1a00,
                          kEffectMixRight = 0x1b00;
inline constexpr uint16_t kEffectAreaEnd = 0x1d00;
inline constexpr uint16_t kStartAddress = 0x2040, kCurrentAddress = 0x2240;
inline constexpr uint32_t kAllVoices = 0xffffff;

uint16_t voice_word(uint32_t voice);
uint32_t word_voice(uint16_t word);

void set_volume_pair(uint32_t voice, uint16_t left, uint16_t right);
void set_pitch(uint32_t voice, uint16_t pitch);
void set_envelope(uint32_t voice, uint16_t word1, uint16_t word2);
uint16_t envelope_level(uint32_t voice);
void set_core_pair(uint32_t core, uint16_t left_param, uint16_t left, uint16_t right);
uint32_t core_pair(uint32_t core, uint16_t left_param);  // left in bits 16-31
void set_mix_word(uint32_t core, uint16_t word);
uint16_t mix_word(uint32_t core);
void key_on(uint32_t core, uint32_t mask);
void key_off(uint32_t core, uint32_t mask);
void key_off_all();
// Sets or clears one voice's bit of a core switch, reading the switch first.
void set_switch_bit(uint16_t switch_id, uint32_t voice, bool on);
// The four mix switches of a voice from one nibble each (0x1000 dry left, 0x100 dry right,
// 0x10 effect left, 0x1 effect right).
void set_mix_switches(uint32_t voice, uint16_t word);
void set_start_address(uint32_t voice, uint32_t address);
uint32_t current_address(uint32_t voice);
// Bit n of mask c: voice 24 c + n sounds (its envelope level is not 0).
void playing_masks(uint32_t masks[2]);

}  // namespace drv
