#pragma once
// The breakables' shared piece engine: every model joint from 1 up becomes a free piece that the
// object poses in world space, flies under its own acceleration and spin, bounces on the floor
// and turns back from moving collision groups. Each kind keeps its constants and its own rules.
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

// One piece, record j - 1 for joint j.
struct ShatterPiece {
  Vec4 sample;  // the joint's world position, refreshed on the frames of its parity
  float velocity[3];
  float accel[3];
  int16_t spin[3];  // 12-bit angle steps a frame about x, y, z
  uint8_t bounces;  // left
  uint8_t pause;    // frames before a moving group may turn the piece back again
};
static_assert(sizeof(ShatterPiece) == 48);

// The breakables' work area: timers, the hit guard, then the records.
struct ShatterWork {
  int16_t timer0;  // flight frames left
  int16_t timer1;  // the fade's alpha, 128 opaque
  uint8_t guard;   // hits are held off while non-zero
  uint8_t spare[3];
  float speed;  // the whole object's fall, for kinds that drop into place
  float speed_step;
  ShatterPiece pieces[kShatterPieces];
};
static_assert(sizeof(ShatterWork) == kShatterWorkBytes);

ShatterWork* shatter_work(GameObject* o);
// The pieces the object has: joints 1 to m - 1 of its model, at most the records its work area
// holds (a model with more joints is reported once; its extra joints stay as they are).
uint32_t shatter_piece_count(GameObject* o);

// The in-place generator's value >> 8 after `steps` steps.
uint32_t shatter_draw(int steps);
// A spin of magnitude base + (v & mask), v = the in-place generator's value >> 8 after `steps`
// steps; positive when bit 0 of v is set.
int16_t shatter_spin(uint32_t base, uint32_t mask, int steps);
// Three such spins.
void shatter_spins(ShatterPiece& p, uint32_t base, uint32_t mask, int steps);
// The joint's rest offset (its local translation).
Vec4 shatter_rest(const Model* m, uint32_t j);
// Poses the joint in world space: posed by the object, no parent, at `at` (w 1).
void shatter_joint_free(Model* m, uint32_t j, const Vec4& at);
// Every piece posed at its rest offset turned by the object's angles plus its position, with the
// object's angles; velocity = the turned offset x scale, acceleration (0, -vy x fall, 0), spins
// base + (v & mask) of `steps` steps each.
void shatter_prepare(GameObject* o, float scale, float fall, uint32_t base, uint32_t mask,
                     int steps);

// True on the frames whose parity is the joint's.
bool shatter_parity(uint32_t j);
// The flight step of one piece: the sample on its frames, position += velocity, velocity +=
// acceleration, angles += spins, the rotation rebuilt.
void shatter_fly(GameObject* o, uint32_t j, ShatterPiece& p);
// On the piece's frames: true when the floor under its sample is above it (in *floor).
bool shatter_floor_above(GameObject* o, uint32_t j, const ShatterPiece& p, float* floor);
// Puts the piece on the floor and bounces it: vy = -vy x damping.
void shatter_land(GameObject* o, uint32_t j, ShatterPiece& p, float floor, float damping);
// The wall turn: with the pause over, a moving collision group under the sample reverses x and
// z and pauses the piece 4 frames; otherwise the pause counts down.
void shatter_wall(ShatterPiece& p);
// A moving collision group has a floor under the point.
bool shatter_group_under(const Vec4& point);

// Parts first to last - 1 (clamped to the model): blended at the alpha; shown with part flag
// 0x8; hidden.
void shatter_parts_alpha(GameObject* o, uint32_t first, uint32_t last, int32_t alpha);
void shatter_parts_show(GameObject* o, uint32_t first, uint32_t last);
void shatter_parts_hide(GameObject* o, uint32_t first, uint32_t last);
uint32_t shatter_part_count(GameObject* o);

// The flag of a placement key: set (640 names none), set in the game-flag array.
bool shatter_flag_test(uint32_t n);
void shatter_flag_set(uint32_t n);
// The sound at the model's position, keyed by the object.
void shatter_sound(GameObject* o, uint32_t id);
// The model's position (its root translation), or the object's without a model.
Vec4 shatter_model_position(GameObject* o);

// The per-frame callbacks: every volume disabled while the hit guard is up, else enabled, then
// the volumes updated; the plain update.
void sobj_hit_guard_frame(GameObject* o);
void sobj_volume_frame(GameObject* o);
