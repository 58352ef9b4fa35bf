// The hit spawners of family 5: the attack word's direction and the struck object's kind pick
// groups of kinds, each bound to the struck object and one of its joints.
#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_common.h"
#include "game/stage/area_state.h"

using namespace fx05;

namespace {

// Turns a hit, or a direct request from other game code, into groups of family 5 instances. For a
// hit, hit_setup decodes the attack word into roll, direction and joint and packs roll and joint
// into one value; the struck object's kind, the area or the direction then selects the groups. The
// creation helpers write that value into the parameter bytes, where the kinds' updates find it.
// Categories carry the event bit, which decides between the two kind numbers of a pair. A full
// pool costs instances, but most return values are fixed counts or codes and don't show it.
constexpr uint8_t kNoDirection = 0xff;

// One struck object with its category and the pair choice of event mode.
struct Target {
  uint32_t addr;
  Fx05Object view;
  uint32_t category;
  bool event() const { return (category & kEventCategory) != 0; }
};

// The value holds the joint in bits 0 to 5 and the roll in bits 8 to 11, so 0x50A means joint 10
// and roll 5.
uint8_t value_joint(uint32_t v) { return uint8_t(v & 0x3f); }
uint8_t value_roll(uint32_t v) { return uint8_t((v >> 8) & 15); }

EffectInstance* make(const Target& t, uint8_t first, uint8_t second, uint8_t bank) {
  return create(t.event() ? second : first, bank, t.category, t.addr);
}

// Instances with the value's joint and roll and the angle in rot y.
int32_t plain_group(const Target& t, uint8_t first, uint8_t bank, int32_t count, uint32_t v,
                    int32_t angle, bool with_word = false, int32_t timer = -1) {
  // Second-set kinds lie 14 above the first. A negative timer leaves the field as created, and the
  // count returned is the number asked for, even if some creations failed.
  for (int32_t i = 0; i < count; ++i) {
    EffectInstance* e = make(t, first, uint8_t(first + 14), bank);
    if (!e) continue;
    const Fields f{e};
    e->angle_y = int16_t(angle);
    f.joint() = value_joint(v);
    f.roll() = value_roll(v);
    if (with_word) f.set_word(v);
    if (timer >= 0) f.set_timer(timer);
  }
  return count;
}

int32_t group_a(const Target& t, uint32_t v, int32_t a) { return plain_group(t, 0, 2, 5, v, a); }
int32_t group_b(const Target& t, uint32_t v, int32_t a) {
  return plain_group(t, 2, 0, 4, v, a, true);
}
int32_t group_c(const Target& t, uint8_t joint, int32_t a) {
  // Passing a bare joint as the value leaves the roll bits clear, so these instances get roll 0.
  return plain_group(t, 5, 0, 3, joint, a);
}
int32_t group_d(const Target& t, uint32_t v, int32_t a) { return plain_group(t, 6, 0, 5, v, a); }
int32_t group_e(const Target& t, uint32_t v, int32_t a) {
  return plain_group(t, 7, 2, 1, v, a, false, 24);
}
int32_t group_f(const Target& t, uint32_t v, int32_t a) { return plain_group(t, 9, 0, 30, v, a); }
int32_t group_g(const Target& t, uint8_t joint) { return plain_group(t, 10, 0, 60, joint, 0); }
int32_t group_h(const Target& t, uint32_t v) { return plain_group(t, 11, 0, 5, v, 0); }

// A random joint of the model: 0-31, brought below the joint count by dividing by 1 or 3 and,
// where that is not enough, by the remainder.
uint8_t random_joint(const Target& t, Rand& rand) {
  // No model counts as zero joints; the test before the remainder then avoids a division by zero.
  const uint32_t count = t.view.model ? t.view.model->joint_count : 0;
  uint32_t j = rand.next() & 31;
  if (j >= count) {
    // This draw is discarded but still advances the shared word. With 20 joints, a first draw of
    // 25 becomes 8 by the division or 5 by the remainder.
    rand.next();
    if (rand.next() & 1) j /= 3;
    if (j >= count && count != 0) j %= count;
  }
  return uint8_t(j);
}

int32_t group_i(const Target& t, uint32_t v) {
  const uint8_t kind = t.event() ? 26 : 12;
  // Uses the word of the kind being created, so event mode draws from the second one.
  Rand rand{word_for(kind)};
  for (int32_t i = 0; i < 7; ++i) {
    EffectInstance* e = create(kind, 5, t.category, t.addr);
    if (!e) continue;
    const Fields f{e};
    // Only the first flash gets index 1, which doubles its size, and the hit joint; the others go
    // to random joints.
    f.index() = i == 0 ? 1 : 0;
    f.joint() = i == 0 ? value_joint(v) : random_joint(t, rand);
    f.roll() = value_roll(v);
    f.set_word(v);
  }
  return 6;
}

int32_t group_j(const Target& t, uint32_t v, int32_t a) {
  const uint8_t roll = value_roll(v);
  // Rolls 0 and 5 need two lines, told apart by their index; spark_line makes the same test and
  // the two must agree.
  const int32_t rounds = (roll == 0 || roll == 5) ? 2 : 1;
  for (int32_t i = 0; i < rounds; ++i) {
    EffectInstance* e = make(t, 13, 27, 0);
    if (!e) continue;
    const Fields f{e};
    e->angle_y = int16_t(a);
    f.index() = uint8_t(i);
    f.set_word(v);
    f.joint() = value_joint(v);
    f.roll() = roll;
  }
  return rounds;
}

bool player_weapon_18() {
  // An absent hook counts as false.
  const Fx05World& w = fx05_world();
  return w.player_weapon_18 && w.player_weapon_18();
}

void group_k(const Target& t, uint32_t v, int32_t a) {
  if (t.view.kind == 15) return;
  Fx05Follower record;
  record.struck = t.addr;
  record.hit_value = v;
  record.angle = int16_t(a);
  record.weapon_flag = player_weapon_18() ? 1 : 0;
  // The follower has to be made before the drops: if that fails there are none, and the variant
  // they carry is read from the record after the call.
  if (!fx05_follower_make(&record)) return;
  for (int32_t i = 0; i < 20; ++i) {
    EffectInstance* e = create(t.event() ? 34 : 35, 0, t.category, t.addr);
    if (!e) continue;
    const Fields f{e};
    e->angle_y = int16_t(a);
    f.joint() = value_joint(v);
    f.roll() = value_roll(v);
    f.variant() = record.variant;
    f.set_word(record.weapon_flag);
  }
}

// Picks the groups for a direction from 0 to 7; kNoDirection falls to the default and makes
// nothing. The result adds up the plain groups only, so direction 0 returns 5 + 4 = 9 without the
// 20 drops of group_k.
int32_t by_direction(const Target& t, uint8_t d, uint8_t joint, uint32_t v, int32_t a) {
  switch (d) {
    case 0: {
      const int32_t n = group_a(t, v, a) + group_b(t, v, a);
      group_k(t, v, a);
      return n;
    }
    case 1:
      return group_d(t, v, a) + group_d(t, v, a + 2048) + group_e(t, v, a) +
             group_e(t, v, a + 2048);
    case 2: {
      group_k(t, v, a + 2048);
      const int32_t n = group_a(t, v, a) + group_b(t, v, a);
      group_k(t, v, a);
      return n;
    }
    case 3:
      return group_c(t, joint, a);
    case 4:
      return group_h(t, v);
    case 5:
      return group_e(t, v, a) + group_f(t, v, a);
    case 6: {
      const int32_t n = group_a(t, joint, a) + group_a(t, joint, a);
      // Bit 16 lies outside the joint and roll fields, so it reaches the follower's hit value
      // without changing the drops.
      group_k(t, v | 0x10000, a);
      return n;
    }
    case 7:
      return group_g(t, joint);
    default:
      return 0;
  }
}

// Steps 1-5 and 7 of both hit spawners; false when nothing may be made.
struct HitSetup {
  Target target;
  uint8_t roll = 0, direction = kNoDirection, joint = 0;
  uint32_t value = 0;
  uint32_t parent = 0;
};

// Decodes the word, with three flag bits saying which fields are given. For example 0x8858A gives
// direction 0 (bit 19), roll 5 (bit 15) and joint 10 (bit 7), and packs to the value 0x50A. A
// missing roll comes from the attacker's parent, or stays 0 without one. A missing joint comes
// from the struck object for directions 0 and 4, and is otherwise 0.
bool hit_setup(GameObject* struck, GameObject* attacker, uint32_t word, HitSetup* s) {
  if (!struck || (fx05_game_mode_word() & kGameModeNoHitEffects)) return false;
  s->target.addr = emu::to_addr(struck);
  if (!fx05_object(s->target.addr, &s->target.view)) return false;
  s->target.category = object_category(s->target.view.cls);
  Fx05Object attacker_view;
  if (attacker && fx05_object(emu::to_addr(attacker), &attacker_view))
    s->parent = attacker_view.parent;
  Fx05Object parent_view;
  const bool has_parent = s->parent && fx05_object(s->parent, &parent_view);
  if (word & 0x8000)
    s->roll = uint8_t((word >> 8) & 15);
  else if (has_parent)
    s->roll = uint8_t(parent_view.attack_roll & 15);
  if (word & 0x80000) s->direction = uint8_t((word >> 16) & 7);
  // Must follow the direction, which chooses between the two fallback joints.
  if (word & 0x80)
    s->joint = uint8_t(word & 0x3f);
  else if (s->direction == 0)
    s->joint = s->target.view.hit_joint_main;
  else if (s->direction == 4)
    s->joint = s->target.view.hit_joint_alt;
  s->value = uint32_t(s->roll) * 256 + s->joint;
  return true;
}

int32_t hit_angle(const HitSetup& s, GameObject* attacker) {
  Fx05Object p;
  // The angle is measured towards the attacker's parent, not the attacker; without a readable
  // parent it is 0.
  if (!attacker || !s.parent || !fx05_object(s.parent, &p)) return 0;
  return calc_turn_toward_point(s.target.view.position, p.position, s.target.view.yaw, 2048);
}

bool kind13_takes_it(const Target& t) {
  // Looks at the object's own main hit joint, even when the word names another one. Joints 10 and
  // 19 qualify only while their count is above 0.
  const uint8_t j = t.view.hit_joint_main;
  if (j == 0) return true;
  const Fx05World& w = fx05_world();
  const Fx05KindCounts c = w.kind_counts ? w.kind_counts(t.addr) : Fx05KindCounts{};
  return (j == 10 && c.joint10 > 0) || (j == 19 && c.joint19 > 0);
}

}  // namespace

uint32_t fx05_object_category(const GameObject* object) {
  Fx05Object v;
  // An object that can't be read gets class 0xff and so the plain 0x2000, unless event mode is on.
  return object_category(fx05_object(emu::to_addr(object), &v) ? v.cls : 0xff);
}

int32_t fx05_spawn_on_hit(GameObject* struck, GameObject* attacker, uint32_t word) {
  HitSetup s;
  if (!hit_setup(struck, attacker, word, &s)) return 0;
  const int32_t a = hit_angle(s, attacker);
  const Target& t = s.target;
  // Special kinds come first and return early, kind 13 only when kind13_takes_it agrees. What
  // remains goes to the area test and then to the direction.
  switch (t.view.kind) {
    case 19:
    case 20:
    case 46:
      if (fx05_world().enemy_hit_effect)
        fx05_world().enemy_hit_effect(t.addr, uint32_t(a) * 256 + s.roll);
      return 1;
    case 52:
      fx05_spawn_em34(struck, s.roll, int16_t(a), s.joint);
      return 1;
    case 13:
      if (kind13_takes_it(t)) {
        int32_t n = group_i(t, s.value);
        if (s.direction != 4) n += group_j(t, s.value, a);
        return n;
      }
      break;
    default:
      break;
  }
  const uint16_t area = g_AreaState.area;
  // In these areas the direction is ignored, so even a word without one makes the five instances
  // of group_a.
  if (area >= 0xC0C && area <= 0xC0E) return group_a(t, s.value, a);
  return by_direction(t, s.direction, s.joint, s.value, a);
}

int32_t fx05_spawn_on_hit_script(GameObject* struck, GameObject* attacker, uint32_t word,
                                 int16_t angle) {
  HitSetup s;
  if (!hit_setup(struck, attacker, word, &s)) return 0;
  // Bit 23 together with any of bits 20 to 22 asks for the spark lines alone. Unlike
  // fx05_spawn_on_hit, this route has no cases by kind or area, and the caller supplies the angle.
  if ((word & 0x800000) && (word & 0x700000)) return group_j(s.target, s.value, angle);
  return by_direction(s.target, s.direction, s.joint, s.value, angle);
}

int32_t fx05_spawn_on_object(GameObject* object, uint32_t value, int16_t angle) {
  if (fx05_game_mode_word() & kGameModeNoHitEffects) return 0;
  const uint32_t category = fx05_object_category(object);
  EffectInstance* e =
      create((category & kEventCategory) ? 32 : 33, 0, category, emu::to_addr(object));
  if (e) {
    const Fields f{e};
    f.joint() = value_joint(value);
    f.roll() = value_roll(value);
    f.set_word(value);
    e->angle_y = angle;
    f.set_timer(5);
  }
  return 1;
}

int32_t fx05_spawn_on_enemy(GameObject* object, int16_t delay, uint8_t count, float speed) {
  const uint32_t category = fx05_object_category(object);
  for (uint32_t i = 0; i < count; ++i) {
    EffectInstance* e = create(8, 0, category, emu::to_addr(object));
    if (!e) continue;
    const Fields f{e};
    f.stage() = 0;
    // Numbers the drops from 0; a byte is enough because the count is a byte as well.
    f.index() = uint8_t(i);
    f.set_timer(delay);
    f.set_speed(speed);
  }
  return count;
}

int32_t fx05_spawn_pair(const Vec4& position, uint8_t type, int16_t angle, uint32_t category) {
  const int32_t n = (type == 0 || type == 5) ? 2 : 1;
  for (int32_t i = 0; i < n; ++i) {
    // No owner is bound, which works because spark_line skips the owner check for these two kinds.
    EffectInstance* e = create((category & kEventCategory) ? 37 : 36, 0, category, 0);
    if (!e) continue;
    const Fields f{e};
    e->angle_y = angle;
    f.index() = uint8_t(i);
    f.roll() = type;
    e->position = position;
  }
  return 0;
}

int32_t fx05_spawn_on_object_three(GameObject* object, const Vec4& position) {
  if (!object) return 1;
  // Swaps bit 0x2000 for 0x400 and keeps the rest: class 1 goes from 0x22000 to 0x20400, and the
  // event bit survives for the choice of kind below.
  const uint32_t category = (fx05_object_category(object) & ~0x2000u) | 0x400u;
  for (uint8_t i = 0; i < 3; ++i) {
    EffectInstance* e =
        create((category & kEventCategory) ? 28 : 29, 2, category, emu::to_addr(object));
    // Stops at the first failure and returns 1; rings already made stay alive.
    if (!e) return 1;
    Fields{e}.index() = i;
    e->position = position;
  }
  return 0;
}

namespace {

void root_puffs(GameObject* object, uint8_t kind, int32_t count) {
  Fx05Object v;
  if (!fx05_object(emu::to_addr(object), &v)) return;
  const Mat4* j = joint_matrix(v, 0);
  // Falls back to the object's own position when the model has no joint 0.
  const Vec4 at = j ? joint_position(*j) : v.position;
  for (int32_t i = 0; i < count; ++i) {
    // Created without an owner and with a fixed category, so event mode plays no part.
    EffectInstance* e = create(kind, 25, 0x40000, 0);
    if (e) e->position = at;
  }
}

}  // namespace

void fx05_spawn_root_small(GameObject* object) { root_puffs(object, 39, 2); }
void fx05_spawn_root_large(GameObject* object) { root_puffs(object, 38, 20); }

// Makes 30 instances of kind 42 bound to the object, starting at the given joint or, if the model
// lacks it, at the object's position. The category is fixed rather than taken from the object's
// class. It returns 0 in every case, so the result says nothing about success.
int32_t fx05_spawn_em34(GameObject* object, uint8_t roll, int16_t angle, uint8_t joint) {
  Fx05Object v;
  if (!fx05_object(emu::to_addr(object), &v)) return 0;
  const Mat4* j = joint_matrix(v, joint);
  const Vec4 at = j ? joint_position(*j) : v.position;
  for (int32_t i = 0; i < 30; ++i) {
    EffectInstance* e = create(42, 0, 0x40000, emu::to_addr(object));
    if (!e) continue;
    const Fields f{e};
    f.roll() = roll;
    e->angle_y = angle;
    f.joint() = joint;
    e->position = at;
  }
  return 0;
}
