// Beacons (kind 0): a light column over a place with a ring of sprites (kind 2) and motes
// (kind 1) that rise or fall through it; they wait for their game flag, shine, then fade.
#include "game/effect/fx11_beacon.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "base/calc.h"
#include "class/c_vram.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/sound/sound_services.h"

namespace fx11 {

namespace {

constexpr uint32_t BeaconColours[4] = {0x608080, 0x806536, 0x683880, 0x378043};
constexpr uint32_t BeaconSounds[5] = {0x1506080f, 0x1606080f, 0x1706080f, 0x1806080f,
                                      0x1906080f};
constexpr uint32_t BeaconSoundsB[5] = {0x1006080f, 0x1106080f, 0x1206080f, 0x1306080f,
                                       0x1406080f};
constexpr uint32_t kFlagMode0 = 3198, kFlagMode1 = 3199;
constexpr uint8_t kChildBank = 2;
constexpr uint32_t kRingSprites = 32;
// 32 sprites x 128 = 4096 angle units, one full turn; the count and the spacing must change
// together.
constexpr int32_t kRingSpacing = 128;
constexpr uint32_t kRectBlock = 80;
constexpr uint8_t kShownAlpha = 96, kAlphaStep = 3;
constexpr uint16_t kEmitSteps = 120;
constexpr uint32_t kMoteSoundFlags = 4;

// Modes 0 and 1 go from waiting to rising, and beacon_step does not move them on from there.
// Higher modes skip to emitting, then done.
enum BeaconState : uint8_t { kWaiting = 0, kRising = 1, kEmitting = 2, kDone = 3 };

// Beacon bytes.
struct BeaconFields {
  BeaconSetup s;  // bytes 0-7; the column top sits at 24 (below)
  float radius;   // 8
  uint16_t mote_timer;
  uint16_t emit_left;
};
static_assert(offsetof(BeaconFields, radius) == kBeaconRadiusAt);
// Lies beyond the 16 bytes of BeaconFields, so it is read and written by offset.
constexpr uint32_t kColumnTopAt = 24;

// Modes 0 and 1 end a mote at the height in limit; higher modes end it when its alpha is used up,
// and leave limit and top at 0.
struct MoteFields {
  uint8_t mode, top, step, pad;
  float limit, speed, accel;
};
struct RingFields {
  emu::cptr<EffectInstance> parent;
  uint8_t add, shift;
};

BeaconFields& beacon(EffectInstance* e) {
  return *std::launder(reinterpret_cast<BeaconFields*>(e->parameters));
}
template <typename T>
T& as(EffectInstance* e) {
  return *std::launder(reinterpret_cast<T*>(e->parameters));
}

void request(uint32_t id, EffectInstance* e, uint32_t flags) {
  se_request(id, int32_t(emu::to_addr(e)), &e->position, flags, 0, 0, 0);
}

EffectInstance* ring_sprite(EffectInstance* b, uint16_t scale, int16_t depth, uint8_t draw_kind,
                            uint8_t add, uint8_t shift, const Vec4& at) {
  Rand rnd = main_rand();
  EffectInstance* s = create(kRingSprite, kChildBank, kPlacedCategory);
  if (!s) return nullptr;
  s->flags = kEffectVisible;
  // The alpha starts at 0; ring_sprite_step derives it from the beacon's.
  s->colour = b->colour & 0x00ffffffu;
  effect_frame_list(s, 5);
  s->scale = scale;
  s->rotation = uint16_t(rnd.r(0xfff));
  s->depth_bias = depth;
  s->draw_kind = draw_kind;
  RingFields& r = as<RingFields>(s);
  r.parent = b;
  r.add = add;
  r.shift = shift;
  s->position = at;
  return s;
}

void set_up(EffectInstance* e) {
  BeaconFields& f = beacon(e);
  const uint8_t mode = f.s.mode;
  if (mode <= 1) {
    // Returning here leaves the state at waiting, so the flag is tested again on the next step and
    // nothing has been set up yet.
    if (f.s.flag_wait && !game_flag_test(mode == 0 ? kFlagMode0 : kFlagMode1)) return;
    e->state[0] = kRising;
  } else {
    e->state[0] = kEmitting;
  }
  Rand rnd = main_rand();
  const bool textured = bank_of(e) == kBeaconTexturedBank;
  e->flags |= kEffectVisible;
  e->draw = effect_routine_id(textured ? column_draw_textured : column_draw);
  f.radius = f.s.wide ? 100.0f : 45.0f;
  // The index wraps at four: colour 5 takes entry 1. The table words have no alpha, so this
  // assignment must come before set_alpha.
  e->colour = BeaconColours[f.s.colour & 3];
  e->angle_y = int16_t(rnd.r(0xfff));
  // The alpha must be above 0 before the ring is made, because ring sprites kill themselves when
  // their beacon's alpha is 0.
  if (e->state[0] == kRising) {
    set_alpha(e, kAlphaStep);
  } else {
    set_alpha(e, kShownAlpha);
    f.emit_left = kEmitSteps;
  }
  if (!f.s.no_ring) {
    for (uint32_t k = 0; k < kRingSprites; ++k) {
      // Sprite 8 stands 8 x 128 = 1024 units on, a quarter turn from the first.
      const int32_t a = e->angle_y + kRingSpacing * int32_t(k);
      const Vec4 at{e->position.x + f.radius * calc_sin(a), e->position.y,
                    e->position.z + f.radius * calc_cos(a), e->position.w};
      ring_sprite(e, 80, -20, 1, 8, 2, at);
    }
  }
  if (mode == 1) {
    Vec4 at = e->position;
    at.y = get<float>(e, kColumnTopAt);
    // With add 0 and shift 0 this large sprite at the column top takes the beacon's alpha
    // unchanged.
    ring_sprite(e, 2560, -40, 6, 0, 0, at);
  }
  // The limit is the length of both sound tables; the default 0xff therefore means silence.
  if (f.s.sound < 5) {
    if (f.s.sound_bits & 1) request(BeaconSounds[f.s.sound], e, 0);
    if (f.s.sound_bits & 2) request(BeaconSoundsB[f.s.sound], e, 0);
  }
  if ((f.s.sound_bits & 4) && textured) {
    // If the heap has no block, the buffer is not set here, and beacon_step links layers only when
    // there is one.
    if (void* block = heap_alloc(game_heap(), kRectBlock, 16)) {
      e->buffer = emu::to_addr(block);
      UvRect* r = static_cast<UvRect*>(block);
      uv_rect_init(&r[0], e->texture.get(), 0, 0, 128, 56, 0, 384);
      uv_rect_init(&r[1], e->texture.get(), 0, 72, 128, 56, 0, 256);
    }
  }
}

void make_mote(EffectInstance* b, bool fading) {
  BeaconFields& f = beacon(b);
  Rand rnd = main_rand();
  EffectInstance* m = create(kMote, kChildBank, kPlacedCategory);
  // The timer is not touched on failure, so the next step tries again.
  if (!m) return;
  MoteFields& mf = as<MoteFields>(m);
  m->flags = kEffectVisible;
  m->colour = b->colour & 0x00ffffffu;
  effect_frame_list(m, 8);
  m->scale = uint16_t(16 + rnd.r(7));
  m->rotation = uint16_t(rnd.r(0xfff));
  m->depth_bias = -10;
  m->draw_kind = 1;
  mf.mode = f.s.mode;
  const int32_t a = int32_t(rnd.r(0xfff));
  const float d = 0.9f * rnd.frac() * f.radius;
  m->position = Vec4{b->position.x + calc_sin(a) * d, b->position.y,
                     b->position.z + calc_cos(a) * d, b->position.w};
  // A fading mote starts near its full alpha at the beacon's height and moves away from it, up in
  // mode 2 and down in the other modes that emit.
  if (fading) {
    set_alpha(m, 112 + rnd.r(7));
    mf.limit = 0;
    mf.top = 0;
    mf.step = uint8_t(2 + rnd.r(1));
    const float v = 2.0f + 2.0f * rnd.frac();
    mf.speed = f.s.mode == 2 ? v : -v;
    // The acceleration opposes the speed and would stop the mote after about 200 steps. An alpha
    // of 112 falling by 2 is gone in 56, so it slows but does not turn back.
    mf.accel = -0.005f * mf.speed;
  } else {
    mf.limit = b->position.y;
    mf.top = uint8_t(112 + rnd.r(7));
    mf.step = uint8_t(2 + rnd.r(1));
    const float rise = f.s.tall ? 585.0f : 45.0f + rnd.frac() * 135.0f;
    // The mote starts away from the beacon and travels to its height. In mode 1 a tall beacon at y
    // 1840 starts it at 1255 and lets it climb; mode 0 starts it above and lets it fall.
    m->position.y += f.s.mode == 1 ? -rise : rise;
    const float v = 0.2f + 0.2f * rnd.frac(), g = 0.15f + 0.15f * rnd.frac();
    mf.speed = f.s.mode == 1 ? v : -v;
    mf.accel = f.s.mode == 1 ? g : -g;
  }
  // A tall beacon makes a mote on every step; others may pause between two, by chance.
  f.mote_timer = f.s.tall ? 0 : uint16_t(rnd.r(1));
  if ((f.s.sound_bits & 2) && f.s.sound < 5) request(BeaconSoundsB[f.s.sound], m, kMoteSoundFlags);
}

void motes(EffectInstance* e, bool fading) {
  BeaconFields& f = beacon(e);
  if (f.mote_timer == 0)
    make_mote(e, fading);
  else
    --f.mote_timer;
}

}  // namespace

// Only stores the choices; look, ring and sounds are made by set_up on a later beacon_step.
EffectInstance* spawn_beacon(const Vec4& position, const BeaconSetup& s, float column_top) {
  const uint8_t bank =
      effect_data_find(effect_key(kBeaconTexturedBank, 0)) ? kBeaconTexturedBank : 0;
  EffectInstance* e = create(kBeacon, bank, kPlacedCategory);
  if (!e) return nullptr;
  e->position = position;
  BeaconFields& f = beacon(e);
  f.s = s;
  put<float>(e, kColumnTopAt, column_top);
  return e;
}

void beacon_step(EffectInstance* e) {
  BeaconFields& f = beacon(e);
  switch (e->state[0]) {
    case kWaiting:
      set_up(e);
      break;
    case kRising:
      set_alpha(e, std::min<uint32_t>(alpha(e) + kAlphaStep, kShownAlpha));
      motes(e, false);
      break;
    case kEmitting:
      // Motes are made for 120 steps, then the alpha falls from 96 by 3 and reaches 0 on the 32nd
      // step. The kill comes one step later, in the done state.
      if (f.emit_left) {
        motes(e, true);
        --f.emit_left;
      } else if (alpha(e) > kAlphaStep) {
        set_alpha(e, alpha(e) - kAlphaStep);
      } else {
        set_alpha(e, 0);
        e->state[0] = kDone;
      }
      break;
    default:
      // The layer records would outlive the block that the kill frees.
      kill(e);
      return;
  }
  if (e->buffer) {
    UvRect* r = emu::to_ptr<UvRect>(e->buffer);
    uv_rect_link(&g_ScrollLayers, &r[0]);
    uv_rect_link(&g_ScrollLayers, &r[1]);
  }
}

void mote_step(EffectInstance* e) {
  MoteFields& f = as<MoteFields>(e);
  if (f.mode > 1) {
    // Tested before the subtraction, which would otherwise wrap.
    if (alpha(e) <= f.step) {
      kill(e);
      return;
    }
    e->position.y += f.speed;
    f.speed += f.accel;
    set_alpha(e, alpha(e) - f.step);
    return;
  }
  e->position.y += f.speed;
  // Mode 0 falls on to the limit and mode 1 climbs to it, so the comparison turns round with the
  // mode.
  if (f.mode == 0 ? e->position.y <= f.limit : e->position.y >= f.limit) {
    kill(e);
    return;
  }
  f.speed += f.accel;
  if (alpha(e) < f.top) set_alpha(e, std::min<uint32_t>(alpha(e) + f.step, f.top));
}

void ring_sprite_step(EffectInstance* e) {
  RingFields& r = as<RingFields>(e);
  // A placed record of this kind carries no beacon: its parent bytes are whatever the list held.
  const EffectInstance* p = effect_pool_holds(r.parent.addr) ? r.parent.get() : nullptr;
  const uint8_t pa = p ? alpha(p) : 0;
  // A missing beacon and a fully faded one end the sprite alike. Otherwise a ring sprite with
  // shift 2 and add 8 shows 96 / 4 + 8 = 32 under a full beacon.
  if (pa == 0) {
    kill(e);
    return;
  }
  set_alpha(e, uint32_t((pa >> r.shift) + r.add));
}

}  // namespace fx11

int32_t fx11_spawn_glints(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
  using namespace fx11;
  static const Vec4 BeaconPoints[4] = {{996.5f, 1000, 1500, 1},
                                       {2203.5f, 1000, 1500, 1},
                                       {1600, 1000, 1877.5f, 1},
                                       {1600, 1000, 1122.5f, 1}};
  const uint8_t c[4] = {c0, c1, c2, c3};
  int32_t made = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    // Zero leaves the place out; other values choose the colour, of which set_up uses the low two
    // bits.
    if (!c[i]) continue;
    BeaconSetup s;
    s.sound = uint8_t(i + 1);
    s.flag_wait = 1;
    s.sound_bits = 3;
    s.colour = c[i];
    if (spawn_beacon(BeaconPoints[i], s)) ++made;
  }
  BeaconSetup s;
  // The centre beacon takes sound 0, which the four above leave free by using 1 to 4.
  s.sound = 0;
  s.mode = 1;
  s.flag_wait = 1;
  s.sound_bits = 7;
  s.tall = s.wide = 1;
  s.no_ring = 1;
  if (spawn_beacon(Vec4{1600, 1840, 1500, 1}, s, 1005.0f)) ++made;
  return made;
}
