// The three calls the game's code makes all over (and its tests double): a request, a stop and
// a stop by voice mask. They sit alone in this file so that a test's doubles replace them whole.
#include <cstring>

#include "base/snd_iface.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {
constexpr uint32_t kPriorityStart = 1u << 31;
constexpr uint32_t kPriorityBit26 = 1u << 26;
}  // namespace

void se_request(uint32_t id, int32_t param, const void* source, uint32_t flags, int32_t option,
                uint8_t spare, int32_t level) {
  SoundManager& m = sound_manager();
  if (id == kSeNoSound || m.request_count >= kSeRequests) return;
  SeRequest& r = m.requests[m.request_count++];
  r = SeRequest{};
  if (source != nullptr) {
    float p[4];
    std::memcpy(p, source, sizeof p);
    r.position = Vec4{p[0], p[1], p[2], 1.0f};
    r.cut_off = p[3];
  } else {
    r.cut_off = 1.0f;
    flags |= kSeNoPosition;
  }
  r.id = id;
  r.param = uint32_t(param);
  r.flags = flags;
  r.is_new = 1;
  r.option = int8_t(option);
  r.spare = int8_t(spare);
  r.level = uint32_t(level);
  r.priority = (id >> 24) | (flags & kSeUpdate ? 0 : kPriorityStart) |
               (flags & kSePriorityBit26 ? kPriorityBit26 : 0);
  r.velocity = flags & (kSeVelocityA | kSeVelocityB) ? int8_t(option) : 0;
}

void se_stop(uint32_t id, int32_t param) {
  SoundManager& m = sound_manager();
  if (m.stop_count >= kSeStops) return;
  m.stops[m.stop_count++] = SeStop{id, uint32_t(param)};
}

void se_stop_voices(int32_t a, int32_t b) {
  SoundManager& m = sound_manager();
  m.small_block = SeVoiceBlock{};
  m.small_block.header[2] = uint32_t(a);
  m.small_block.header[3] = uint32_t(b);
  snd_cmd_push(snd_code(0x32), emu::to_addr(&m.small_block));
}
