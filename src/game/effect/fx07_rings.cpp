// Expanding rings (kind 21) that two weapon mains set off at their object.
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_common.h"

namespace {

using namespace fx07;

constexpr uint8_t kRingDraw = 12;
constexpr uint8_t kFade = 8;
constexpr float kBelow = 140.0f;

struct RingParams {
  uint8_t row;  // the type, 0-4
  uint8_t member;
  uint8_t pad[2];
  float growth, growth_change, total;
  uint8_t rest[16];
};
static_assert(sizeof(RingParams) == sizeof(EffectInstance::parameters));
RingParams& ring_of(EffectInstance* e) { return *reinterpret_cast<RingParams*>(e->parameters); }

void ring_start(EffectInstance* e) {
  RingParams& q = ring_of(e);
  if (!effect_draw_buffer_create(e, kRingDraw)) {
    kill(e);
    return;
  }
  e->flags |= kEffectVisible;
  take_list(e, 7);
  auto* ring = emu::to_ptr<RingBuffer>(e->buffer);
  float early;
  if (q.row == 4) {
    ring->segment_exponent = 5;
    e->colour = 0x7090c060;
    e->angle_x = 0, e->angle_y = 1024, e->angle_z = 0;
    early = float(q.member) * 0.35f;
  } else {
    ring->segment_exponent = 4;
    e->colour = 0x7080ffff;
    early = float(q.member) * 0.3f;
    if (q.member == 0) {
      e->angle_x = 0, e->angle_y = 1024, e->angle_z = 0;
    } else {
      Rand rand = main_rand();
      const int16_t tilt = int16_t(128 + (rand.next() & 255));
      e->angle_x = (rand.next() & 1) ? tilt : int16_t(-tilt);
      const int16_t yaw = int16_t(rand.next() & 255);
      e->angle_y = (rand.next() & 1) ? int16_t(1152 + yaw) : int16_t(896 - yaw);
      e->angle_z = int16_t(rand.next() & 0xfff);
    }
  }
  q.growth = 1 - early;
  q.growth_change = (1 - early) * -0.02f;
  q.total = 0;
  e->state[0] = 1;
}

}  // namespace

namespace fx07 {

void ring(EffectInstance* e) {
  RingParams& q = ring_of(e);
  if (e->state[0] == 0) {
    ring_start(e);
    if (e->flags & kEffectKillAfter) return;
  } else if (alpha(e) >= kFade) {
    set_alpha(e, alpha(e) - kFade);
  } else {
    kill(e);
    return;
  }
  q.total += q.growth;
  q.growth += q.growth_change;
  auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  if (q.row == 4) {
    r->inner_radius = 3 * q.total;
    r->width = 9 * q.total;
  } else {
    r->inner_radius = (2.5f * float(q.row) + 5) * q.total;
    r->width = (7.5f * float(q.row) + 15) * q.total;
  }
}

}  // namespace fx07

int32_t fx07_spawn_k21(GameObject* object, uint8_t type) {
  Fx07CarrierView o;
  if (type > 4 || !fx07_carrier(object, &o)) return 0;
  const uint8_t rings = type == 4 ? 3 : 2;
  Vec4 at = o.position;
  if (type != 4) at.y -= kBelow;
  at.w = 1;
  int32_t made = 0;
  for (uint8_t i = 0; i < rings; ++i) {
    EffectInstance* e = effect_create(id(21, 5, 0), 0x400);
    if (!e) continue;
    e->position = at;
    ring_of(e).row = type;
    ring_of(e).member = i;
    ++made;
  }
  return made;
}
