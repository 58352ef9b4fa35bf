// Family 26's main, its spawners and its kinds: the strikes of the line with their glowing discs,
// bolts, ground rings, sparks and debris, and the weapon's lightning trails with their sparks.
#include "game/effect2/fx26.h"

#include <algorithm>

#include "class/c_motion_services.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/object/collision_probe.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

using fx2::Rand;

// Draws lightning in two forms: a zigzag line of strikes leading away from the player, and
// crackling trails between the joints of one of the player's parts. The spawners create the first
// effects with their owners and index, plus the row for strikes, and fx26_main runs one update per
// call, chosen by kind. A strike waits its turn, glows, makes a disc, then fires bolts and a
// ground ring, which throws off sparks and debris. Row and ground height pass from creator to
// child, so a strike must have found its ground before it makes children.
constexpr uint8_t kFamily = 26;
// The kind is part of the id given to effect_create and is what fx26_main switches on, so a new
// kind needs both an enumerator and a case there.
enum Kind : uint8_t { kStrike, kDisc, kBolt, kSpark, kRing, kDebris, kTrail, kJointSpark };

constexpr uint32_t kCategory = 0x210400;
constexpr uint32_t kCrackleSound = 0x26001504;
constexpr uint32_t kWeaponPart = 0x15;
constexpr uint8_t kWeaponSlot = 3;
constexpr uint8_t kBank = 7, kSparkBank = 5;
constexpr uint16_t kMoving = kEffectVisible | kEffectMove | kEffectFirstMove;  // 0x19
constexpr uint8_t kBoltActive = 0x04;  // the manager's per-frame activity bit while a bolt lives
constexpr uint8_t kTrails = 7;

// Parameter slots.
constexpr uint32_t kIndex = 0, kCounter = 1, kRow = 2, kCount = 3, kGround = 12, kPoint = 16;

// One strength of the line. The growth and size fields are added to a base in the code that uses
// them: in row 2 a disc grows by 384 + 255 = 639 per update. `hold` serves three times, as the
// linger of the glow, the linger of the disc and the life of a bolt.
struct StrengthRow {
  uint8_t strikes, hold;
  uint16_t bolt_size;
  uint32_t delay_step;
  uint16_t glow_growth, disc_growth, spark_growth, ring_size;
};
// The start delay, strike number times delay_step, is kept in one byte, so the last strike's
// product must stay below 256. Here it is 5 * 6 = 30, 11 * 4 = 44 and 17 * 4 = 68.
constexpr StrengthRow kRows[3] = {
    {6, 15, 10240, 6, 0, 0, 0, 0},
    {12, 15, 14336, 4, 15, 128, 32, 511},
    {18, 15, 18432, 4, 31, 384, 64, 2047},
};
constexpr uint8_t kTopRow = 2;

struct Offset {
  float x, z;
};
// World x and z offsets of the bolts around the strike point, by row. Row 0 fires three bolts and
// so takes the first three pairs; the other rows take all five.
constexpr Offset kBoltOffsets[3][5] = {
    {{0, 20}, {20, -10}, {-20, -10}, {0, 30}, {0, -30}},
    {{0, 0}, {40, 0}, {-40, 0}, {0, 40}, {0, -40}},
    {{0, 0}, {80, 0}, {-80, 0}, {0, 80}, {0, -80}},
};
// Joint numbers read in pairs with kTrailEnd by trail index: trail 2 runs from joint 11 to joint
// 0. Trails 4 and 5 share joints 4 and 6 and differ just by their random jitter.
constexpr uint8_t kTrailStart[kTrails] = {14, 14, 11, 1, 4, 4, 5};
constexpr uint8_t kTrailEnd[kTrails] = {13, 11, 0, 4, 6, 6, 6};

// Clamps the stored row, so a byte above 2 reads the last row instead of running past the table.
const StrengthRow& row_of(const EffectInstance* e) {
  return kRows[std::min<uint8_t>(e->parameters[kRow], kTopRow)];
}
uint8_t row_index(const EffectInstance* e) {
  return std::min<uint8_t>(e->parameters[kRow], kTopRow);
}
// The point is four floats at slots 16, 20, 24 and 28, right behind the ground height at 12. It is
// kept apart from the position because the glow stays where it was spawned until its state 3.
Vec4 strike_point(const EffectInstance* e) {
  return Vec4{fx2::param_float(e, kPoint), fx2::param_float(e, kPoint + 4),
              fx2::param_float(e, kPoint + 8), fx2::param_float(e, kPoint + 12)};
}
void set_strike_point(EffectInstance* e, const Vec4& p) {
  fx2::set_param_float(e, kPoint, p.x);
  fx2::set_param_float(e, kPoint + 4, p.y);
  fx2::set_param_float(e, kPoint + 8, p.z);
  fx2::set_param_float(e, kPoint + 12, p.w);
}
// A child of the line: the creator's owner, ground height and row.
EffectInstance* line_child(EffectInstance* e, uint8_t bank, uint8_t kind, uint16_t flags) {
  // The result may be null when no effect could be made, so callers test it before use. The index
  // is not copied here; a child that needs it gets it from its caller.
  EffectInstance* c = effect_create(fx2::effect_id(bank, kFamily, kind), e->category);
  if (c == nullptr) return nullptr;
  c->flags |= flags;
  c->owner = e->owner;
  c->parameters[kRow] = e->parameters[kRow];
  fx2::set_param_float(c, kGround, fx2::param_float(e, kGround));
  return c;
}
void frame_list_2_or_3(EffectInstance* e) { effect_frame_list(e, 2 + uint32_t(Rand::range(0, 1))); }
// Packs the draw kind into the low byte of the creation word, so kind 18 gives 0x017f0a12. On
// false the callers kill the effect, since their later steps read the trail buffer.
bool trail(EffectInstance* e, uint8_t draw_kind) {
  return trail_create(e, draw_kind | 10u << 8 | 0x7fu << 16 | 1u << 24) != 0;
}
// Mixes x, y and z and sets w to 1, whatever the inputs hold: from y 500 to y 0, t 0.25 gives 375.
Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f};
}

// The ground ring's sounds by row and strike number.
void ring_sounds(EffectInstance* e, uint8_t row, uint8_t i, const Vec4& at) {
  constexpr uint32_t kFirst[3] = {0x28001504, 0x2a001504, 0x2e001504};
  // Strike 0 also passes the modulo tests below, so it plays two sounds. Row 0 repeats on strikes
  // 0, 2 and 4, the other rows on every third strike, and strike 6 adds one more there.
  if (i == 0) fx2::sound_at(kFirst[row], at, e);
  if (row == 0) {
    if (i % 2 == 0) fx2::sound_at(0x29001504, at, e);
    return;
  }
  if (i % 3 == 0) fx2::sound_at(row == 1 ? 0x2b001504 : 0x2f001504, at, e);
  if (i == 6 || (row == 2 && i == 12)) fx2::sound_at(0x28001504, at, e);
}

// Fires once, when the glow reaches full alpha. A bolt that can't be created is skipped and the
// rest still go; the ring's sounds depend on the ring being created, while the column comes in
// either case.
void strike_fire(EffectInstance* e) {
  const uint8_t r = row_index(e);
  const Vec4 at = strike_point(e);
  const uint32_t bolts = r == 0 ? 3 : 5;
  for (uint32_t h = 0; h < bolts; ++h) {
    EffectInstance* c = line_child(e, kBank, kBolt, kEffectVisible);
    if (c == nullptr) continue;
    c->parameters[kIndex] = uint8_t(h);
    const Offset o = kBoltOffsets[r][h];
    c->position = Vec4{at.x + o.x, at.y, at.z + o.z, 1.0f};
    // The bolt's far end lies 500 below its near end, the same 500 that strike() puts between the
    // player's level and the strike point.
    c->prev_position = Vec4{c->position.x, c->position.y - 500.0f, c->position.z, 1.0f};
  }
  if (EffectInstance* c = line_child(e, kBank, kRing, kMoving)) {
    c->position = Vec4{at.x, fx2::param_float(e, kGround), at.z, 1.0f};
    ring_sounds(e, r, e->parameters[kIndex], at);
  }
  fx2::column_at(at);
}

// Steps through its states: 0 finds the place, 1 waits for its turn, 2 sets up the glow, 3 waits
// again and makes the disc, 4 brightens and fires, and the last one lingers. kCounter is used by
// both waits, so state 2 must clear it.
void strike(EffectInstance* e) {
  GameObject* player = fx2::owner_of(e);
  if (fx2::leaving(player)) return fx2::kill(e);
  const StrengthRow& row = row_of(e);
  switch (e->state[fx2::kState]) {
    case 0: {
      const uint8_t i = e->parameters[kIndex];
      // Places the strikes in a zigzag in the player's model space: strike 0 at x 50, z 200,
      // strike 1 at x -50, z 300. Row 2 swings 90 to each side instead.
      const float z = 200.0f + 100.0f * float(i);
      const float x = (i % 2 == 0 ? 1.0f : -1.0f) * (row_index(e) == 2 ? 90.0f : 50.0f);
      const Model* m = player->model.get();
      Vec4 p{x, 500.0f, z, 1.0f};
      if (m) Vu0ApplyMatrix(p, m->root, Vec4{x, 500.0f, z, 1.0f});
      // The answer of the floor query, not the height it left, tells a hole: a floor may lie at
      // any height.
      float height = 0.0f;
      if (collision_ground_height(collision_world(), p, &height, nullptr) != 0) {
        // Over a hole a strike drops out by itself and the others go on. The first one stays and
        // takes the player's own height as its ground.
        if (i != 0) return fx2::kill(e);
        height = player->position.y;
      } else {
        // Shifts the point by the difference between the floor there and the player's level, so
        // the strikes follow slopes and steps.
        p.y += height - player->position.y;
      }
      fx2::set_param_float(e, kGround, height);
      set_strike_point(e, p);
      e->state[fx2::kState] = 1;
      return;
    }
    case 1:
      if (e->parameters[kCounter] != 0) {
        --e->parameters[kCounter];
        return;
      }
      e->state[fx2::kState] = 2;
      [[fallthrough]];
    case 2:
      fx2::sprite_setup(e, 0, 0x007f7f7f, -40);
      e->rotation = 0;
      e->scale = 0;
      e->parameters[kCounter] = 0;
      e->prev_position = e->position;
      effect_frame_list(e, 6);
      e->state[fx2::kState] = 3;
      return;
    case 3:
      e->parameters[kCounter] = uint8_t(e->parameters[kCounter] + 1);
      if (e->parameters[kCounter] != row.delay_step) return;
      // Up to here the glow has kept the position the spawner gave it, that of the weapon; now it
      // jumps to the strike point, and the disc starts there too.
      e->position = strike_point(e);
      if (EffectInstance* c = line_child(e, kBank, kDisc, kMoving)) {
        c->owner2 = e->owner2;
        c->parameters[kIndex] = e->parameters[kIndex];
        c->position = e->position;
      }
      e->state[fx2::kState] = 4;
      return;
    case 4:
      e->scale = uint16_t(e->scale + row.glow_growth + 72);
      // From alpha 0 this goes 31, 62, 93, 124, 127, so the strike fires on the fifth update of
      // this state.
      fx2::set_alpha(e, std::min(fx2::alpha(e) + 31, 127));
      if (fx2::alpha(e) < 127) return;
      strike_fire(e);
      e->state[fx2::kWork] = row.hold;
      e->state[fx2::kState] = 5;
      return;
    default:
      // The zero test comes first so that the count can't be taken below zero. A hold of 15 ends
      // the glow on the fifteenth update here.
      if (e->state[fx2::kWork] == 0 || --e->state[fx2::kWork] == 0) fx2::kill(e);
      return;
  }
}

// Grows and turns for its whole life. Alpha reaches 127 on the fifth update, which loads the hold,
// and 15 further updates end it on the twentieth.
void disc(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  const StrengthRow& row = row_of(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 2, 0x007f7f7f, -40);
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->scale = 0;
    effect_frame_list(e, 9);
    e->state[fx2::kState] = 1;
  }
  e->scale = uint16_t(e->scale + row.disc_growth + 255);
  e->rotation = uint16_t(e->rotation + 63);
  fx2::set_alpha(e, std::min(fx2::alpha(e) + 31, 127));
  if (e->state[fx2::kStep] == 0) {
    if (fx2::alpha(e) > 126) {
      e->state[fx2::kStep] = 1;
      e->state[fx2::kWork] = row.hold;
    }
    return;
  }
  if (e->state[fx2::kWork] == 0 || --e->state[fx2::kWork] == 0) fx2::kill(e);
}

// Flickers between its two ends for a short life. With a hold of 15, the update that brings the
// counter to 15 kills it before it pushes its trail.
void bolt(EffectInstance* e) {
  const StrengthRow& row = row_of(e);
  if (e->state[fx2::kState] == 0) {
    if (!trail(e, 18)) return fx2::kill(e);
    fx2::sprite_setup(e, e->draw_kind, 0x3f7f7f7f, -20);
    e->scale = row.bolt_size;
    frame_list_2_or_3(e);
    e->state[fx2::kState] = 1;
  }
  frame_list_2_or_3(e);
  e->parameters[kCounter] = uint8_t(e->parameters[kCounter] + 1);
  if (e->parameters[kCounter] >= row.hold) return fx2::kill(e);
  if (Rand::range(0, 1)) {
    // Swapping the ends reverses the direction, but the points change just when the branch below
    // rebuilds them; otherwise the last shape stays.
    std::swap(e->position, e->prev_position);
    frame_list_2_or_3(e);
  }
  if (Rand::range(0, 1)) {
    const uint32_t n = emu::to_ptr<TrailBuffer>(e->buffer)->n;
    Vec4* pts = fx2::trail_points(e);
    const float spread = float(row_index(e)) * 5.0f + 30.0f;
    // The buffer holds n + 1 points, hence k <= n. The two end points stay exact so the bolt keeps
    // its ends, and the inner ones shift in x and z by a spread of 30, 35 or 40 by row.
    for (uint32_t k = 0; k <= n; ++k) {
      pts[k] = lerp(e->position, e->prev_position, float(k) / float(n));
      if (k != 0 && k != n) {
        pts[k].x += Rand::centred() * spread;
        pts[k].z += Rand::centred() * spread;
      }
    }
  }
  trail_push(e, 0);
  g_EffectManager.work.frame_word |= kBoltActive;
}

void spark(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    const bool bright = Rand::range(0, 1) != 0;
    fx2::sprite_setup(e, 1, bright ? 0x7f7f7f7f : 0x5f5f5f5f, -40);
    effect_frame_list(e, bright ? 10 : 5);
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->angle_y = int16_t(Rand::range(0, 4095));
    e->scale = uint16_t(127 + Rand::range(0, 63));
    e->state[fx2::kState] = 1;
  }
  e->scale = uint16_t(e->scale + row_of(e).spark_growth + 127);
  const int32_t a = fx2::alpha(e);
  // Loses a third of its alpha per update, rounded down: 127, 85, 57, 38 and so on to 3, where it
  // dies. Below 3 the division would give 0 and the fade would stall, hence the cut at 3.
  if (a > 3) fx2::set_alpha(e, a - a / 3);
  if (fx2::alpha(e) <= 3) fx2::kill(e);
}

// Fades from 127 by 4 per update down to 3, then by 1 while it shrinks. It tries to make a spark
// in each update that starts above alpha 68, that is at 127, 123 down to 71, fifteen times in all.
void ring(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 2, 0x7f7f7f7f, -40);
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->scale = uint16_t(row_of(e).ring_size + 2047);
    effect_frame_list(e, 8);
    e->state[fx2::kState] = 1;
  }
  const float ground = fx2::param_float(e, kGround);
  const int32_t a = fx2::alpha(e);
  if (a >= 4) {
    fx2::set_alpha(e, a - 4);
    if (a > 68) {
      if (EffectInstance* c = line_child(e, kBank, kSpark, kMoving)) {
        const float spread = float(row_index(e)) * 30.0f + 60.0f;
        const float x = Rand::centred() * spread, z = Rand::centred() * spread;
        c->position = Vec4{e->position.x + x, ground, e->position.z + z, 1.0f};
      }
    }
  } else {
    // The test keeps the 16-bit scale from wrapping round to a huge ring.
    if (e->scale > 128) e->scale = uint16_t(e->scale - 128);
    fx2::set_alpha(e, a - 1);
    if (a - 1 <= 0) fx2::kill(e);
  }
  if (Rand::range(0, 7) == 0)
    if (EffectInstance* c = line_child(e, kSparkBank, kDebris, kEffectVisible)) {
      // prev_position serves as the fixed centre that debris_jump measures from, so it must be set
      // before the piece's first update.
      c->prev_position = Vec4{e->position.x, ground, e->position.z, 1.0f};
      c->position = c->prev_position;
    }
}

// The debris piece's jump about its centre, with a new look.
void debris_jump(EffectInstance* e) {
  const float x = Rand::centred() * 200.0f, y = Rand::r() * 50.0f, z = Rand::centred() * 200.0f;
  // Offsets are taken from the centre and not from the last position, so the piece flits about one
  // spot and doesn't drift away.
  e->position = Vec4{e->prev_position.x + x, e->prev_position.y + y, e->prev_position.z + z, 1.0f};
  e->rotation = uint16_t(Rand::range(0, 4095));
  e->angle_y = int16_t(Rand::range(0, 4095));
  e->scale = uint16_t(64 + Rand::range(0, 127));
  effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
}

void debris(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x7f7f2e3e, -40);
    debris_jump(e);
    e->state[fx2::kState] = 1;
    return;
  }
  // The first update sets up and jumps without counting, ten more jumps follow, and the twelfth
  // update kills the piece.
  if (e->parameters[kCounter] >= 10) return fx2::kill(e);
  e->parameters[kCounter] = uint8_t(e->parameters[kCounter] + 1);
  debris_jump(e);
}

// Rebuilds the trail from the current joints on each update, so it sticks to the moving part while
// it fades. It ends early when the player or the part is leaving.
void weapon_trail(EffectInstance* e) {
  GameObject* part = fx2::second_owner_of(e);
  if (fx2::leaving(fx2::owner_of(e)) || fx2::leaving(part)) return fx2::kill(e);
  const uint8_t i = std::min<uint8_t>(e->parameters[kIndex], kTrails - 1);
  if (e->state[fx2::kState] == 0) {
    if (!trail(e, 3)) return fx2::kill(e);
    e->colour = 0x7f7f7f7f;
    e->depth_bias = -40;
    e->scale = 1536;
    effect_frame_list(e, 7);
    e->state[fx2::kState] = 1;
  }
  const uint8_t from = kTrailStart[i], to = kTrailEnd[i];
  // End joint 6 and start joint 14 are taken at a point 60 units along the joint's z, forward or
  // back, instead of at the joint itself.
  const Vec4 end = to == 5 || to == 6 ? fx2::joint_point(part, to, Vec4{0, 0, 60, 1})
                                      : fx2::joint_position(part, to);
  const Vec4 start = from == 14 ? fx2::joint_point(part, from, Vec4{0, 0, -60, 1})
                                : fx2::joint_position(part, from);
  e->position = start;
  const int32_t a = fx2::alpha(e);
  // Fades by an eighteenth, 127 to 120 to 114. At 18 and below it takes 1 each time, because the
  // division would soon give 0 and the trail would never end.
  const int32_t n = a > 18 ? a - a / 18 : a - 1;
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) return fx2::kill(e);
  fx2::trail_alpha(e);
  const uint32_t count = emu::to_ptr<TrailBuffer>(e->buffer)->n;
  Vec4* pts = fx2::trail_points(e);
  // All points but the first are jittered, the far end included. Point 0 is then set to the exact
  // start, so the trail stays fixed at that joint.
  for (uint32_t k = count; k >= 1; --k) {
    pts[k] = lerp(start, end, float(k) / float(count));
    pts[k].x += Rand::centred() * 20.0f;
    pts[k].y += Rand::centred() * 20.0f;
    pts[k].z += Rand::centred() * 20.0f;
  }
  pts[0] = start;
  trail_push(e, 0);
  if (Rand::range(0, 3) == 0)
    if (EffectInstance* c = line_child(e, kSparkBank, kJointSpark, kMoving)) {
      c->owner2 = e->owner2;
      // The trail number is passed on as it is, and joint_spark reads it as a joint number: sparks
      // of trail 3 appear at joint 3.
      c->parameters[kIndex] = e->parameters[kIndex];
    }
}

// The joint spark's look, drawn in this order.
void joint_spark_look(EffectInstance* e) {
  effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
  e->rotation = uint16_t(Rand::range(0, 4095));
  e->scale = uint16_t(2 * (Rand::terms(2) & 63));
  // The number of updates this look is kept: with 3, three updates count down and the fourth draws
  // a new look.
  e->state[fx2::kWork] = uint8_t(Rand::range(0, 7));
}

void joint_spark(EffectInstance* e) {
  GameObject* part = fx2::second_owner_of(e);
  if (fx2::leaving(fx2::owner_of(e)) || fx2::leaving(part)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x3f7f7f7f, -40);
    // The first look draws its random values in another order than joint_spark_look. Calling that
    // function here instead would give each value a different draw.
    e->scale = uint16_t(2 * (Rand::terms(2) & 63));
    e->state[fx2::kWork] = uint8_t(Rand::range(0, 7));
    e->rotation = uint16_t(Rand::range(0, 4095));
    effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
    e->state[fx2::kState] = 1;
  }
  const Vec4 j = fx2::joint_position(part, e->parameters[kIndex]);
  const float x = Rand::centred() * 40.0f, y = Rand::centred() * 25.0f, z = Rand::centred() * 40.0f;
  // Placed afresh around the joint on each update, so the spark jitters and follows the part.
  e->position = Vec4{j.x + x, j.y + y, j.z + z, 1.0f};
  const int32_t a = fx2::alpha(e);
  const int32_t n = a > 10 ? a - a / 10 : a - 1;
  fx2::set_alpha(e, std::max(n, 0));
  if (n <= 0) return fx2::kill(e);
  if (e->state[fx2::kWork] == 0)
    joint_spark_look(e);
  else
    --e->state[fx2::kWork];
}

}  // namespace

void fx26_main(EffectInstance* e) {
  switch (fx2::kind_of(e)) {
    case kStrike:
      return strike(e);
    case kDisc:
      return disc(e);
    case kBolt:
      return bolt(e);
    case kSpark:
      return spark(e);
    case kRing:
      return ring(e);
    case kDebris:
      return debris(e);
    case kTrail:
      return weapon_trail(e);
    case kJointSpark:
      return joint_spark(e);
    default:
      return;
  }
}

// If a trail is refused partway, those already made live on and the sound is not played.
int32_t fx26_spawn_player_a() {
  GameObject* player = obj_player();
  GameObject* part = fx2::part_find(player, kWeaponPart, 0);
  if (part == nullptr) return 1;
  for (uint8_t i = 0; i < kTrails; ++i) {
    EffectInstance* c = effect_create(fx2::effect_id(kBank, kFamily, kTrail), kCategory);
    if (c == nullptr) return 1;
    c->flags |= kMoving;
    c->parameters[kIndex] = i;
    c->owner2 = part;
    c->owner = player;
  }
  fx2::sound_at(kCrackleSound, part->position, part);
  return 0;
}

int32_t fx26_spawn_player_b(int32_t row) {
  GameObject* player = obj_player();
  GameObject* weapon = fx2::child_get(player, kWeaponSlot);
  if (weapon == nullptr) return 1;
  // Clamps at both ends, so -1 gives row 0 and 5 gives row 2, and the table read stays in range.
  const uint8_t r = uint8_t(std::clamp<int32_t>(row, 0, kTopRow));
  const StrengthRow& s = kRows[r];
  for (uint8_t i = 0; i < s.strikes; ++i) {
    EffectInstance* c = effect_create(fx2::effect_id(kBank, kFamily, kStrike), kCategory);
    if (c == nullptr) return 1;
    c->flags |= kEffectVisible;
    c->parameters[kIndex] = i;
    c->owner2 = weapon;
    c->owner = player;
    // Staggers the line: in row 0 strike 3 starts with 18 and waits that many updates in its state
    // 1.
    c->parameters[kCounter] = uint8_t(i * s.delay_step);
    c->parameters[kCount] = s.strikes;
    c->parameters[kRow] = r;
    c->position = weapon->position;
  }
  return 0;
}
