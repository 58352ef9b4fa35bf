// Bank registration (0x09) and the play block (0x30): each voice command becomes the tone
// lookup, the start address, pitch, envelope, volume and mix of one voice, then one key-on.
#include <algorithm>
#include <cstring>

#include "DRIVER/drv_access.h"
#include "DRIVER/drv_bank.h"
#include "DRIVER/drv_commands.h"
#include "DRIVER/drv_state.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "sdk/sound_chip.h"

namespace drv {
namespace {

constexpr int kLineBankRefused = 960;
// The header is words 0-7. With 48 commands of 16 bytes behind it the block is 32 + 768 = 800
// bytes, exactly kDrvBlockBytes.
constexpr uint32_t kBlockHeader = 32;
constexpr uint32_t kCommandBytes = 16;
constexpr uint8_t kNoVoice = 255;
constexpr uint32_t kNoteTop = 127;
constexpr int32_t kVolumeMax = 0x3fff;
constexpr uint32_t kLevelScale = 2048;
constexpr uint32_t kRateBase = 48000;
constexpr uint16_t kPitchMask = 0x3fff;
constexpr uint32_t kFineBoostBits = (1u << 29) | (1u << 23);
constexpr int32_t kPanCentre = 64;

// A voice command of the play block (the manager's layout).
struct VoiceCommand {
  // Right comes before left here, the reverse of Levels.
  int16_t right;
  int16_t left;
  int8_t fine;
  int8_t coarse;
  uint8_t pan;
  uint8_t voice;
  uint8_t bank;
  uint8_t program;
  uint8_t tone;
  // Only the low four bits are used, to choose the sample within the tone.
  uint8_t index;
  uint8_t velocity;
  // Bit 0 must be set for bits 1-3 (volume) and bits 4-5 (note) to count; bits 6 and 7 choose the
  // pan on their own.
  uint8_t mode;
  uint8_t positional;
  uint8_t pad;
};
// Commands are copied straight from the block, so field order and size are the format. This check
// catches a changed size, not a changed order.
static_assert(sizeof(VoiceCommand) == kCommandBytes);

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, v)); }

// Fills the current tone from the bank of the command's slot; false when the program, split,
// set or its samples are not in the bank.
bool look_up_tone(const VoiceCommand& c) {
  DrvState& s = drv_state();
  if (c.bank >= kDrvBankSlots) return false;
  const SoundBankRecord& slot = s.slots[c.bank];
  const BankHeader h(slot.header);
  if (!h.valid()) return false;
  const uint32_t program_index = c.program & 0x0f;
  uint32_t program = 0, split = 0, set = 0;
  if (!h.record(Chunk::Program, program_index, kProgramBytes, &program)) return false;
  if (!split_record(h, program_index, c.tone, &split)) return false;
  const uint16_t set_index = h.u16(split);
  if (!h.record(Chunk::SampleSet, set_index, kSampleSetBytes, &set)) return false;
  // A set of more than 16 samples uses its first 16.
  const uint32_t samples = std::min<uint32_t>(h.u8(set + 3), kSoundToneEntries);
  // The record check covered only the set's four leading bytes, so the list of 16-bit sample
  // numbers behind them needs its own.
  if (!h.inside(uint64_t(set) + 4, 2ull * samples)) return false;

  SoundToneRecord& t = s.tone;
  // From here on a false return leaves the shared tone partly filled with a sample count of 0; the
  // count is written only after every entry was read.
  t = SoundToneRecord{};
  t.split_count = h.u8(program + 4);
  t.split_size = h.u8(program + 5);
  t.program_volume = h.u8(program + 6);
  t.program_pan = h.u8(program + 7);
  t.program_note = h.s8(program + 8);
  t.program_fine = h.s8(program + 9);
  t.set_index = set_index;
  t.split_word2 = h.u16(split + 2);
  t.split_byte4 = h.u8(split + 4);
  t.split_byte5 = h.u8(split + 5);
  t.split_volume = h.u8(split + 16);
  t.split_pan = h.u8(split + 17);
  t.split_note = h.s8(split + 18);
  t.split_fine = h.s8(split + 19);
  for (uint32_t i = 0; i < samples; ++i) {
    uint32_t sample = 0, info = 0;
    if (!h.record(Chunk::Sample, h.u16(set + 4 + 2 * i), kSampleBytes, &sample)) return false;
    if (!h.record(Chunk::Info, h.u16(sample), kInfoBytes, &info)) return false;
    SoundToneEntry& e = t.entries[i];
    e.centre_note = h.u8(sample + 11);
    e.fine = h.s8(sample + 12);
    e.pan = h.u8(sample + 13);
    e.volume = h.u8(sample + 16);
    e.envelope1 = h.u16(sample + 18);
    e.envelope2 = h.u16(sample + 20);
    e.mix = h.u8(sample + 41);
    // The sample information holds an offset within the bank body, so the same header works
    // wherever the body was loaded.
    e.address = slot.body_base + h.u32(info);
    e.rate = h.u16(info + 4);
    e.loop = h.u8(info + 6);
  }
  t.sample_count = uint8_t(samples);
  SoundRegisterVoices(emu::to_addr(&t));
  // The index is tested against this set's own count: with three samples, index 3 fails.
  return (c.index & 0x0f) < samples;
}

struct Pitch {
  int32_t note;
  int32_t fine;
};

// Mode bits 0 and 4 take coarse as the note itself, without the program and split shifts. Bits 0
// and 5 add it unsigned; otherwise it is added signed, and only then does the command's fine
// count. A coarse byte of 0xff on centre note 60 without shifts gives 59 when signed, but 315 when
// unsigned, which ends as 127.
Pitch note_and_fine(const VoiceCommand& c, const SoundToneEntry& e, const uint8_t* block) {
  const SoundToneRecord& t = drv_state().tone;
  const uint8_t m = c.mode;
  const int32_t shifts = t.program_note + t.split_note;
  Pitch p{};
  int32_t fine_base = 0;
  if ((m & 0x01) && (m & 0x10)) {
    p.note = uint8_t(c.coarse) & 0x7f;
  } else if ((m & 0x01) && (m & 0x20)) {
    p.note = e.centre_note + uint8_t(c.coarse) + shifts;
  } else {
    p.note = e.centre_note + c.coarse + shifts;
    fine_base = c.fine;
  }
  // A note out of range on either side becomes 127, so -1 does too.
  if (p.note > int32_t(kNoteTop) || p.note < 0) p.note = kNoteTop;
  p.fine = fine_base + t.split_fine + e.fine + t.program_fine;
  // Both bits are needed for the boost. The product is cut to a whole number: 50 adds 63.
  if ((word(block, 2) & kFineBoostBits) == kFineBoostBits) p.fine += int32_t(block[17] * 1.27);
  return p;
}

// Adds up the three distances from the centre, so 64 is neutral at each level: pans 80, 64 and 32
// give 16 + 0 - 32 + 64 = 48.
int32_t data_pan(const SoundToneEntry& e) {
  const SoundToneRecord& t = drv_state().tone;
  return clamp((e.pan - kPanCentre) + (t.split_pan - kPanCentre) + (t.program_pan - kPanCentre) +
                   kPanCentre,
               0, 127);
}

struct Levels {
  int32_t left;
  int32_t right;
};

// A positional command scales the data volume by its own left and right, 2048 leaving it
// unchanged, and skips velocity and pan.
Levels volumes(const VoiceCommand& c, const SoundToneEntry& e) {
  const SoundToneRecord& t = drv_state().tone;
  const int32_t b = e.volume * t.split_volume * t.program_volume / 128;
  if (c.positional & 1)
    return {c.left * b / int32_t(kLevelScale), c.right * b / int32_t(kLevelScale)};
  const uint8_t m = c.mode;
  const auto velocity = int8_t(c.velocity);
  int32_t v = b;
  // Bit 1 replaces the data volume by the cubed velocity, 127 giving 16002. Bit 2 adds 32 per
  // velocity step, and bit 3 scales: velocity 64 turns 8000 into 12000. The first of these bits
  // found set decides.
  if ((m & 0x01) && (m & 0x02)) {
    const int32_t cv = c.velocity & 0x7f;
    v = cv * cv * cv / 128;
  } else if ((m & 0x01) && (m & 0x04)) {
    v = std::min(b + velocity * 32, kVolumeMax);
  } else if ((m & 0x01) && (m & 0x08)) {
    v = clamp(b * (256 + 2 * velocity) / 256, 0, kVolumeMax);
  }
  int32_t p = data_pan(e);
  // With bit 6 the command's pan replaces the data's only if its own bit 7 is set. Bit 7 of the
  // mode is looked at only without bit 6, and adds the pan as a signed offset.
  if (m & 0x40) {
    if (c.pan & 0x80) p = c.pan & 0x7f;
  } else if (m & 0x80) {
    p = clamp(p + int8_t(c.pan), 0, 128);
  }
  // The nearer side keeps the full volume and the other shrinks: pan 32 halves the right, 96
  // halves the left, and 127 or more silences the left.
  if (p < kPanCentre) return {v, v * p * 2 / 128};
  if (p == kPanCentre) return {v, v};
  if (p < 127) return {(128 - p) * v * 2 / 128, v};
  return {0, v};
}

// Sets the chip's switches and records the same choice as a nibble word, which replay_voices later
// writes back. A mix of 5 is stored as 0x1010.
void set_mix(uint32_t voice, uint8_t mix) {
  set_switch_bit(kDryLeft, voice, mix & 1);
  set_switch_bit(kDryRight, voice, mix & 2);
  set_switch_bit(kEffectMixLeft, voice, mix & 4);
  set_switch_bit(kEffectMixRight, voice, mix & 8);
  drv_state().voices[voice].mix = uint16_t((mix & 1 ? 0x1000 : 0) | (mix & 2 ? 0x100 : 0) |
                                           (mix & 4 ? 0x10 : 0) | (mix & 8 ? 0x1 : 0));
}

// Sets one voice; false when its tone is not in the bank.
bool set_voice(const VoiceCommand& c, const uint8_t* block) {
  if (!look_up_tone(c)) return false;
  DrvState& s = drv_state();
  const SoundToneEntry& e = s.tone.entries[c.index & 0x0f];
  // This record mirrors each value sent to the chip, because pause_voices saves from it.
  DrvVoiceState& state = s.voices[c.voice];
  set_start_address(c.voice, e.address);
  state.start = e.address;

  const Pitch p = note_and_fine(c, e, block);
  // The pitch is scaled by the sample's rate against 48000: a raw 0x1000 at 24000 becomes 0x800.
  // The mask binds last and drops bits above the 14th instead of limiting the value.
  const uint32_t raw = sceSdNote2Pitch(e.centre_note, 0, uint16_t(p.note), uint16_t(p.fine));
  const auto pitch = uint16_t(raw * e.rate / kRateBase & kPitchMask);
  ++s.busy;
  set_pitch(c.voice, pitch);
  set_envelope(c.voice, e.envelope1, e.envelope2);
  --s.busy;
  state.pitch = pitch;
  state.envelope1 = e.envelope1;
  state.envelope2 = e.envelope2;

  const Levels l = volumes(c, e);
  set_volume_pair(c.voice, uint16_t(l.left), uint16_t(l.right));
  state.volume = uint32_t(l.left & 0x7fff) << 16 | uint32_t(l.right & 0x7fff);
  set_mix(c.voice, e.mix);
  return true;
}

}  // namespace
}  // namespace drv

using namespace drv;

// A null record or bad slot leaves the slots as they were, whereas a refused header empties the
// slot, so the bank it held is gone. Only the record is copied; the header is read in place again
// at each tone lookup and must stay in console memory.
int32_t drv_register_bank(uint32_t slot, const uint8_t* record) {
  if (record == nullptr || slot >= kDrvBankSlots) return -1;
  DrvState& s = drv_state();
  SoundBankRecord copy;
  std::memcpy(&copy, record, sizeof copy);
  const BankHeader h(copy.header);
  if (!bank_header_sound(h, copy.body_base)) {
    DbgReportOnce(kSource, kLineBankRefused);
    s.slots[slot] = SoundBankRecord{};
    return -1;
  }
  s.slots[slot] = copy;
  uint32_t info = 0;
  for (uint32_t i = 0; i < h.count(Chunk::Info); ++i)
    if (h.record(Chunk::Info, i, kInfoBytes, &info)) SoundRegisterVoiceAt(copy.body_base + h.u32(info));
  return 0;
}

// Stops the voices in the masks, sets them up, then starts them together. A command for a voice
// outside the masks still changes that voice, but does not start it. The answer is the second
// core's mask after failed voices were removed.
uint32_t drv_play_block(const uint8_t* block) {
  uint32_t masks[2] = {word(block, 6) & kAllVoices, word(block, 7) & kAllVoices};
  key_off(0, masks[0]);
  key_off(1, masks[1]);
  for (uint32_t i = 0; i < kDrvVoices; ++i) {
    VoiceCommand c;
    std::memcpy(&c, block + kBlockHeader + i * kCommandBytes, sizeof c);
    if (c.voice == kNoVoice) continue;
    if (c.voice >= kDrvVoices || !set_voice(c, block)) {
      // A voice whose tone was not found loses its key-on bit, so it does not restart with old
      // settings. The range test keeps voices 48-254 from indexing past the two masks.
      if (c.voice < kDrvVoices)
        masks[c.voice / kSoundVoicesPerCore] &= ~(1u << (c.voice % kSoundVoicesPerCore));
    }
  }
  key_on(0, masks[0]);
  key_on(1, masks[1]);
  return masks[1];
}
