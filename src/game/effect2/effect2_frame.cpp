/*
 * Runs the shared updates of effect instances, with progress kept in the instance itself: a state
 * byte, a raw parameter area, alpha in the colour's top byte and a buffer address. State 0 means
 * the set-up has yet to run, so a ring's first update makes the buffer that its later ones grow.
 * An instance ends by getting a flag through kill, which does not leave the routine, so code that
 * must not go on returns as well. Position lookups fall back from the joint to the object's
 * position, then to the origin.
 */
#include "game/effect2/effect2_frame.h"

#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_world.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace fx2 {

namespace {

constexpr uint16_t kLeavingPlay = 0x18;
// The effect block's fourth count: the joint that effects centre on.
constexpr uint32_t kCentreJointSlot = 3;
constexpr uint8_t kRingDrawKind = 12;
constexpr uint8_t kRingSegments = 5;  // 2^5
constexpr uint32_t kCornerBytes = 4 * sizeof(Vec4);

template <typename T>
T read(const EffectInstance* e, uint32_t at) {
  // Starting from zero gives an out-of-range field its value, and memcpy lets a field sit at any
  // byte offset without an alignment rule.
  T v{};
  if (at + sizeof(T) <= sizeof e->parameters) std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
template <typename T>
void write(EffectInstance* e, uint32_t at, T v) {
  if (at + sizeof(T) <= sizeof e->parameters) std::memcpy(e->parameters + at, &v, sizeof v);
}

}  // namespace

uint32_t param_u32(const EffectInstance* e, uint32_t at) { return read<uint32_t>(e, at); }
int16_t param_s16(const EffectInstance* e, uint32_t at) { return read<int16_t>(e, at); }
float param_float(const EffectInstance* e, uint32_t at) { return read<float>(e, at); }
void set_param_u32(EffectInstance* e, uint32_t at, uint32_t value) { write(e, at, value); }
void set_param_s16(EffectInstance* e, uint32_t at, int16_t value) { write(e, at, value); }
void set_param_float(EffectInstance* e, uint32_t at, float value) { write(e, at, value); }

bool leaving(const GameObject* o) { return o == nullptr || (o->flags & kLeavingPlay) != 0; }

const Mat4* joint_matrix(const GameObject* o, uint32_t joint) {
  const Model* m = o ? o->model.get() : nullptr;
  // A model whose world matrices are absent is treated like no model, so callers need a single
  // null test.
  if (m == nullptr || m->world == 0 || joint >= m->joint_count) return nullptr;
  return model_world_matrix(m, joint);
}

Vec4 joint_position(const GameObject* o, uint32_t joint) {
  if (const Mat4* m = joint_matrix(o, joint)) return m->row[3];
  return o ? o->position : Vec4{0, 0, 0, 1};
}

Vec4 joint_point(const GameObject* o, uint32_t joint, const Vec4& offset) {
  const Mat4* m = joint_matrix(o, joint);
  if (m == nullptr) return o ? o->position : Vec4{0, 0, 0, 1};
  Vec4 out;
  // With w = 1 the matrix's translation is included, so a zero offset lands on the joint itself.
  Vu0ApplyMatrix(out, *m, Vec4{offset.x, offset.y, offset.z, 1.0f});
  return out;
}

uint8_t centre_joint(const GameObject* o) { return o ? o->effect_params[kCentreJointSlot] : 0; }
int16_t yaw_of(const GameObject* o) { return o ? o->angles.y : 0; }

void sprite_setup(EffectInstance* e, uint8_t draw_kind, uint32_t colour, int16_t depth_bias) {
  e->draw_kind = draw_kind;
  e->colour = colour;
  e->blend = 0;
  e->palette = 0;
  e->depth_bias = depth_bias;
}

void sound(EffectInstance* e, uint32_t id) {
  if (id != 0) se_request(id, int32_t(emu::to_addr(e)), &e->position, 0, 0, 0, 0);
}

// Id 0 is passed on here, not dropped as in sound, so callers test it themselves where it can
// occur.
void sound_at(uint32_t id, const Vec4& at, const void* source) {
  se_request(id, source ? int32_t(emu::to_addr(source)) : 0, &at, 0, 0, 0, 0);
}

void fade_sprite(EffectInstance* e) {
  if (e->state[kState] == 0) {
    e->state[kState] = 1;
    return;
  }
  fade_step(e);
}

void owner_fade_sprite(EffectInstance* e) {
  if (GameObject* o = owner_of(e)) {
    // Dropping the owner skips this block on later updates, so the sprite keeps its last position
    // while the fade goes on.
    if (leaving(o))
      e->owner = nullptr;
    else
      e->position = joint_point(o, e->parameters[kJoint], e->velocity);
  }
  fade_sprite(e);
}

void fade_step(EffectInstance* e) {
  // Both sums are signed and wider than their fields, so a step below zero is seen before it is
  // stored. Alpha 10 with step -4 goes 6, 2, then -2, which is stored as 0 and ends the instance.
  const int32_t a = alpha(e) + param_s8(e, kAlphaStep);
  const int32_t size = int32_t(e->scale) + param_s16(e, kSizeStep);
  set_alpha(e, a < 0 ? 0 : a);
  e->scale = uint16_t(size < 0 ? 0 : size);
  if (a <= 0 || size <= 0) kill(e);
}

void expanding_ring(EffectInstance* e) {
  if (e->state[kState] == 0) {
    if (!effect_draw_buffer_create(e, kRingDrawKind)) return kill(e);
    auto* r = emu::to_ptr<RingBuffer>(e->buffer);
    r->segment_exponent = kRingSegments;
    r->inner_radius = e->acceleration.x;
    r->width = e->acceleration.y;
    // This replaces the whole flag word and would wipe out an earlier kill, so the failure path
    // has to return before it.
    e->flags = kEffectVisible;
    e->state[kState] = 1;
    return;
  }
  // The step is read unsigned and subtracted, while fade_step adds the same byte as signed. Alpha
  // 20 with step 8 goes to 12, then 4, and the next update ends the ring.
  const uint8_t step = e->parameters[kAlphaStep];
  if (alpha(e) <= step) return kill(e);
  set_alpha(e, alpha(e) - step);
  auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  r->inner_radius += e->acceleration.z;
  r->width += e->acceleration.w;
}

bool flash_ring_start(EffectInstance* e, uint32_t colour) {
  if (!effect_draw_buffer_create(e, kRingDrawKind)) {
    kill(e);
    return false;
  }
  auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  r->segment_exponent = kRingSegments;
  r->inner_radius = 2.0f;
  r->width = 20.0f;
  GameObject* part = weapon_part(obj_player());
  if (part == nullptr) {
    kill(e);
    return false;
  }
  // The part has been checked by now; its swing index picks the row of base angles.
  const SwingDirection swing = swing_direction(part);
  effect_frame_list(e, 17);
  e->colour = colour;
  e->flags = kEffectVisible;
  // The draw of 0 to 511 makes the offset run from +255 down to -256. A base of 0x200 (512) gives
  // 256 to 767; the mask wraps negative sums back into the angle range.
  e->angle_x = int16_t((swing.x + 255 - Rand::range(0, 511)) & kAngleMask);
  e->angle_y = int16_t((swing.y + 255 - Rand::range(0, 511)) & kAngleMask);
  e->state[kState] = 1;
  return true;
}

EffectInstance* child(EffectInstance* creator, uint32_t id) {
  EffectInstance* c = effect_create(id, creator->category);
  // Only category and position come from the creator; the caller sets everything else, after
  // testing for null.
  if (c) c->position = creator->position;
  return c;
}

bool corner_buffer(EffectInstance* e) {
  // No corners are written here, so corner_square has to fill the block before it is read.
  void* block = heap_alloc(game_heap(), kCornerBytes, 16);
  if (block == nullptr) return false;
  e->buffer = emu::to_addr(block);
  return true;
}

void corner_square(EffectInstance* e, float c, float d, const Vec4& normal) {
  auto* out = emu::to_ptr<Vec4>(e->buffer);
  if (out == nullptr) return;
  Mat4 m;
  calc_matrix_vec_to_vec(m, Vec4{0, 1, 0, 0}, normal);
  // Corners 0 and 3 are opposite, as are 1 and 2. With c = 3 and d = 4 each lies 5 from the
  // centre, so c and d set both the size and the turn of the square.
  const Vec4 corners[4] = {{c, 0, d, 0}, {d, 0, -c, 0}, {-d, 0, c, 0}, {-c, 0, -d, 0}};
  for (int k = 0; k < 4; ++k) {
    const Vec4 v = turned(m, corners[k]);
    out[k] = Vec4{e->position.x + v.x, e->position.y + v.y, e->position.z + v.z, e->position.w};
  }
}

bool filled_trail(EffectInstance* e, uint8_t draw_kind, uint32_t points) {
  // One word packs the draw kind in the low byte, then the point count less one, the alpha and a
  // 1. The count must be 1 to 256 to stay inside its byte: 16 points are stored as 15.
  return trail_create(e, draw_kind | (points - 1) << 8 | uint32_t(alpha(e)) << 16 | 1u << 24) != 0;
}
// Call this and trail_alpha only after filled_trail succeeded, as the buffer is used without a
// null test.
Vec4* trail_points(EffectInstance* e) { return emu::to_ptr<TrailBuffer>(e->buffer)->points.get(); }
void trail_alpha(EffectInstance* e) { emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = alpha(e); }

Vec4 turned(const Mat4& m, const Vec4& v) {
  Vec4 out;
  // With w = 0 the matrix's translation drops out, leaving a pure direction.
  Vu0ApplyMatrix(out, m, Vec4{v.x, v.y, v.z, 0.0f});
  return out;
}

Vec4 turn_y(const Vec4& v, int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  // Turning (0, 0, 1) gives (sin, 0, cos), so angle 0 faces along +Z.
  return Vec4{v.z * s + v.x * c, v.y, v.z * c - v.x * s, v.w};
}

int32_t Rand::in_range(uint32_t bits, int32_t a, int32_t b) {
  const uint32_t n = uint32_t(b - a + 1);
  // For 0..511 the count is 512 and the low nine bits are kept; for 0..2 the count is 3 and the
  // remainder is used.
  return a + int32_t((n & (n - 1)) == 0 ? bits & (n - 1) : bits % n);
}

uint32_t Rand::terms(uint32_t n) {
  uint32_t bits = 0;
  for (uint32_t i = 0; i < n; ++i) bits = next();
  return bits;
}

}  // namespace fx2
