// A smoke-and-debris burst: on its only update it makes its smoke puffs (family 3 children), its
// debris pieces and its spark spray, and dies.
#include <cstdint>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_child.h"
#include "game/effect/fx15_common.h"
#include "game/effect/fx15_routines.h"
#include "sdk/vu0_math.h"

namespace fx15 {

// Kinds 4 and up draw from fast_random[1], lower kinds from fast_random[0]. The low eight bits of
// the step are dropped. Draws share one stream, so adding or reordering them changes the results
// that follow.
uint32_t rand_r(const EffectInstance* e) {
  return frand_step(g_System.fast_random[kind_of(e) >= kSecondWord ? 1 : 0]) >> 8;
}

// The mask picks a table entry without a division, which needs kFastRandTableSize to be a power of
// two.
float rand_f(const EffectInstance* e) {
  return FastRandTable[rand_r(e) & (kFastRandTableSize - 1)];
}

}  // namespace fx15

namespace {

using namespace fx15;

constexpr const char* kModule = "fx15";
constexpr int kLineNoRow = 1;
constexpr uint32_t kEventCategory = 0x2;
constexpr EffectId kBurst = 0x000F0002;
constexpr uint32_t kBurstColour = 0x4F000000;
constexpr float kDebrisGravity = -0.25f;
constexpr uint32_t kSparkColour = 0x7F3080FF;
constexpr uint32_t kSparkDraw = 0x01010000;
// Adds up to 0x05010200, whose low byte is zero: spark_burst adds its spark count there.
constexpr uint32_t kSparkCountBytes = 0x200 + 0x10000 + 0x5000000;

Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }
// w comes from a alone, so adding a velocity to a position keeps the position's w.
Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

}  // namespace

namespace fx15 {

// Rebuilt from the burst's parameters by both burst_step and fx15_smoke_init. The row may be null,
// so the caller checks it before use. In mode 2 prev_position holds the direction given at spawn,
// not a place.
BurstShape burst_shape(EffectInstance* burst) {
  const BurstFields& f = fields<BurstFields>(burst);
  BurstShape b;
  b.row = f.row_pointer.get();
  b.mode = f.mode;
  b.k = (f.options & kDoubleSpeed) ? 2.0f : 1.0f;
  if (b.mode == 2) calc_matrix_vec_to_vec(b.turn, Vec4{0, 1, 0, 0}, burst->prev_position);
  return b;
}

Vec4 burst_direction(EffectInstance* burst, const BurstShape& b) {
  int32_t pitch;
  if (b.mode == 0) {
    // The pitch runs from -1024 to 1023, a quarter turn to either side, which with the full turn
    // of yaw covers the whole sphere.
    pitch = int32_t(rand_r(burst) & 2047) - 1024;
  } else {
    const int32_t low = int32_t(rand_r(burst) & 511);
    // The sum runs from -1024 (straight up) to 511 + 255 - 1024 = -258, which limits the cone.
    // Adding two draws makes its middle more likely than its edges.
    pitch = low + int32_t((rand_r(burst) >> 3) & 255) - 1024;
  }
  const int32_t yaw = int32_t(rand_r(burst) & 4095);
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{int16_t(pitch & kAngleMask), int16_t(yaw), 0});
  Vec4 d;
  Vu0ApplyMatrix(d, m, Vec4{0, 0, 1, 0});
  // The cone was made around up; the turn matrix carries up onto the given direction, and the cone
  // with it.
  if (b.mode == 2) Vu0ApplyMatrix(d, b.turn, Vec4{d.x, d.y, d.z, 0});
  d.w = 0;
  return d;
}

}  // namespace fx15

namespace {

// Follows the puff count. With 22 puffs, rule 0 gives 5 + 4 = 9 pieces, rule 1 gives 2 + 2 = 4 and
// any other rule 11 + 8 = 19.
uint32_t debris_count(const BurstParamRow& row, uint32_t puffs) {
  switch (row.debris_count_rule) {
    case 0:
      return puffs / 4 + 4;
    case 1:
      return puffs / 8 + 2;
    default:
      return puffs / 2 + 8;
  }
}

void make_debris(EffectInstance* burst, const BurstShape& b, uint32_t count) {
  const BurstFields& f = fields<BurstFields>(burst);
  const uint8_t kind = kind_of(burst) >= kSecondWord ? 5 : 1;
  const uint32_t s = b.row->size;
  for (uint32_t i = 0; i < count; ++i) {
    EffectInstance* p = effect_create(uint32_t(kind) << 24 | 0x0F0000, burst->category);
    // A failed creation costs only that piece; the loop still tries the rest.
    if (!p) continue;
    p->scale = uint16_t(48 + 8 * s + (rand_r(burst) & 7));
    // Must be stored before the piece's first update, when set_up reads it to decide whether to
    // create a trail.
    fields<DebrisFields>(p).trail = (f.options & kDebrisTrails) ? 1 : 0;
    const Vec4 d = burst_direction(burst, b);
    const float speed = b.k * b.row->debris_speed + rand_f(burst) * b.k * b.row->debris_speed_range;
    p->velocity = scaled(d, speed);
    p->acceleration = Vec4{0, kDebrisGravity, 0, 0};
    // The piece starts one velocity step out from the centre, and prev_position matches it so that
    // no earlier movement is implied.
    p->position = add(burst->position, p->velocity);
    p->prev_position = p->position;
  }
}

void spark_burst(EffectInstance* burst, const BurstShape& b) {
  const uint32_t s = b.row->size;
  // At size 15 this gives 174 to 177 sparks in mode 0 and 136 to 139 otherwise. Both fit in one
  // byte, so the sum with kSparkCountBytes does not carry into the next byte.
  const uint32_t c = b.mode == 0 ? 10 * s + 24 + (rand_r(burst) & 3) : 8 * (s + 2) + (rand_r(burst) & 3);
  const uint32_t spreads = b.mode == 2 ? 0x03FF03FF : 0x0FFF07FF;
  const uint32_t angles = b.mode == 0   ? 0
                          : b.mode == 1 ? 0x0C00
                                        : calc_vec_to_angles(burst->prev_position);
  burst->acceleration = Vec4{0, -0.1f, 0, 0};
  const float speed = b.k * b.row->spark_speed + rand_f(burst) * b.k * b.row->spark_speed_range;
  fx00_spawn_burst(burst->position, burst->acceleration, burst->category, kSparkColour,
                   c + kSparkCountBytes, spreads, angles, kSparkDraw, speed, 1.0f);
}

// Colour and blend are set before any puff is made, because fx15_smoke_init copies the blend and
// takes its alpha from the colour. The flags are cleared first, as kill then adds its bit to them.
void burst_step(EffectInstance* burst) {
  const BurstFields& f = fields<BurstFields>(burst);
  burst->flags = 0;
  burst->colour = kBurstColour;
  burst->blend = 1;
  const BurstShape b = burst_shape(burst);
  if (!b.row) {
    kill(burst);
    return;
  }
  uint32_t puffs = 4 + 6 * b.row->size + (rand_r(burst) & 3);
  // Modes 1 and 2 get half as many puffs again: 22 become 33.
  if (b.mode == 1 || b.mode == 2) puffs = 3 * puffs / 2;
  if (!(f.options & kNoPuffs)) {
    for (uint32_t i = 0; i < puffs; ++i)
      if (EffectInstance* puff = effect_create(kFx03ChildId, burst->category))
        fx15_smoke_init(puff, burst);
  }
  // The trail option alone is enough to make pieces. Their number still follows puffs when
  // kNoPuffs has left the smoke out.
  if (f.options & (kDebris | kDebrisTrails)) make_debris(burst, b, debris_count(*b.row, puffs));
  if (f.options & kSparks) spark_burst(burst, b);
  kill(burst);
}

}  // namespace

// packed holds, from the low byte up, row, colour table, mode and options: 0x05010803 is row 3,
// table 8, mode 1, with debris and sparks. A non-null direction overrides the mode with 2. Returns
// 1 when a burst was created, otherwise 0.
int32_t fx15_spawn(uint32_t category, uint32_t packed, const Vec4* position,
                   const Vec4* direction) {
  const BurstParamRow* row = fx15_burst_row(packed & 0xff);
  if (!row) {
    // A row past the table's end has no parameters to burst with.
    DbgReportOnce(kModule, kLineNoRow);
    return 0;
  }
  const uint8_t kind = (category & kEventCategory) ? kSecondWord : 0;
  EffectInstance* e = effect_create(uint32_t(kind) << 24 | kBurst, category);
  if (!e) return 0;
  BurstFields& f = fields<BurstFields>(e);
  f.row = uint8_t(packed);
  f.colour_table = uint8_t(packed >> 8);
  f.mode = uint8_t(packed >> 16);
  f.options = uint8_t(packed >> 24);
  f.row_pointer = row;
  e->position = *position;
  if (direction) {
    f.mode = 2;
    e->prev_position = *direction;
  }
  return 1;
}

// Kinds 0, 1 and 2 are the burst, its debris and its trails; 4, 5 and 6 run the same steps with
// the other random word.
void fx15_main(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
    case 4:
      burst_step(e);
      break;
    case 1:
    case 5:
      fx15_debris_step(e);
      break;
    case 2:
    case 6:
      fx15_trail_step(e);
      break;
    default:
      break;
  }
}
