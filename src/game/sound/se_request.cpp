// The request side of the sound manager: requests and stops queued during the frame, their
// binding to the bank records, the listener and the small settings.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/snd_iface.h"
#include "class/c_motion_services.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

// Requests queued with se_request become sendable here: se_bind_requests walks the queue, matches
// the low 24 bits of each id to a registered bank and, while the surface layer is on, appends a
// companion sound. The rest changes state that the send and the volume law read later, such as the
// listener pointers, voice stride, volumes and the playing masks fetched from the driver. All of
// it lives in the one SoundManager returned by sound_manager().
constexpr uint32_t kKeyMask = 0xffffff;
constexpr uint32_t kNoKey = 0xffffff;
constexpr uint32_t kCompanionId = 0x1306090f;
constexpr uint32_t kCompanionBankKey = 0x06090f;
constexpr uint32_t kSurfaceCode = 0x0a0f;
constexpr uint32_t kSurfaceLayerBank = 3;
constexpr int8_t kCompanionCoarse = -2;

SoundManager* g_manager = nullptr;
uint32_t g_generation = 0;
SoundWorldLink g_link;

// The first key byte is the lowest: bytes 0f 09 06 read as 0x06090f, which is what id 0x1306090f
// leaves under kKeyMask.
uint32_t bank_key(const SeBankRecord& b) {
  return uint32_t(b.key[0]) | uint32_t(b.key[1]) << 8 | uint32_t(b.key[2]) << 16;
}

void bind(SeRequest& r) {
  SoundManager& m = sound_manager();
  for (uint32_t i = 0; i < kSeBanks; ++i) {
    const SeBankRecord& b = m.banks[i];
    // Failed and unregistered records carry no key.
    if (bank_key(b) == kNoKey || bank_key(b) != (r.id & kKeyMask)) continue;
    r.bank = uint8_t(i);
    r.bank_record = emu::to_addr(&b);
    r.entry_table = m.entry_tables[i];
    return;
  }
  // With no bank for its id the request is dropped by losing is_new, which also keeps
  // wants_companion from adding a layer to it.
  r.is_new = 0;
}

// Call it after bind, since it reads the bank and is_new that bind settles. Excluding the
// companion's own key ends the chain, because the appended copy is walked by the same loop.
bool wants_companion(const SeRequest& r) {
  return r.is_new && r.bank != kSurfaceLayerBank && (r.id & kKeyMask) != kCompanionBankKey &&
         (r.id & 0xffff) != kSurfaceCode;
}

}  // namespace

SoundManager& sound_manager() {
  // A changed generation means the static memory was set up anew, so the cached pointer is fetched
  // again and the motion lists are pointed back at the end marker.
  if (g_manager == nullptr || g_generation != emu::console_static_generation()) {
    g_manager = emu::console_static<SoundManager>(1);
    g_generation = emu::console_static_generation();
    if (g_manager != nullptr) {
      SoundManager& m = *g_manager;
      m.builtin_end_pair[0] = kSeNoSound;
      for (uint32_t& list : m.motion_key_lists) list = emu::to_addr(m.builtin_end_pair);
    }
  }
  return *g_manager;
}

void se_set_world_link(const SoundWorldLink& link) { g_link = link; }
const SoundWorldLink& se_world_link() { return g_link; }

void se_bind_requests() {
  SoundManager& m = sound_manager();
  // Companions appended on the way are bound when the walk reaches them.
  for (uint32_t i = 0; i < m.request_count; ++i) {
    SeRequest& r = m.requests[i];
    if (!r.is_new || r.id == kSeNoSound) continue;
    bind(r);
    if (!m.surface_layer || !wants_companion(r)) continue;
    if (m.request_count < kSeRequests) {
      SeRequest& c = m.requests[m.request_count++];
      c = r;
      c.id = kCompanionId;
      // Only the low byte of the priority follows the new id (0x13); the start and other high bits
      // stay those of the copied request.
      c.priority = (c.priority & ~0xffu) | (kCompanionId >> 24);
      c.bank_record = 0;
      c.entry_table = 0;
    }
    // Set after the copy, so only the original sound gets the coarse offset of -2. It applies even
    // when a full queue left no room for the companion.
    r.flags |= kSeCoarseOption;
    r.option = kCompanionCoarse;
  }
}

void se_set_listener(int32_t code) {
  SoundManager& m = sound_manager();
  Camera* camera = cam_game_camera();
  const uint32_t eye = camera ? emu::to_addr(&camera->eye) : 0;
  const uint32_t target = camera ? emu::to_addr(&camera->target) : 0;
  switch (code) {
    case 0:
      // The listener is kept as a pointer, not a copy, so later volume calculations read the
      // position as it stands then.
      m.listener_position = emu::cptr<Vec4>{eye};
      break;
    case 1:
      m.listener_position = emu::cptr<Vec4>{g_link.player_position ? g_link.player_position() : 0};
      break;
    case 2:
    case 128:
    case 129:
      m.fixed_point = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
      m.listener_position = emu::cptr<Vec4>{emu::to_addr(&m.fixed_point)};
      // With target and origin null, se_voice_volume_pan takes the facing angle as 0.
      m.listener_target = emu::cptr<Vec4>{};
      m.listener_origin = emu::cptr<Vec4>{};
      break;
    default:
      return;
  }
  if (code == 0 || code == 1) {
    m.listener_target = emu::cptr<Vec4>{target};
    m.listener_origin = emu::cptr<Vec4>{eye};
  }
  const bool player = code == 1 || code == 129;
  m.player_listener = player ? 1 : 0;
  // The code is not stored as given: 2 and 128 become 0, and 129 becomes 1.
  m.listener_code = player ? 1 : 0;
}

void se_set_voice_stride(uint32_t n) {
  SoundManager& m = sound_manager();
  m.stride = uint16_t(n);
  // A stride of 0 would try one voice forever: no candidates.
  m.candidates = n == 0 ? 0 : uint16_t(kSeVoicesPerCore / n);
}

void se_set_dynamic_voices(uint32_t mask0, uint32_t mask1) {
  sound_manager().dynamic_mask[0] = mask0;
  sound_manager().dynamic_mask[1] = mask1;
}

void se_set_doppler_factor(uint32_t n) { sound_manager().doppler_factor = float(n); }

void snd_set_volumes(int32_t effects, int32_t b, int32_t c) {
  SoundManager& m = sound_manager();
  // A negative argument leaves that volume as it was; a negative effects value also sends nothing
  // to the driver.
  if (b >= 0) m.volume_b = uint8_t(b);
  if (c >= 0) m.volume_c = uint8_t(c);
  if (effects < 0) return;
  m.master = uint8_t(effects);
  m.small_block = SeVoiceBlock{};
  m.small_block.header[2] = uint32_t(effects);
  snd_cmd_push(snd_code(0x23), emu::to_addr(&m.small_block));
}

void snd_set_output_mode(int32_t) {
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  // Whatever the option screen passes, the driver gets mode 1.
  m.small_block.header[2] = 1;
  snd_rpc_call(snd_code(0x15), emu::to_addr(&m.small_block));
}

void se_status_query() {
  SoundManager& m = sound_manager();
  const uint32_t reply = snd_rpc_call(snd_code(0x31), 0);
  std::memcpy(m.status_copy, emu::to_ptr(reply), sizeof m.status_copy);
  m.playing_mask[0] = m.status_copy[0];
  m.playing_mask[1] = m.status_copy[1];
}

void se_set_flag30() { sound_manager().pause_flags |= 1u << 30; }

void se_cancel_requests() {
  SoundManager& m = sound_manager();
  // Entries keep their ids but lose is_new. Queued stops are left alone.
  for (SeRequest& r : m.requests) r.is_new = 0;
  m.request_count = 0;
}

int32_t se_angle_to(const Vec4& from, const Vec4& to) {
  // With x as the first argument, angle 0 lies along +z and a target on +x is a quarter turn. Two
  // equal points give 0.
  const float radians = std::atan2(to.x - from.x, to.z - from.z);
  return int32_t(int64_t(radians * kRadiansToAngle)) & kAngleMask;
}

void se_play_fixed(int32_t value) {
  if (value == 1) se_request(0x0106080f, 0, nullptr, 0, 0, 0, 0);
}
