/*
 * Turns driver voice and core numbers into the id words the sound library takes, then sets or
 * reads the chip through them. A voice's id is a register number joined with voice_word, while a
 * core's id is joined with the bare core number. Setters hold a Busy around the library call and
 * readers do not. Switches are masks for a whole core, so changing one voice means reading the
 * mask, altering a bit and writing it back.
 */
#include "DRIVER/drv_access.h"

#include "DRIVER/drv_state.h"
#include "sdk/sound_chip.h"

namespace drv {
namespace {

uint32_t core_of(uint32_t voice) { return voice / kSoundVoicesPerCore; }
// The bit counts from the voice's own core: voice 30 is bit 6 (0x40) of core 1.
uint32_t bit_of(uint32_t voice) { return 1u << (voice % kSoundVoicesPerCore); }

// The busy counter marks a setting call under way.
struct Busy {
  Busy() { ++drv_state().busy; }
  ~Busy() { --drv_state().busy; }
};

void set_param(uint16_t id, uint16_t value) {
  Busy busy;
  sceSdSetParam(id, value);
}

}  // namespace

// Core in bit 0, voice within the core above it: voice 30 gives 6 << 1 | 1 = 0x0d. The largest
// word, 0x2f, stays below the 0x40 bit of the address registers, so joining them with OR loses
// nothing.
uint16_t voice_word(uint32_t voice) {
  return uint16_t((voice % kSoundVoicesPerCore) << 1 | core_of(voice));
}

// Undoes voice_word: 0x0d gives 24 + 6 = 30. The register number must already be stripped, or its
// bits would count as voice.
uint32_t word_voice(uint16_t word) { return (word & 1u) * kSoundVoicesPerCore + (word >> 1); }

void set_volume_pair(uint32_t voice, uint16_t left, uint16_t right) {
  // Bit 15 never reaches the chip: 0x8123 is sent as 0x0123.
  set_param(kVolumeLeft | voice_word(voice), left & 0x7fff);
  set_param(kVolumeRight | voice_word(voice), right & 0x7fff);
}

void set_pitch(uint32_t voice, uint16_t pitch) { set_param(kPitch | voice_word(voice), pitch); }

void set_envelope(uint32_t voice, uint16_t word1, uint16_t word2) {
  set_param(kEnvelope1 | voice_word(voice), word1);
  set_param(kEnvelope2 | voice_word(voice), word2);
}

uint16_t envelope_level(uint32_t voice) {
  return SoundGetParam(kEnvelopeLevel | voice_word(voice));
}

// Relies on each right register lying 0x100 above its left one, as kMasterRight does above
// kMasterLeft.
void set_core_pair(uint32_t core, uint16_t left_param, uint16_t left, uint16_t right) {
  set_param(uint16_t(left_param | core), left);
  set_param(uint16_t((left_param + 0x100) | core), right);
}

uint32_t core_pair(uint32_t core, uint16_t left_param) {
  return uint32_t(SoundGetParam(uint16_t(left_param | core))) << 16 |
         SoundGetParam(uint16_t((left_param + 0x100) | core));
}

void set_mix_word(uint32_t core, uint16_t word) { set_param(uint16_t(kMixWord | core), word); }
uint16_t mix_word(uint32_t core) { return SoundGetParam(uint16_t(kMixWord | core)); }

void key_on(uint32_t core, uint32_t mask) {
  Busy busy;
  sceSdSetSwitch(uint16_t(kKeyOn | core), mask & kAllVoices);
}

void key_off(uint32_t core, uint32_t mask) {
  Busy busy;
  sceSdSetSwitch(uint16_t(kKeyOff | core), mask & kAllVoices);
}

void key_off_all() {
  key_off(0, kAllVoices);
  key_off(1, kAllVoices);
}

void set_switch_bit(uint16_t switch_id, uint32_t voice, bool on) {
  const uint16_t id = uint16_t(switch_id | core_of(voice));
  uint32_t mask = SoundGetSwitch(id);
  mask = on ? mask | bit_of(voice) : mask & ~bit_of(voice);
  Busy busy;
  sceSdSetSwitch(id, mask & kAllVoices);
}

// One bit of each nibble decides: 0x1001 turns dry left and effect right on and the other two off,
// and 0x2000 turns all four off.
void set_mix_switches(uint32_t voice, uint16_t word) {
  set_switch_bit(kDryLeft, voice, word & 0x1000);
  set_switch_bit(kDryRight, voice, word & 0x0100);
  set_switch_bit(kEffectMixLeft, voice, word & 0x0010);
  set_switch_bit(kEffectMixRight, voice, word & 0x0001);
}

void set_start_address(uint32_t voice, uint32_t address) {
  Busy busy;
  sceSdSetAddr(uint16_t(kStartAddress | voice_word(voice)), address);
}

uint32_t current_address(uint32_t voice) {
  return SoundGetAddr(uint16_t(kCurrentAddress | voice_word(voice)));
}

void playing_masks(uint32_t masks[2]) {
  masks[0] = masks[1] = 0;
  for (uint32_t v = 0; v < kDrvVoices; ++v)
    if (envelope_level(v) != 0) masks[core_of(v)] |= bit_of(v);
}

}  // namespace drv
