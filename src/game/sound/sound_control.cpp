// The sound manager's control switch, the driver start-up and the per-frame sound update.
#include <cstring>

#include "DRIVER/drv_servers.h"
#include "base/snd_iface.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/sif.h"

namespace {

// Brings the sound driver up, resets the manager between areas and runs the per-frame update.
// snd_control is the switch: command 0 loads the driver and sets defaults, command 1 then sets up
// effects, buffers and an empty bank table, and the later commands pick the listener or release
// voices and banks. Bank slots from 8 up are a stack over one stretch of sound memory, tracked by
// the next slot, the remaining budget and the next address. snd_frame is the regular path, ending
// in se_frame_send and the ambient update.
constexpr const char* kModule = "cdrom0:\\IMAGE\\MODULES\\SNDDRV.IRX;1";
constexpr int kLoadRetries = 1000;
constexpr uint32_t kAllVoices = 0xffffff;
constexpr uint32_t kFirstDynamicSlot = 8;
// Counted in units of 16 bytes: 0x14500 units are 0x145000 bytes, so the area from 0xb0000 ends at
// 0x1f5000.
constexpr uint32_t kDynamicBudget = 0x14500;
constexpr uint32_t kDynamicAddress = 0xb0000;
constexpr uint32_t kDynamicKind = 2;
constexpr uint32_t kDopplerOffBit = 1u << 28;
constexpr uint8_t kListenerFixed = 0x80;
constexpr uint8_t kNoVoice = 255;
constexpr const char* kSource = "base\\mxsnd_e";
constexpr int kLineBuffers = 300;
constexpr uint32_t kEffectKeep = 11;

void clear_voices(uint32_t first, uint32_t end) {
  SoundManager& m = sound_manager();
  for (uint32_t v = first; v < end; ++v) m.voices[v] = SeVoiceRecord{};
}

void unregister(SeBankRecord& b) {
  // Three 0xff bytes form the key that binding skips. Kind and body_units stay, because
  // snd_control's command 6 needs them to give the memory back.
  std::memset(b.key, 0xff, sizeof b.key);
  b.slot = -1;
}

void rewind_dynamic(SoundManager& m) {
  m.next_dynamic_slot = kFirstDynamicSlot;
  m.dynamic_budget = kDynamicBudget;
  m.dynamic_address = kDynamicAddress;
}

void start_up() {
  SoundManager& m = sound_manager();
  // Comes first: the volume, output mode and reservation calls below talk to the driver's servers.
  snd_load_driver();
  // The two -1 values leave the other volumes untouched.
  snd_set_volumes(240, -1, -1);
  snd_set_output_mode(0);
  snd_reserve_voices(kAllVoices, kAllVoices);
  // Leaves voices 0-7 of core 0 out of the dynamic set.
  se_set_dynamic_voices(0xffff00, kAllVoices);
  se_set_voice_stride(6);
  m.listener_code = kListenerFixed;
  m.music_id = -1;
  for (BgmChannel& c : m.channels) c = BgmChannel{0, -1, 0, 0};
  m.current_channel = 0;
  m.doppler_factor = 10.0f;
  m.playing_mask[0] = m.playing_mask[1] = 0;
  m.effects_option = 1;
  m.pause_flags = 0;
}

// The slots' entry-table areas and the sound-side buffers, once for the run. Without every
// sound-side buffer no bank loads (one report).
void allocate_buffers(SoundManager& m) {
  // Each buffer is requested only while its address is 0, so running this again keeps those
  // already held.
  if (m.entry_areas == 0) {
    void* areas = emu::console_static_bytes(uint64_t(kSeBanks) * kSeEntryAreaBytes, 16);
    m.entry_areas = areas ? emu::to_addr(areas) : 0;
  }
  bool complete = m.entry_areas != 0;
  for (uint32_t& b : m.header_buffers) {
    if (b == 0) b = sceSifAllocIopHeap(kSeHeaderBytes);
    complete = complete && b != 0;
  }
  if (m.staging_buffer == 0) m.staging_buffer = sceSifAllocIopHeap(kSePieceBytes);
  if (m.second_buffer == 0) m.second_buffer = sceSifAllocIopHeap(kSePieceBytes);
  if (!complete || m.staging_buffer == 0 || m.second_buffer == 0) {
    DbgReportOnce(kSource, kLineBuffers);
    m.staging_buffer = 0;  // a load now fails as a bank that does not fit
  }
}

void after_start_up() {
  SoundManager& m = sound_manager();
  snd_core_effect_set(0, 5, 100, 100);
  EmuWaitVSync(0);
  EmuWaitVSync(0);
  snd_core_effect_set(1, 5, 100, 100);
  EmuWaitVSync(0);
  EmuWaitVSync(0);
  snd_dsp_config(0xf00, 0xfcc);
  allocate_buffers(m);
  rewind_dynamic(m);
  // Until this is set, snd_settings_apply ignores area settings and curve_level returns 0.
  m.curves = emu::to_addr(m.curve_area);
  for (SeBankRecord& b : m.banks) unregister(b);
  m.request_count = m.stop_count = 0;
}

void area_reset() {
  SoundManager& m = sound_manager();
  se_set_voice_stride(6);
  for (SeRequest& r : m.requests) r.is_new = 0;
  // Stops voices 0-7 of core 0 and all of core 1, the same voices whose records are cleared below.
  // The remaining core 0 voices play on.
  se_stop_voices(0xff, int32_t(kAllVoices));
  clear_voices(0, 8);
  clear_voices(kSeVoicesPerCore, kSeVoices);
  // Slots 0-7 keep their banks across areas. The rewind that follows makes the whole dynamic
  // stretch available again, so no slot above may stay registered.
  for (uint32_t slot = kFirstDynamicSlot; slot < kSeBanks; ++slot) unregister(m.banks[slot]);
  rewind_dynamic(m);
  m.ambient = 0;
}

}  // namespace

void snd_load_driver() {
  snd_iface_reset();
  snd_ee_server_start(10, 4096);
  snd_rpc_init(1, 4096);
  char args[256] = {};
  const int32_t length = snd_build_module_args(args, snd_module_params());
  int tries = 0;
  // Gives up after 1000 failed attempts and carries on with the steps below.
  while (sceSifLoadModule(kModule, length, args) < 0 && ++tries < kLoadRetries) {
  }
  // The driver is part of the program: loading its module hands its servers to the calls.
  drv_register_sif_servers();
  // Must follow the registration above, which provides the servers being bound.
  snd_bind_servers();
  snd_status_fetch();
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  snd_rpc_call(snd_code(0x07), emu::to_addr(&m.small_block));
  m.stop_mask[0] = m.stop_mask[1] = 0;
  std::memset(&m.block, 0, sizeof m.block);
  for (SeVoiceCommand& c : m.block.voices) c.voice = kNoVoice;
  m.distance_scale = 10000;
  for (SeDelayedSlot& s : m.delayed) s = SeDelayedSlot{};
  m.pause_flags = 0;
}

void snd_core_effect_set(int32_t core, int32_t type, int32_t depth_left, int32_t depth_right) {
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  // Any core with a nonzero low byte selects 1. A negative core does too, but also sends 0 in
  // header[6].
  m.small_block.header[2] = (core & 0xff) != 0 ? 1 : 0;
  m.small_block.header[3] = uint32_t(type);
  // Depths are sent shifted up by 8 bits, so 100 goes out as 25600.
  m.small_block.header[4] = uint32_t(depth_left << 8);
  m.small_block.header[5] = uint32_t(depth_right << 8);
  m.small_block.header[6] = core >= 0 ? 1 : 0;
  snd_rpc_call(snd_code(0x14), emu::to_addr(&m.small_block));
}

void snd_dsp_config(uint32_t core0, uint32_t core1) {
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  m.small_block.header[2] = core0;
  m.small_block.header[3] = core1;
  snd_cmd_push(snd_code(0x33), emu::to_addr(&m.small_block));
}

void snd_reserve_voices(uint32_t mask0, uint32_t mask1) {
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  m.small_block.header[2] = mask0;
  m.small_block.header[3] = mask1;
  snd_rpc_call(snd_code(0x06), emu::to_addr(&m.small_block));
}

void snd_seq_control(uint32_t slot, int32_t action, uint32_t value) {
  SoundManager& m = sound_manager();
  // The block is cleared for every command, so action 0's second send carries nothing over from
  // the first.
  auto send = [&](uint32_t command, uint32_t word2, uint32_t word3) {
    m.small_block = SeVoiceBlock{};
    m.small_block.header[0] = slot;
    m.small_block.header[2] = word2;
    m.small_block.header[3] = word3;
    snd_cmd_push(snd_code(command), emu::to_addr(&m.small_block));
  };
  switch (action) {
    case 0:
      send(0x17, 0, 0);
      send(0x18, 0, 0);
      break;
    case 1:
    case 2:
      send(0x19, 0, 11);
      break;
    case 3:
      send(0x18, 0, 0);
      break;
    case 4:
      send(0x1a, value, 0);
      break;
    default:
      break;
  }
}

void snd_control(int32_t command) {
  SoundManager& m = sound_manager();
  // Every command, even an unknown one, switches the surface layer off; it has to be turned on
  // again afterwards.
  m.surface_layer = 0;
  switch (command) {
    case 0:
      start_up();
      break;
    case 1:
      after_start_up();
      break;
    case 2:
      se_set_listener(m.listener_code);
      break;
    case 3:
      m.pause_flags = 0;
      m.music_id = -1;
      area_reset();
      break;
    case 4:
      area_reset();
      break;
    case 5:
      // Unlike the area reset, this silences both cores completely but leaves banks and queued
      // requests as they are.
      se_stop_voices(int32_t(kAllVoices), int32_t(kAllVoices));
      clear_voices(0, kSeVoices);
      break;
    case 6:
      // Every category-2 dynamic bank goes; the stack only shrinks over released banks at
      // its top, so a live bank above a released one keeps its memory.
      for (uint32_t slot = kFirstDynamicSlot; slot < kSeBanks; ++slot)
        if (m.banks[slot].key[0] == 2 && m.banks[slot].slot >= 0) unregister(m.banks[slot]);
      // With slots 8 and 10 released and 9 live, slot 10 is popped and the loop ends at 9. A
      // popped bank of 0x100 units returns 0x100 to the budget and moves the address back by
      // 0x1000.
      while (m.next_dynamic_slot > kFirstDynamicSlot) {
        SeBankRecord& top = m.banks[m.next_dynamic_slot - 1];
        if (top.slot >= 0 || top.kind != kDynamicKind) break;
        --m.next_dynamic_slot;
        m.dynamic_budget += top.body_units;
        m.dynamic_address -= top.body_units * 16;
        top.kind = 0;
      }
      break;
    default:
      break;
  }
}

void snd_frame() {
  SoundManager& m = sound_manager();
  if (m.pause_flags & kSePaused) {
    for (uint32_t v = 0; v < kSeVoices; ++v) {
      // Voices 8-22 get no update while paused; 23 does. The updates for the others reach
      // se_voice_update, which sends them zero levels during a pause.
      if (v >= 8 && v < 23) continue;
      const SeVoiceRecord& r = m.voices[v];
      if (r.busy) se_request(r.id, int32_t(r.param), nullptr, kSeUpdate, 0, 0, 0);
    }
  }
  m.doppler_off = (g_System.state_a & kDopplerOffBit) ? 1 : 0;
  // Comes after the pause updates and the Doppler switch so that both take effect in this frame's
  // send.
  se_frame_send();
  if (m.ambient != 0) se_ambient_update();
}

void snd_settings_apply(uint32_t data) {
  SoundManager& m = sound_manager();
  if (m.curves == 0) return;
  const auto* chunk = emu::to_ptr<const uint8_t>(data);
  // Type 11 is passed on as -1; both cores get the same type, and one depth byte serves left and
  // right.
  const int32_t type = chunk[2] == kEffectKeep ? -1 : chunk[2];
  const int32_t depth = chunk[3];
  snd_core_effect_set(0, type, depth, depth);
  snd_core_effect_set(1, type, depth, depth);
  // The curves start at byte 16, so the data must hold kSeCurveBytes beyond that point.
  std::memcpy(emu::to_ptr(m.curves), chunk + 16, kSeCurveBytes);
}
