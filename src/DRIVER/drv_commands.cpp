/*
 * Carries out the driver's commands, taking each number from the top 16 bits of the code and an
 * argument from the low 16. Queued commands leave their result in the shared state's result word,
 * while direct ones return a console address, often that of the same word. Parameters are 32-bit
 * words of the block, read here from word 2 on. The handlers share one DrvState and reach the chip
 * through the sound library, so the stored voices, masks and slots must stay in step with what was
 * sent to it.
 */
#include "DRIVER/drv_commands.h"

#include "DRIVER/drv_access.h"
#include "DRIVER/drv_state.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "sdk/sif.h"
#include "sdk/sound_chip.h"

namespace drv {
namespace {

constexpr int kLineUnknown = 959;
constexpr uint32_t kDmaMaxSize = 0xffff0;
constexpr uint16_t kLoudest = 0x3fff;
constexpr int32_t kEffectTypeDefault = 0x100;
constexpr uint32_t kSlotArgMask = 0x7fff;

// Saving and restoring both index by this order, so a changed order makes an existing save restore
// to the wrong switches.
constexpr uint16_t kSwitches[4] = {kDryLeft, kEffectMixLeft, kDryRight, kEffectMixRight};

uint32_t addr_of(const void* p) { return emu::to_addr(p); }
// The caller receives an address, not the value, and the next command that stores a result
// overwrites what it points at.
uint32_t answer(uint32_t value) {
  drv_state().result = value;
  return addr_of(&drv_state().result);
}

// Each pair comes back as one word with left in the upper half: 0x3fff1000 is kept as left 0x3fff,
// right 0x1000, the order restore_cores passes them back in.
int32_t save_cores() {
  DrvState& s = drv_state();
  for (uint32_t core = 0; core < 2; ++core) {
    DrvCoreSave& c = s.core_save[core];
    const uint32_t master = core_pair(core, kMasterLeft);
    const uint32_t b = core_pair(core, kBLeft);
    c.master[0] = uint16_t(master >> 16);
    c.master[1] = uint16_t(master);
    c.b_volume[0] = uint16_t(b >> 16);
    c.b_volume[1] = uint16_t(b);
    c.mix_word = mix_word(core);
    for (uint32_t i = 0; i < 4; ++i) c.switches[i] = SoundGetSwitch(uint16_t(kSwitches[i] | core));
    c.effect = uint32_t(SoundUnimplemented1162());
  }
  return 0;
}

// Expects save_cores to have run before: the stored words go to the chip as they stand.
int32_t restore_cores() {
  DrvState& s = drv_state();
  for (uint32_t core = 0; core < 2; ++core) {
    const DrvCoreSave& c = s.core_save[core];
    set_core_pair(core, kMasterLeft, c.master[0], c.master[1]);
    set_core_pair(core, kBLeft, c.b_volume[0], c.b_volume[1]);
    set_mix_word(core, c.mix_word);
    for (uint32_t i = 0; i < 4; ++i) sceSdSetSwitch(uint16_t(kSwitches[i] | core), c.switches[i]);
    SoundUnimplemented1178();
  }
  return 0;
}

// Refusals come before any transfer starts: -1 for a size above 0xffff0, -2 for a mode other than
// 0 or 1. The mode picks the call that starts the transfer and must pick the matching status call
// too.
int32_t dma_to_game(const uint8_t* block) {
  const uint32_t size = word(block, 4);
  const uint32_t mode = word(block, 6);
  if (size > kDmaMaxSize) return -1;
  if (mode > 1) return -2;
  const SifDmaEntry entry{word(block, 2), word(block, 3), size, word(block, 5)};
  const uint32_t id = mode == 0 ? sceSifSetDma(&entry, 1) : SifUnimplemented275(&entry, 1);
  // Spins until the status turns negative, so the game's call does not return while the transfer
  // is under way. An id of 0 skips the wait.
  while (id != 0 && (mode == 0 ? SifGetDmaStatus(id) : SifGetDmaStatusAlt(id)) >= 0) {
  }
  return 0;
}

// Bit 15 of the argument is ignored: 0x8003 clears slot 3, while 32 gives -1. The whole record is
// zeroed first, since doing it later would wipe the two defaults; the zero header is what makes
// later tone lookups fail.
int32_t clear_slot(uint32_t arg) {
  const uint32_t slot = arg & kSlotArgMask;
  if (slot >= kDrvBankSlots) return -1;
  SoundBankRecord& r = drv_state().slots[slot];
  r = SoundBankRecord{};
  r.body_base = kDrvClearedBodyBase;
  for (uint8_t& b : r.bytes) b = 0xff;
  return 0;
}

uint16_t channel() {
  const uint16_t c = drv_state().dma_channel;
  return c == 0xffff ? 0 : c;
}

// Answers -1 for a zero source, address or length, -2 for a negative channel and -3 when the
// library refuses; a non-negative library answer becomes 0.
int32_t send_to_sound_memory(const uint8_t* block) {
  const uint32_t source = word(block, 2), address = word(block, 3), length = word(block, 4);
  if (source == 0 || address == 0 || length == 0) return -1;
  // Read as signed, so a stored 0x8000 to 0xfffe is refused; command 0x07 itself stores only 0 or
  // 1.
  const auto ch = int16_t(channel());
  if (ch < 0) return -2;
  if (sceSdVoiceTrans(ch, 0, source, address, length) < 0) return -3;
  SoundDriverStubA();
  return 0;
}

// Mode 0 changes only the effect volume and mode 1 replaces the effect; other modes change nothing
// and still answer 0.
int32_t set_effect(const uint8_t* block) {
  const uint32_t core = word(block, 2);
  if (core > 1) return -1;
  const auto type = int32_t(word(block, 3));
  const auto left = uint16_t(word(block, 4)), right = uint16_t(word(block, 5));
  const uint32_t mode = word(block, 6);
  if (mode == 0) {
    set_core_pair(core, kEffectLeft, left, right);
  } else if (mode == 1) {
    // The effect volume stays at zero while the type changes and is raised only afterwards. Type
    // -1 stops here, leaving the volume at zero.
    set_core_pair(core, kEffectLeft, 0, 0);
    SoundSetCoreAttr();  // effect off
    if (type != -1) {
      drv_state().effect[core] = DrvCoreEffect{type, 0, 0};
      SoundSetCoreAttr();  // the type on the core's effect area
      set_core_pair(core, kEffectLeft, left, right);
      SoundSetCoreAttr();  // effect on
    }
  }
  return 0;
}

// Voices 0-47 run across both masks: with 24 voices a core, voice 30 is bit 6 of masks[1]. The
// callback is a plain function pointer and cannot capture, so extra data travels through arg.
void for_each_voice(const uint32_t masks[2], void (*fn)(uint32_t voice, uint32_t arg),
                    uint32_t arg) {
  for (uint32_t v = 0; v < kDrvVoices; ++v)
    if (masks[v / kSoundVoicesPerCore] & (1u << (v % kSoundVoicesPerCore))) fn(v, arg);
}

void key_off_masks(const uint32_t masks[2]) {
  key_off(0, masks[0]);
  key_off(1, masks[1]);
}

// Bit 30 of the mode is tested first and wins over bit 31. With bit 30 the envelope is rewritten
// before the key-off, so the release uses it: mode 0x4000000a gives 0x1fca. With bit 31 alone the
// voices are keyed off as they are. With neither, no key-off is sent and only the volume words
// change: mode 0x10 writes 0xe010 to both sides.
int32_t release_voices(const uint8_t* block) {
  const uint32_t masks[2] = {word(block, 2) & kAllVoices, word(block, 3) & kAllVoices};
  const uint32_t mode = word(block, 4);
  if (mode & (1u << 30)) {
    for_each_voice(
        masks,
        [](uint32_t v, uint32_t m) { set_envelope(v, 0x000f, uint16_t(0x1fc0 | (m & 0x1f))); },
        mode);
    key_off_masks(masks);
  } else if (!(mode & (1u << 31))) {
    for_each_voice(
        masks,
        [](uint32_t v, uint32_t m) {
          const auto level = uint16_t((m & 0xff) | 0xe000);
          sceSdSetParam(uint16_t(kVolumeLeft | voice_word(v)), level);
          sceSdSetParam(uint16_t(kVolumeRight | voice_word(v)), level);
        },
        mode);
    // A command naming no voice leaves the earlier fade masks in place.
    if (masks[0] | masks[1]) {
      drv_state().fade_masks[0] = masks[0];
      drv_state().fade_masks[1] = masks[1];
    }
  } else {
    key_off_masks(masks);
  }
  return 0;
}

// Copies the driver's own record of each voice, then replaces the address with the chip's current
// one, so that replay_voices resumes there and not at the sample's start.
int32_t pause_voices(const uint8_t* block) {
  const uint32_t masks[2] = {word(block, 2) & kAllVoices, word(block, 3) & kAllVoices};
  for_each_voice(
      masks,
      [](uint32_t v, uint32_t) {
        DrvState& s = drv_state();
        s.saved[v] = s.voices[v];
        s.saved[v].paused |= 0x80;
        s.saved[v].address = current_address(v);
      },
      0);
  // Key-off comes last, since the addresses have to be read before the voices are stopped.
  key_off_masks(masks);
  return 0;
}

// Reloads every named voice from the save area without testing its paused mark, so the masks
// should name only voices that pause_voices saved. Registers are written between key-off and
// key-on, and the answer is the second core's mask.
int32_t replay_voices(const uint8_t* block) {
  const uint32_t masks[2] = {word(block, 2) & kAllVoices, word(block, 3) & kAllVoices};
  key_off_masks(masks);
  for_each_voice(
      masks,
      [](uint32_t v, uint32_t) {
        const DrvVoiceState& saved = drv_state().saved[v];
        set_start_address(v, saved.address);
        set_pitch(v, saved.pitch);
        set_envelope(v, saved.envelope1, saved.envelope2);
        set_volume_pair(v, uint16_t(saved.volume >> 16), uint16_t(saved.volume));
        set_mix_switches(v, saved.mix);
      },
      0);
  key_on(0, masks[0]);
  key_on(1, masks[1]);
  return int32_t(masks[1]);
}

// The voices are cut while the master volume is zero. It then returns to 0x3fff, not to the level
// it had before.
int32_t timer_change(const uint8_t* block) {
  DrvState& s = drv_state();
  s.timer = word(block, 2);
  for (uint32_t core = 0; core < 2; ++core) set_core_pair(core, kMasterLeft, 0, 0);
  key_off_all();
  s.running = 0;
  for (uint32_t core = 0; core < 2; ++core) set_core_pair(core, kMasterLeft, kLoudest, kLoudest);
  return 0;
}

// Refreshes the playing masks on each call, so the game reads them as they are now.
uint32_t status_answer() {
  DrvState& s = drv_state();
  playing_masks(s.status);
  return addr_of(s.status);
}

bool report_unknown(uint32_t command) {
  DbgPrintf("Sound Driver: command 0x%x has no handler\n", unsigned(command));
  DbgReportOnce(kSource, kLineUnknown);
  return true;
}

}  // namespace

}  // namespace drv

// Keeps the master volume at zero until the voices are off and both effects are reset. Clearing
// the slots means each bank must be registered again before its tones can be found.
void drv_initialise() {
  using namespace drv;
  DrvState& s = drv_state();
  s.running = 0;
  for (uint32_t core = 0; core < 2; ++core) set_core_pair(core, kMasterLeft, 0, 0);
  key_off_all();
  for (uint32_t core = 0; core < 2; ++core) {
    sceSdSetAddr(uint16_t(kEffectAreaEnd | core), kSoundMemoryBytes - 1);
    s.effect[core] = DrvCoreEffect{kEffectTypeDefault, 0, 0};
    SoundSetCoreAttr();  // effect off
  }
  for (uint32_t core = 0; core < 2; ++core) set_core_pair(core, kMasterLeft, kLoudest, kLoudest);
  for (uint32_t slot = 0; slot < kDrvBankSlots; ++slot) clear_slot(slot);
  for (uint32_t core = 0; core < 2; ++core) SoundSetCoreAttr();  // effect on
  SoundSetCoreAttr();  // core attribute 10 = 0x880
}

namespace drv {

void run_queued(uint32_t code, const uint8_t* block) {
  DrvState& s = drv_state();
  const uint32_t command = code >> 16, arg = code & 0xffff;
  int32_t r = 0;
  switch (command) {
    case 0x00:
      break;
    case 0x01:
      r = save_cores();
      break;
    case 0x02:
      r = restore_cores();
      break;
    case 0x05:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x0e:
    case 0x0f:
      break;
    case 0x09:
      r = drv_register_bank(arg & kSlotArgMask, block);
      break;
    case 0x12:
      // Only the low byte selects the slot, and one past the end answers 0: argument 0x0120 means
      // slot 32.
      r = int32_t((arg & 0xff) < kDrvBankSlots ? s.slots[arg & 0xff].status : 0);
      break;
    case 0x13:
      s.status_record[0] = s.master_volume;
      s.status_record[1] = s.output_mode;
      // Returns early because the result is already an address, which the store after the switch
      // would overwrite with r.
      s.result = addr_of(s.status_record);
      return;
    case 0x23:
      if (word(block, 2) <= 0xff)
        s.master_volume = uint8_t(word(block, 2));
      else
        r = -1;
      break;
    case 0x24:
      // Accepts a voice number within one core and stores it as a voice of the second: 4 becomes
      // 28 with 24 voices a core.
      if (word(block, 2) < kSoundVoicesPerCore)
        s.first_dynamic_voice = uint8_t(word(block, 2) + kSoundVoicesPerCore);
      else
        r = -1;
      break;
    case 0x25:
      r = release_voices(block);
      break;
    case 0x30:
      r = int32_t(drv_play_block(block));
      break;
    case 0x32:
      key_off(0, word(block, 2));
      key_off(1, word(block, 3));
      break;
    case 0x33:
      set_mix_word(0, uint16_t(word(block, 2)));
      set_mix_word(1, uint16_t(word(block, 3)));
      r = 1;
      break;
    case 0x34:
      r = pause_voices(block);
      break;
    case 0x35:
      r = replay_voices(block);
      break;
    default:
      // These numbers are accepted silently with result 0; others without a case are reported and
      // also give 0.
      if ((command >= 0x16 && command <= 0x22) || (command >= 0x26 && command <= 0x2e)) break;
      report_unknown(command);
      break;
  }
  s.result = uint32_t(r);
}

uint32_t run_direct(uint32_t code, const uint8_t* block, bool has_block) {
  DrvState& s = drv_state();
  const uint32_t command = code >> 16, arg = code & 0xffff;
  switch (command) {
    case 0x03:
      return answer(uint32_t(dma_to_game(block)));
    case 0x04:
      s.game_status = word(block, 2);
      // The result word receives the status area's address, so the game follows two addresses
      // here, while command 0x31 returns the area itself.
      return answer(addr_of(s.status));
    case 0x06:
    case 0x26:
    case 0x27:
    case 0x2c:
      // The result word is left untouched, so the game can read what the last command stored.
      return addr_of(&s.result);
    case 0x07:
      // A channel above 1 is ignored, yet the answer is still 0.
      if (word(block, 2) <= 1) s.dma_channel = uint16_t(word(block, 2));
      return answer(0);
    case 0x08:
      DbgReportOnce(kSource, kLineAssert);
      drv_initialise();
      return answer(0);
    case 0x09:
      // Passing null when no block came makes the registration answer -1 and leave the slot alone,
      // where a block of zeros would be taken for a record.
      return answer(
          uint32_t(drv_register_bank(arg & kSlotArgMask, has_block ? block : nullptr)));
    case 0x0a:
      return answer(uint32_t(clear_slot(arg)));
    case 0x10:
      return 0;
    case 0x11:
      return answer(uint32_t(send_to_sound_memory(block)));
    case 0x14:
      return answer(uint32_t(set_effect(block)));
    case 0x15:
      if (word(block, 2) <= 1) {
        s.output_mode = uint8_t(word(block, 2));
        return answer(0);
      }
      return answer(uint32_t(-1));
    case 0x2f:
      return answer(uint32_t(timer_change(block)));
    case 0x31:
      return status_answer();
    case 0xfe:
      drv_queue_reset();
      return answer(0);
    default:
      report_unknown(command);
      return answer(0);
  }
}

}  // namespace drv
