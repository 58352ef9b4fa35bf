// Family 14 kinds 0-2: the hand charge glows and their spawners.
#include "game/effect/fx14.h"
#include "game/effect/fx14_internal.h"

using namespace fx14;

namespace {

constexpr uint32_t kHandCategory = 0x1000000;
constexpr uint32_t kDriftCategory = 0x2000000;
constexpr uint32_t kNegativeSetCategory = 0x4000004;

bool first_update(EffectInstance* e) { return e->state[0] == 0; }

// First-update common part: pool, visible, depth bias, hand joint and row.
bool hand_setup(EffectInstance* e, uint16_t count, int16_t depth_bias) {
  // On failure state[0] stays 0, so first_update answers true again on the next update and the
  // setup is tried once more. The flags, the hand and the state are touched only once the pool
  // exists.
  if (!pool_create(e, 4, count)) return false;
  e->flags |= kEffectVisible;
  if (depth_bias) e->depth_bias = depth_bias;
  hand_select(e);
  e->state[0] = 1;
  return true;
}

// Runs from a at t = 0 to b at t = 1. w is set to 1 instead of being blended, so the result is a
// point that a joint matrix also translates.
Vec4 mix(const Vec4& a, const Vec4& b, float t) {
  return Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
}

void successor_glow(EffectInstance* e, int32_t level) {
  fx14_spawn_on_character(0, owner_of(e), level);
}
void successor_sparks(EffectInstance* e, int32_t level) {
  fx14_spawn_on_character(1, owner_of(e), level);
}

void spark_emit(EffectInstance* e) {
  Particle* p = alloc(e);
  if (!p) return;
  Random rnd = random_for(e);
  const Params& q = params(e);
  const Vec4 on_line = mix(fx14_hand_point(q.row, 0), fx14_hand_point(q.row, 1), rnd.r());
  // The joint matrix is applied once, at birth. spark_step then moves the spark by its own
  // velocity, so it does not follow the hand.
  const Vec4 at = apply(joint_matrix(owner_of(e), q.joint), on_line);
  rising_spark(p, e, rnd, at, 40, int8_t(q.set_row < 10 ? 4 : 2));
}

void drift_emit(EffectInstance* e) {
  Particle* p = alloc(e);
  if (!p) return;
  Random rnd = random_for(e);
  const Params& q = params(e);
  // Alpha starts between 64 and 71, and drift_step adds second (-4) on each step, so a particle
  // born at 64 is freed on its sixteenth step.
  const uint32_t alpha = (rnd.bits(7) ^ 1) | 0x40;
  const uint16_t scale = uint16_t(rnd.bits(15) | 0x40);
  const uint16_t rotation = uint16_t(rnd.bits(0xfff));
  sprite(p, e, 0, 0, (e->colour & 0xffffff) | alpha << 24, scale, rotation, true);
  p->local = fx14_hand_point(q.row, 2);
  p->first = 0;
  p->second = -4;
  // Row 10 and kSetRowNone (255) both fall to the last case, a growth of 6. The step occupies the
  // bytes of third and fourth, so those two cannot hold anything else here.
  p->set_scale_step(q.set_row <= 8 ? 24 : q.set_row == 9 ? 48 : 6);
  // A nonzero word makes drift_step treat local as an offset from this joint, not as a velocity.
  p->set_word(joint_matrix(owner_of(e), q.joint));
  p->position = apply(p->word(), p->local);
}

}  // namespace

namespace fx14 {

void hand_glow(EffectInstance* e) {
  if (first_update(e)) {
    if (!hand_setup(e, 11, -30)) return;
    const Params& q = params(e);
    const uint32_t matrix = joint_matrix(owner_of(e), q.joint);
    for (uint32_t i = 0; i < 11; ++i) {
      Particle* p = alloc(e);
      if (!p) break;
      sprite(p, e, 5, 0, e->colour & 0xffffff, uint16_t(128 - 4 * i), 0, true);
      // With i from 0 to 10 the glows stand evenly from one end of the hand line to the other,
      // while their scale falls from 128 to 88.
      p->local = mix(fx14_hand_point(q.row, 0), fx14_hand_point(q.row, 1), 0.1f * float(i));
      p->max_alpha = 36;
      p->first = 3;
      p->second = 3;
      p->set_word(matrix);
      p->position = apply(matrix, p->local);
    }
  }
  if (!owner_check(e, false)) return;
  end_modes(e, successor_glow);
  visibility(e, false);
  end_when_empty(e, each(e, glow_follow_step));
}

void hand_sparks(EffectInstance* e) {
  if (first_update(e) && !hand_setup(e, 50, -40)) return;
  if (!owner_check(e, false)) return;
  // Runs before the emission so that an instance which starts to end in this update gives out no
  // further spark.
  end_modes(e, successor_sparks);
  if (!ending(e)) spark_emit(e);
  visibility(e, false);
  end_when_empty(e, each(e, spark_step));
}

void hand_drift(EffectInstance* e) {
  // A bias the spawner has already stored, such as the -60 of a negative set type, wins over the
  // default of -35.
  if (first_update(e) && !hand_setup(e, 20, e->depth_bias ? e->depth_bias : -35)) return;
  if (!owner_check(e, false)) return;
  Params& q = params(e);
  if (q.end_mode == 0) {
    if (!ending(e) && --q.counter <= 0) start_end(e);
    if (!ending(e)) drift_emit(e);
  } else if (q.end_mode == 1) {
    GameObject* owner = owner_of(e);
    const Fx14CharacterView c = character(owner);
    const int32_t level = c.charge_level;
    // The stored level is compared before it is overwritten below, so one step from 0 to 1 spawns
    // the companion effects once.
    if (q.level == 0 && level == 1) {
      fx14_spawn_on_character(0, owner, 1);
      fx14_spawn_on_character(1, owner, 1);
      fx14_spawn_charge_glows(owner, 1);
    }
    q.level = uint8_t(level);
    e->colour = (e->colour & 0xff000000) | kFx14LevelColours[level & 3];
    if (!(c.charge_flags & kFx14Charging) && !ending(e)) start_end(e);
    ++q.counter;
    if ((c.charge_flags & kFx14ChargeEmit) && !ending(e)) drift_emit(e);
  }
  visibility(e, false);
  end_when_empty(e, each(e, drift_step));
}

}  // namespace fx14

EffectInstance* fx14_spawn_on_character(int32_t kind, GameObject* character, int32_t level) {
  if (kind < 0 || kind > 2) return nullptr;
  const uint32_t bank = kind == 1 ? 5 : 2;
  EffectInstance* e = create(uint32_t(kind) << 24 | 0x0E0000 | bank,
                             kind == 2 ? kDriftCategory : kHandCategory, character);
  if (!e) return nullptr;
  e->colour = kFx14LevelColours[level & 3];
  Params& q = params(e);
  q.end_mode = 1;
  q.level = uint8_t(level);
  q.set_row = kSetRowNone;
  return e;
}

EffectInstance* fx14_spawn_player_set(GameObject* character, int8_t type, uint16_t frames) {
  const uint32_t row = uint32_t(uint8_t(type)) & 15;
  // Rows 11-15 have no colours: nothing is made.
  if (row >= kFx14SetRows) return nullptr;
  const uint32_t category = kHandCategory | event_bit() | (type < 0 ? kNegativeSetCategory : 0);
  // The high nibble picks the kinds and 0 there means all three. For example 0x03 makes every kind
  // in row 3's colours, while 0xC9 is negative and makes only kind 2, in row 9's colours with the
  // nearer set's own bias of -60.
  const uint32_t which = uint32_t(uint8_t(type)) & 0xf0;
  struct Made {
    uint32_t bit;
    EffectId id;
  };
  static constexpr Made kMade[3] = {{0x10, 0x000E0002}, {0x20, 0x010E0005}, {0x40, 0x020E0002}};
  EffectInstance* last = nullptr;
  for (uint32_t k = 0; k < 3; ++k) {
    if (which != 0 && !(which & kMade[k].bit)) continue;
    EffectInstance* e = create(kMade[k].id, category, character);
    if (!e) continue;
    e->colour = kFx14SetColours[row][k];
    Params& q = params(e);
    if (k == 1) q.ramp = fx14_set_ramp(row);
    if (k == 2 && type < 0) e->depth_bias = -60;
    q.end_mode = 0;
    q.level = 0;
    q.set_row = uint8_t(row);
    q.counter = int16_t(frames);
    last = e;
  }
  return last;
}

EffectInstance* fx14_spawn_player_pair_2(GameObject* character) {
  return fx14_spawn_on_character(2, character, 0);
}
