// The light orbs: kind 24 builds up (bowl and ring grow, the disc fades in, an impact with rays,
// then everything shrinks); kind 25 starts at full size with an impact, fades its disc and then
// its bowl. Both scatter rising glows, ray rings and colour-cycling sparkles while they live.
#include "game/effect2/fx31_orb.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace {

using namespace fx31::orb;
using fx2::kState;
using fx31::Rand;

// Drives both orbs through five timed states on one counter, which counts up through ramps and
// down through waits. Each step follows the owner first, sets up in state 0, runs its state and
// leaves tail for last; tail turns the orb to the camera, advances the frame counter and spawns
// the children asked for in bits. The child mask arrives in the frame counter's own parameter, so
// take_mask has to run before the first tail. The radius must be in the parameters before the
// first step.
constexpr uint16_t kAngleBits = 0xfff;
constexpr uint32_t kBlockBytes = sizeof(Block);
constexpr float kDiscShare = 0.9f, kSizeScale = 5.3f;
constexpr uint8_t kBank = 48, kWideEntry = 2, kNarrowChildEntry = 4;
constexpr uint32_t kImpactFlags = 257;
constexpr uint8_t kImpactHold = 16;
constexpr int16_t kLastGlowFrames = 25, kRayFrames = 4;

struct RectSpec {
  int32_t u, v, w, h, du, dv;
};
constexpr RectSpec kWideRects[2] = {{0, 0, 256, 128, 0, 1024}, {0, 128, 256, 128, 0, -768}};
constexpr RectSpec kNarrowRects[2] = {{0, 0, 128, 64, 0, 512}, {0, 64, 128, 64, 0, -384}};

// The scene particle's fields (kind 15).
constexpr uint32_t kMotion = 0, kStyle = 1, kFullAlpha = 2, kLoss = 3, kFadeIn = 6, kHold = 8,
                   kFadeOut = 10, kSizeChange = 12, kJoint = 16, kRingBuffer = 20, kCycle = 24;
constexpr uint8_t kOwnStyle = 255, kDecay = 1, kRingMotion = 4, kCycleMotion = 5;
constexpr uint8_t kCycleFlags = 0x72, kCycleStep = 1, kCycleDelay = 2;
constexpr uint32_t kSparkleColours = 32;
constexpr uint32_t kSparkleTable[kSparkleColours] = {
    0xbf205f, 0xce2c4f, 0xde3840, 0xee4431, 0xfe5122, 0xee5f19, 0xde6d11, 0xce7b08,
    0xbf8a00, 0xb39310, 0xa79c20, 0x9ba530, 0x90af40, 0x7fab5c, 0x6fa878, 0x5fa494,
    0x4fa1b0, 0x5296b3, 0x558cb7, 0x5882bb, 0x5b78bf, 0x586dc3, 0x5563c7, 0x5259cb,
    0x4f4fcf, 0x5747c5, 0x5f3fbb, 0x6737b1, 0x6f2fa7, 0x832b95, 0x972783, 0xab2371,
};

// The sparkles' colour cycle reads its table by console address: one copy in console memory.
uint32_t sparkle_table() {
  // The copy is made again when the generation of the console statics changes, so an address from
  // an earlier generation is not handed out. Within one generation the sparkles share a single
  // copy.
  static uint32_t* table = nullptr;
  static uint32_t generation = 0;
  if (table == nullptr || generation != emu::console_static_generation()) {
    table = emu::console_static<uint32_t>(kSparkleColours);
    std::copy(std::begin(kSparkleTable), std::end(kSparkleTable), table);
    generation = emu::console_static_generation();
  }
  return emu::to_addr(table);
}

int16_t counter(const EffectInstance* e) { return fx2::param_s16(e, kCounter); }
void set_counter(EffectInstance* e, int32_t v) { fx2::set_param_s16(e, kCounter, int16_t(v)); }
int16_t phase(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }
float value(const EffectInstance* e, uint32_t at) { return fx2::param_float(e, at); }
void set(EffectInstance* e, uint32_t at, float v) { fx2::set_param_float(e, at, v); }

// Half a turn over the phase: rise goes 0 to 1, fall 1 to 0.
int32_t turn(int32_t c, int32_t frames) { return c * 2048 / frames; }
// Callers use rise and fall only after count_up returned false, so frames is above c and the
// division in turn does not meet 0. Over 20 frames, frame 5 of a rise gives about 0.146 and frame
// 10 gives 0.5.
float rise(int32_t c, int32_t frames) { return (1.0f - calc_cos(turn(c, frames))) * 0.5f; }
float fall(int32_t c, int32_t frames) { return (1.0f + calc_cos(turn(c, frames))) * 0.5f; }

void set_scales(EffectInstance* e, float s) {
  set(e, kBowl, s);
  set(e, kWidth, s);
  set(e, kDisc, s);
}

void disc_sizes(EffectInstance* e, float scale) {
  if (Block* b = block(e))
    b->disc.height = b->disc.base_radius = value(e, kRadius) * scale * kDiscShare;
}

// Counts up toward the phase's end; true in the frame it gets there.
bool count_up(EffectInstance* e, uint32_t frames) {
  // A phase of 20 ends on the twentieth call and a phase of 0 on the first. The counter is not
  // reset at the end; to_wait loads the next value.
  const int16_t c = int16_t(counter(e) + 1);
  set_counter(e, c);
  return c >= phase(e, frames);
}
// Counts the wait down; true in the frame it steps to 0.
bool count_down(EffectInstance* e) {
  const int16_t c = int16_t(counter(e) - 1);
  set_counter(e, c);
  return c == 0;
}
// To the wait at `wait`, or past it when that is 0.
void to_wait(EffectInstance* e, uint32_t wait, uint8_t state) {
  // A wait of 0 has to be skipped, since count_down would step it to -1 and miss 0. With state 2
  // the orb then goes to state 3 with the counter at 0, just where the next ramp starts.
  set_counter(e, phase(e, wait));
  e->state[kState] = phase(e, wait) != 0 ? state : uint8_t(state + 1);
}

void take_mask(EffectInstance* e) {
  // The mask comes in the byte that later counts frames, so it is saved first and only then
  // cleared.
  e->state[kMaskByte] = e->parameters[kFrameCounter];
  fx2::set_param_s16(e, kFrameCounter, 0);
}

void impact(EffectInstance* e) {
  fx08_spawn_impact(&e->position, e->category, kImpactFlags, kImpactHold);
}

// Every frame first: an orb on an owner stands on its joint 0 and ends when the owner goes.
bool follow(EffectInstance* e) {
  if (!e->owner) return true;
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return false;
  e->position = fx2::joint_position(o, 0);
  return true;
}

// Every frame last.
void tail(EffectInstance* e, uint32_t bits) {
  e->angle_y = fx31::facing_yaw(e);
  if (Block* b = block(e)) {
    // The +z axis stands in when there is no camera, or when the camera sits exactly on the orb
    // and the length of 0 can't be divided by.
    Vec4 d{0, 0, 1, 0};
    if (const Camera* c = cam_game_camera()) {
      d = Vec4{c->eye.x - e->position.x, c->eye.y - e->position.y, c->eye.z - e->position.z, 0};
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = length > 0.0f ? fx2::scaled(d, 1.0f / length) : Vec4{0, 0, 1, 0};
    }
    b->disc.axis = d;
    fx31::link_rects(b->rects, 2);
  }
  // Raised before the children are made, so the first frame counts as 1 and, being odd, may emit a
  // glow.
  fx2::set_param_s16(e, kFrameCounter, int16_t(fx2::param_s16(e, kFrameCounter) + 1));
  if (bits != 0) fx31_orb_children(e, bits);
}

EffectInstance* particle(EffectInstance* orb, uint8_t entry, uint32_t list, uint32_t colour,
                         int16_t bias, uint8_t draw_kind, uint8_t motion) {
  const uint32_t id = uint32_t(kBank) | uint32_t(entry) << 8 | uint32_t(fx31::kFamily) << 16 |
                      uint32_t(fx31::kParticle) << 24;
  EffectInstance* p = effect_create(id, orb->category);
  if (p == nullptr) return nullptr;
  p->position = orb->position;
  p->owner = orb->owner;
  p->flags = kEffectVisible;
  effect_frame_list(p, list);
  p->colour = colour;
  p->rotation = uint16_t(Rand::bits(kAngleBits));
  p->depth_bias = bias;
  p->draw_kind = draw_kind;
  p->parameters[kMotion] = motion;
  p->parameters[kStyle] = kOwnStyle;
  p->parameters[kJoint] = 0;
  return p;
}

void rising_glow(EffectInstance* orb, uint8_t entry) {
  EffectInstance* p = particle(orb, entry, 6, 0x407f7f7f, -30, 1, kDecay);
  if (p == nullptr) return;
  p->scale = uint16_t(orb->scale + Rand::bits(31));
  p->parameters[kLoss] = 4;
  fx2::set_param_s16(p, kSizeChange, int16_t(p->scale / 4));
}

void ray_rings(EffectInstance* orb, uint8_t entry) {
  const float radius = value(orb, kRadius);
  for (int32_t n = 8; n >= 1; --n) {
    EffectInstance* p = particle(orb, entry, 7, 0x547f7f7f, 0, 12, kRingMotion);
    if (p == nullptr) continue;
    p->scale = 0;
    p->parameters[kLoss] = 3;
    p->parameters[kRingBuffer] = 5;
    const int32_t x = int32_t(Rand::bits(1023));
    p->angle_x = int16_t(n >= 4 ? x : -x);
    // n & 3 picks the quarter turn and the random bits a place within it, so the eight rings fall
    // two to each quarter; n = 6 gives 2048 to 3071.
    p->angle_y = int16_t(Rand::bits(1023) | uint32_t(n & 3) << 10);
    p->angle_z = 0;
    p->velocity = Vec4{radius * 0.8f, radius * 0.1f, 0, 0};
    const float r0 = Rand::r(), r1 = Rand::r(), r2 = Rand::r(), r3 = Rand::r();
    p->acceleration =
        Vec4{4.5f + 0.45f * r0, 2.25f + 0.225f * r1, 0.075f + 0.015f * r2, 0.15f + 0.03f * r3};
  }
}

void sparkle(EffectInstance* orb, uint8_t entry) {
  EffectInstance* p = particle(orb, entry, 5, kSparkleTable[0], -30, 1, kCycleMotion);
  if (p == nullptr) return;
  // The cycle is written straight into the particle's parameters from kCycle on, so no other field
  // may be placed there.
  auto* cycle = reinterpret_cast<ColorCycle*>(p->parameters + kCycle);
  *cycle =
      ColorCycle{kCycleFlags, kCycleStep, kCycleDelay, 0, emu::cptr<uint32_t>(sparkle_table())};
  p->scale = uint16_t(orb->scale / 2 + Rand::bits(15));
  p->parameters[kFullAlpha] = 79;
  p->parameters[kLoss] = 0;
  fx2::set_param_s16(p, kFadeIn, int16_t(16 + Rand::bits(3)));
  fx2::set_param_s16(p, kHold, 8);
  fx2::set_param_s16(p, kFadeOut, int16_t(12 + Rand::bits(3)));
  // The added 1 keeps the change above 0 for a scale under 16.
  fx2::set_param_s16(p, kSizeChange, int16_t(p->scale / 16 + 1));
  const float spread = value(orb, kRadius) * 0.2f;
  p->position.x += spread * (Rand::r() - 0.5f);
  p->position.y += spread * (Rand::r() - 0.5f);
  p->position.z += spread * (Rand::r() - 0.5f);
}

}  // namespace

// Takes the block first, so a failure returns before the orb is made visible or given a draw, and
// both steps then end it. A radius of 100 gives a disc height and base radius of 90 and a scale of
// 530.
bool fx31_orb_setup(EffectInstance* e) {
  auto* b = static_cast<Block*>(fx31::own_block(e, kBlockBytes));
  if (b == nullptr) return false;
  const float radius = value(e, kRadius);
  b->disc.ring_exponent = 2;
  b->disc.segment_exponent = 5;
  b->disc.start_latitude = 3;
  b->disc.height = b->disc.base_radius = radius * kDiscShare;
  const RectSpec* rects = uint8_t(e->id >> 8) == kWideEntry ? kWideRects : kNarrowRects;
  for (int k = 0; k < 2; ++k) {
    const RectSpec& s = rects[k];
    ascr_uv_rect_init(&b->rects[k], e->texture.get(), s.u, s.v, s.w, s.h, s.du, s.dv);
  }
  e->flags |= kEffectVisible;
  e->colour = 0;
  set_counter(e, 0);
  e->draw = effect_routine_id(fx31_kind_dispatch);
  e->scale = uint16_t(int32_t(radius * kSizeScale));
  return true;
}

// The saved mask can turn each sort of child off for the orb's whole life, whatever bits a state
// asks for. Glows also need an odd frame count, so they come at most every second frame.
uint8_t fx31_orb_children(EffectInstance* e, uint32_t bits) {
  const uint8_t entry = uint8_t(e->id >> 8) == kWideEntry ? kWideEntry : kNarrowChildEntry;
  const uint8_t mask = e->state[kMaskByte];
  if ((bits & kGlowBit) && !(mask & kNoGlows) && (fx2::param_s16(e, kFrameCounter) & 1))
    rising_glow(e, entry);
  if ((bits & kRaysBit) && !(mask & kNoRays)) ray_rings(e, entry);
  if ((bits & kSparkleBit) && !(mask & kNoSparkles)) sparkle(e, entry);
  return entry;
}

// States 1 to 5 are the bowl's ramp, a wait, the disc's ramp, a wait that ends in the impact, and
// the shrink. A new state first runs on the next step, since the switch has already been entered.
void fx31_orb_grow_step(EffectInstance* e) {
  if (!follow(e)) return fx2::kill(e);
  if (e->state[kState] == 0) {
    if (!fx31_orb_setup(e)) return fx2::kill(e);
    set(e, kBowl, 0.0f);
    set(e, kDisc, 0.0f);
    set(e, kWidth, 1.0f);
    e->parameters[kBowlAlpha] = e->parameters[kDiscAlpha] = 0;
    take_mask(e);
    e->state[kState] = 1;
  }
  uint32_t bits = 0;
  switch (e->state[kState]) {
    case 1:
      if (!count_up(e, kPhase0)) {
        set(e, kBowl, rise(counter(e), phase(e, kPhase0)));
      } else {
        set(e, kBowl, 1.0f);
        to_wait(e, kPhase1, 2);
      }
      e->parameters[kBowlAlpha] = uint8_t(value(e, kBowl) * 127);
      break;
    case 2:
      // Glows and sparkles start once the wait is down to 24. The frame that ends it sets the bits
      // itself, because the counter test is not reached there.
      if (count_down(e)) {
        e->state[kState] = 3;
        bits = kGlowBit | kSparkleBit;
      } else if (counter(e) < kLastGlowFrames) {
        bits = kGlowBit | kSparkleBit;
      }
      break;
    case 3:
      if (!count_up(e, kPhase2))
        set(e, kDisc, rise(counter(e), phase(e, kPhase2)));
      else
        to_wait(e, kPhase3, 4);
      e->parameters[kDiscAlpha] = uint8_t(value(e, kDisc) * 255);
      bits = kGlowBit | kSparkleBit;
      break;
    case 4:
      // Impact and rays belong to the end of this wait: when its length is 0, to_wait goes past
      // the state and neither appears.
      if (count_down(e)) {
        impact(e);
        bits = kRaysBit;
        e->state[kState] = 5;
      }
      // Glows stop once 4 or fewer frames are left before the rays.
      if (counter(e) > kRayFrames) bits |= kGlowBit;
      break;
    case 5:
      // Returns before tail, so an orb that has ended spawns no more children.
      if (count_up(e, kPhase4)) return fx2::kill(e);
      {
        const float s = fall(counter(e), phase(e, kPhase4));
        // The shrink changes sizes only; both alpha parameters keep their last values.
        set_scales(e, s);
        disc_sizes(e, s);
      }
      break;
    default:
      break;
  }
  tail(e, bits);
}

void fx31_orb_burst_step(EffectInstance* e) {
  if (!follow(e)) return fx2::kill(e);
  // Cleared before the set-up, which raises the rays bit; the states below add with |= so as not
  // to lose it.
  uint32_t bits = 0;
  if (e->state[kState] == 0) {
    if (!fx31_orb_setup(e)) return fx2::kill(e);
    set_scales(e, 1.0f);
    e->parameters[kBowlAlpha] = e->parameters[kDiscAlpha] = 127;
    impact(e);
    bits = kRaysBit;
    take_mask(e);
    e->state[kState] = 1;
  }
  switch (e->state[kState]) {
    case 1:
      if (!count_up(e, kPhase0)) {
        // The ramp starts in the set-up call itself: with a phase of 20, the scales just set to 1
        // become about 0.006 before that call ends.
        set_scales(e, rise(counter(e), phase(e, kPhase0)));
      } else {
        set_scales(e, 1.0f);
        to_wait(e, kPhase1, 2);
      }
      disc_sizes(e, value(e, kDisc));
      bits |= kGlowBit | kSparkleBit;
      break;
    case 2:
      if (count_down(e)) e->state[kState] = 3;
      bits |= kGlowBit | kSparkleBit;
      break;
    case 3:
      // disc_sizes is not called in this state, so the disc keeps its stored height and radius
      // while its alpha falls.
      if (!count_up(e, kPhase2)) {
        set(e, kDisc, fall(counter(e), phase(e, kPhase2)));
      } else {
        set(e, kDisc, 0.0f);
        to_wait(e, kPhase3, 4);
      }
      e->parameters[kDiscAlpha] = uint8_t(value(e, kDisc) * 255);
      bits |= kGlowBit | kSparkleBit;
      break;
    case 4:
      // A quiet wait: it sets no bits, so no children come while the bowl is left.
      if (count_down(e)) e->state[kState] = 5;
      break;
    case 5:
      if (count_up(e, kPhase4)) return fx2::kill(e);
      set(e, kBowl, fall(counter(e), phase(e, kPhase4)));
      e->parameters[kBowlAlpha] = uint8_t(value(e, kBowl) * 127);
      break;
    default:
      break;
  }
  tail(e, bits);
}
