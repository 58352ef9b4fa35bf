// Fields, random streams, joints, frames, colours and creation of family 5.
#include "game/effect/fx05_common.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "sdk/vu0_math.h"

namespace fx05 {

// Supplies what the family's updates and spawners share: kind folding, random draws, owner and
// joint lookup, rotations, colours and creation. The top byte of an instance's id is its kind,
// which selects both the routine it runs and which of two global random words it advances. An
// owner is stored only as an address and its view is looked up again when needed. Because the
// random words are shared, adding, dropping or reordering a draw changes the results of later
// draws on that word.
const int16_t HitRollAngles[16] = {1024, 2816, 2048, 1280, 3072, 1024, 1024, 3328,
                                   0,    768,  0,    2816, 0,    768,  2816, 0};

uint8_t base_kind(uint8_t kind) {
  // Kinds 14 to 27 fold onto 0 to 13, so 24 gives 10. The odd kinds 29 to 37 fold onto the even
  // kind below, so 37 gives 36.
  if (kind >= 14 && kind <= 27) return uint8_t(kind - 14);
  if (kind >= 28 && kind <= 37 && (kind & 1)) return uint8_t(kind - 1);
  return kind;
}

uint32_t& word_for(uint8_t kind) {
  // These are exactly the kinds that base_kind changes, so the two tests have to be edited
  // together.
  const bool second = (kind >= 14 && kind <= 27) || kind == 29 || kind == 31 || kind == 33 ||
                      kind == 35 || kind == 37;
  return g_System.fast_random[second ? 1 : 0];
}

uint32_t Rand::next() { return frand_step(w) >> 8; }
float Rand::r() { return FastRandTable[next() & (kFastRandTableSize - 1)]; }

bool event_mode() { return (state_word_a() & kEventBit) != 0; }

uint32_t object_category(uint8_t cls) {
  if (event_mode()) return kEventCategory;
  switch (cls) {
    case 0:
      return 0x12000;
    case 1:
      return 0x22000;
    case 2:
      return 0x42000;
    case 3:
      return 0x82000;
    case 5:
      return 0x102000;
    default:
      return 0x2000;
  }
}

EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category, uint32_t owner) {
  // The id packs kind, family and bank: kind 12 from bank 5 becomes 0x0C050005.
  EffectInstance* e = effect_create(uint32_t(kind) << 24 | uint32_t(kFamily) << 16 | bank, category);
  if (e) e->owner.addr = owner;
  return e;
}

bool owner_of(const EffectInstance* e, Fx05Object* out) { return fx05_object(e->owner.addr, out); }

bool owner_check(EffectInstance* e, Fx05Object* out) {
  if (!owner_of(e, out) || owner_going(*out)) {
    e->owner.addr = 0;
    kill(e);
    return false;
  }
  return true;
}

const Mat4* joint_matrix(const Fx05Object& owner, uint32_t joint) {
  return owner.model ? model_world_matrix(owner.model, joint) : nullptr;
}

Vec4 joint_position(const Mat4& j) { return Vec4{j.row[3].x, j.row[3].y, j.row[3].z, 1}; }

Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}

Vec4 rotate(const Mat4& m, const Vec4& v) {
  // Zeroing w drops the matrix's translation; the caller's w is put back afterwards.
  Vec4 out = apply(m, Vec4{v.x, v.y, v.z, 0});
  out.w = v.w;
  return out;
}

Vec4 turn_y(const Vec4& v, int32_t angle) {
  Mat4 m;
  calc_rot_matrix_y(m, angle);
  return rotate(m, v);
}

Vec4 turn_z(const Vec4& v, int32_t angle) {
  Mat4 m;
  calc_rot_matrix_z(m, angle);
  return rotate(m, v);
}

Vec4 hit_frame(const Mat4& j, const Vec4& local, uint8_t roll, int32_t turn) {
  // The roll about Z must precede the turn about Y. Both keep w, so a local w of 1 also picks up
  // the joint's translation, while 0 yields a direction.
  const Vec4 v = turn_y(turn_z(local, HitRollAngles[roll & 15]), turn);
  return apply(j, v);
}

Vec4 jitter(const Vec4& v, Rand& rand) {
  // Each turn lies between -128 and 127. Separate statements fix the order of the two draws.
  const int32_t j1 = 127 - int32_t(rand.next() & 255);
  const int32_t j2 = 127 - int32_t(rand.next() & 255);
  return turn_z(turn_y(v, j1), j2);
}

void drag(EffectInstance* e, float factor, float y) {
  e->acceleration = scaled(e->velocity, factor);
  e->acceleration.w = 0;
  // Written after the scaling, so the vertical velocity has no part in the result.
  e->acceleration.y = y;
}

namespace {

struct ColourRow {
  uint8_t kind;
  uint32_t normal, red, kind15, kind52;
};
constexpr ColourRow kColours[] = {
    {0, 0x08123028, 0x08080830, 0x08466464, 0x3f107f10},
    {1, 0x18123028, 0x18080830, 0x1f466464, 0x3f107f10},
    {2, 0x7f123028, 0x7f080830, 0x7f466464, 0x3f107f10},
    {3, 0x4810382f, 0x4808083a, 0x48466464, 0x3f107f10},
    {4, 0x24123028, 0x24080830, 0x24466464, 0x3f107f10},
    {5, 0x7f123028, 0x7f080830, 0x7f466464, 0x3f107f10},
    {6, 0x4f123028, 0x4f080830, 0x4f466464, 0x3f107f10},
    {8, 0x1c123028, 0x1c080830, 0x3a466464, 0x3f107f10},
    {9, 0x4010483f, 0x40080840, 0x40466464, 0x3f107f10},
    {10, 0x1c123028, 0x1c080830, 0x2f466464, 0x3f107f10},
    {11, 0x40123028, 0x40080830, 0x40466464, 0x3f107f10},
    {30, 0x06123028, 0x06080830, 0x06466464, 0x3f107f10},
    {34, 0x3f123028, 0x3f080830, 0x06466464, 0x3f107f10},
};

}  // namespace

uint32_t colour_set(uint8_t base, const Fx05Object& owner) {
  for (const ColourRow& c : kColours) {
    if (c.kind != base) continue;
    // Tested before the game mode, so owners of this kind keep their colour in red mode too.
    if (owner.cls == 2 && owner.kind == 52) return c.kind52;
    // The delayed drops of kind 37 take the pale colour too.
    if (owner.cls == 2 && (owner.kind == 15 || (base == 8 && owner.kind == 37))) return c.kind15;
    return (fx05_game_mode_word() & kGameModeRed) ? c.red : c.normal;
  }
  // A kind without a row gets 0, which also means alpha 0.
  return 0;
}

void setup_defaults(EffectInstance* e) {
  e->blend = 1;
  e->draw_kind = 0;
  e->depth_bias = -10;
}

void take_list(EffectInstance* e, uint32_t n) {
  // Lists 0 and 1 are ignored, and list 6 reaches frame_list as 4.
  if (n >= 2) fx12::frame_list(e, n - 2);
}

}  // namespace fx05
