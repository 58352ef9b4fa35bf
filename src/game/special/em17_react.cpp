// em17's damage model and the action state: which part a hit strikes, how the damage spreads over
// the parts and the body, the crack and the break of a part, whether the hit makes em17 react,
// and the reaction, stun, collapse and death steps.
#include <cstdint>

#include "base/rand.h"
#include "class/c_cloth.h"
#include "class/c_jiggle.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"
#include "game/stageobj/damage_props.h"

namespace {

constexpr uint8_t kSubChainPull = 0x44, kSubThrown = 0x79, kSubFrontBreak = 0x7a;
constexpr uint8_t kReactChain = 6, kReactLight = 9;
constexpr uint8_t kCodeNone = 15;
constexpr uint32_t kHitPlayer = 0x1, kHitLethal = 0x2, kHitNeverLethal = 0x4;
constexpr uint32_t kHitAllParts = 0x10000000;
constexpr uint32_t kHitComboA = 0x40000000, kHitComboB = 0x20000000;
constexpr uint32_t kGlowProof = 0x80000 | 0x8000000;  // of the second flag word
constexpr uint8_t kConditionSpecial = 5;
constexpr uint32_t kSoundCrack = 0x24001702;
constexpr uint32_t kMotionCombo = 0x800000;
constexpr uint8_t kVoiceJoint = 12;
constexpr uint16_t kDownMost = 300;
constexpr uint8_t kWeaponClassFlank = 2;
constexpr int32_t kFacingStep = 0x200;
constexpr uint8_t kCooldown = 8;
constexpr uint16_t kBurstLife = 300;
constexpr uint16_t kSpeedBonusMost = 320;

// A struck volume's part and its row.
struct PartRow {
  uint8_t part, model_a, model_b, joint;
};
constexpr PartRow kRows[kEm17Volumes] = {
    {0, 6, 18, 12}, {1, 7, 19, 15}, {2, 8, 20, 18}, {2, 8, 20, 18}, {3, 9, 21, 23},
    {3, 9, 21, 23}, {4, 10, 22, 1}, {4, 10, 22, 1}, {5, 15, 23, 5}, {5, 15, 23, 5},
};
// The first volume of each part.
constexpr uint8_t kFirstVolume[kEm17Parts] = {0, 1, 2, 4, 6, 8};
constexpr uint8_t kCode[kEm17Volumes] = {0, 1, 2, 2, 3, 3, 4, 4, 5, 5};
constexpr uint8_t kCodeDowned[kEm17Volumes] = {8, 9, 10, 11, 11, 11, 10, 10, 11, 11};
constexpr uint8_t kInnerParts[2][3] = {{94, 95, 96}, {60, 64, 62}};

constexpr uint16_t kDownTimes[4][3] = {
    {210, 240, 300}, {150, 170, 210}, {90, 110, 140}, {60, 80, 110}};
constexpr int16_t kStaggerLimit[4][kEm17Parts] = {{1400, 1400, 1200, 1200, 600, 600},
                                                  {1600, 1600, 1400, 1400, 800, 800},
                                                  {2000, 2000, 1600, 1600, 1000, 1000},
                                                  {2000, 2000, 1700, 1700, 1200, 1200}};
// The 8-bit counter cannot pass the last two: at difficulties 2 and 3 only the parts' own
// stagger makes em17 flinch inside a combo window.
constexpr uint16_t kComboLimit[4] = {200, 250, 300, 300};

struct BurstTable {
  uint8_t counts[8], types[8];
};
constexpr BurstTable kBursts[4] = {
    {{5, 5, 5, 5, 5, 5, 5, 6}, {2, 2, 2, 2, 2, 130, 2, 130}},
    {{6, 6, 6, 7, 7, 7, 8, 8}, {130, 2, 0, 130, 2, 1, 2, 130}},
    {{6, 6, 6, 7, 7, 7, 8, 8}, {2, 2, 0, 130, 2, 1, 2, 130}},
    {{6, 6, 6, 7, 7, 7, 8, 8}, {2, 2, 0, 130, 2, 129, 2, 130}},
};

// The reaction class by the attack's id, 0x00-0x6d; 0x80 marks the entries that first run the
// flank choice.
constexpr uint8_t kFlank = 0x80;
constexpr uint32_t kClassIds = 0x6e;
constexpr auto kClassTable = [] {
  struct Table {
    uint8_t c[kClassIds] = {};
  } t;
  const auto fill = [&](uint32_t from, uint32_t to, uint8_t cls) {
    for (uint32_t i = from; i <= to; ++i) t.c[i] = cls;
  };
  fill(0x00, 0x06, 4);
  fill(0x0b, 0x1e, 1);
  fill(0x22, 0x25, 2);
  fill(0x2b, 0x36, 6);
  t.c[0x1f] = kFlank | 1;
  t.c[0x26] = kFlank | 2;
  t.c[0x20] = kFlank | 3;
  t.c[0x07] = kFlank | 4;
  t.c[0x09] = kFlank | 5;
  t.c[0x37] = kFlank | 6;
  t.c[0x39] = t.c[0x6b] = kFlank | 7;
  t.c[0x3b] = kFlank | 8;
  t.c[0x6d] = kFlank | 9;
  return t;
}();

Model* model_of(EnemyObject* e) { return e->model.get(); }
void part_hide(EnemyObject* e, uint32_t i) {
  if (ModelPart* p = model_part(model_of(e), i)) p->flags |= kPartHidden;
}
void part_show(EnemyObject* e, uint32_t i) {
  if (ModelPart* p = model_part(model_of(e), i)) p->flags &= ~kPartHidden;
}

Vec4 hit_point(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr ? v->contact_points[0] : e->position;
}

int16_t clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

uint8_t attack_level_of(GameObject* source) {
  if (source == nullptr) return 0;
  if (source->class_id == 4) return static_cast<PartObject*>(source)->attack_level;
  return static_cast<ActorObject*>(source)->attack_level;
}

void hit_bursts(EnemyObject* e, const Em17Work* w) {
  const Vec4 at = hit_point(e);
  fx00_spawn_burst(at, Vec4{0, 0, 0, 0}, 0, 0, 31 + (rand_int32() & 7), 0, 0, 0, 0.0f, 0.0f);
  em17fx_spawn_b28(e, at, w->downed ? 16 : 4);
}

void part_sound(EnemyObject* e, uint32_t joint) {
  const uint32_t flags = hit_flags(e);
  const uint32_t id = (flags & 0x1000) ? 0x10001702 : (flags & 0x4000) ? 0x12001702 : 0x11001702;
  em17_sound_at(id, joint_world_point(e, joint));
}

// States 0 and 1: a repeated class while a broken part cools down reacts at once.
bool reaction_decision(EnemyObject* e, Em17Work* w, uint32_t p) {
  w->reaction = em17_reaction_class(e);
  if (w->reaction != 0 && w->reaction == w->reaction_last) {
    for (uint8_t c : w->part_cooldown)
      if (c != 0) return true;
  }
  return em17_stagger_test(e, p);
}

void crack(EnemyObject* e, Em17Work* w, uint32_t p, uint32_t a, uint32_t b, uint32_t joint) {
  part_hide(e, a);
  part_show(e, b);
  if (p < 2)
    for (uint8_t inner : kInnerParts[p]) part_show(e, inner);
  em17_sound_at(kSoundCrack, joint_world_point(e, joint));
  em17_ground_burst(e, joint, p < 2 ? Em17Burst::kCrackFront : Em17Burst::kCrackRear);
  w->part_state[p] = 1;
  sobj5_c7_create_from(e, p);
}

void break_part(EnemyObject* e, Em17Work* w, uint32_t p, uint32_t b, uint32_t joint) {
  w->part_state[p] = 2;
  game_flag_set(kEm17BrokenFlag + p);
  part_hide(e, b);
  if (p >= 2) {
    w->speed_bonus =
        uint16_t(w->speed_bonus + 8 > kSpeedBonusMost ? kSpeedBonusMost : w->speed_bonus + 8);
    w->turn_speed = uint16_t(w->turn_speed + 2);
  }
  sobj5_c7_create_from(e, p + 6);
  em17_ground_burst(e, joint, p < 2 ? Em17Burst::kBreakFront : Em17Burst::kBreakRear);
  em17_sound_at(kSoundCrack, joint_world_point(e, joint));
}

// The hit on a broken part: the body's own hit sound and effects.
bool broken_hit(EnemyObject* e, Em17Work* w, uint32_t p, uint32_t joint) {
  w->part_cooldown[p] = kCooldown;
  const int32_t sound = int32_t(e->last_hit.param20);
  if (sound != -1) em17_sound_at(uint32_t(sound), hit_point(e));
  enemy_se_hit(e);
  const uint32_t flags = hit_flags(e);
  static constexpr struct {
    uint32_t flag, style;
  } kStyles[] = {{0x200, 7}, {0x1000, 4}, {0x2000000, 5}, {0x80, 7}, {0x100000, 6}, {0x4000, 1}};
  uint32_t style = e->hp < 0 ? 2 : 0;
  for (const auto& s : kStyles)
    if (flags & s.flag) {
      style = s.style;
      break;
    }
  const uint32_t word = (joint & 63u) | (e->last_hit.direction & 15u) << 8 | style << 16 | 0x88080u;
  fx05_spawn_on_hit(e, hit_attacker(e), word);
  w->reaction = em17_reaction_class(e);
  if (w->reaction != 0) return true;
  return em17_stagger_test(e, p);
}

void voice(EnemyObject* e) { enemy_se_voice(e, kVoiceJoint); }

}  // namespace

uint16_t em17_down_time(const EnemyObject* e) {
  const int32_t hp = e->hp, most = e->hp_max;
  const uint32_t band = hp >= most / 2 ? 0 : hp >= most / 4 ? 1 : hp >= most / 8 ? 2 : 0;
  const uint16_t t = kDownTimes[em17_difficulty()][band];
  return t > kDownMost ? kDownMost : t;
}

void em17_ground_burst(EnemyObject* e, uint32_t joint, Em17Burst table) {
  const BurstTable& t = kBursts[uint32_t(table)];
  const uint8_t n = t.counts[rand_int32() & 7];
  const uint8_t type = t.types[rand_int32() & 7];
  const Vec4 at = joint_world_point(e, joint);
  for (uint8_t i = 0; i < n; ++i) fx06_spawn(at, type, kBurstLife);
}

bool em17_facing_test(const GameObject* e, const GameObject* player) {
  const int32_t d = (player->angles.y - e->angles.y) & 0xfff;
  return d >= 0x58f && d <= 0x58f + 0x4e1;
}

uint8_t em17_reaction_class(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (w->glow_side != 0 && (hit_attr(e) & kGlowProof)) return 0;
  if (hit_source(e) != kHitFromPlayer) return 0;
  if (!(hit_flags(e) & kHitPlayer)) return 0;
  if (!w->downed) {
    if (w->struck_volume_index == 0) w->hit_code = 0;
    if (w->struck_volume_index == 1) w->hit_code = 1;
  }
  const uint8_t id = hit_attack_id(e);
  if (id >= kClassIds) return 0;
  const uint8_t entry = kClassTable.c[id];
  if (entry & kFlank) {
    GameObject* pl = obj_player();
    if (pl != nullptr && !w->downed && pl->class_id <= 1 &&
        pl_block_of(pl)->weapon_type == kWeaponClassFlank) {
      const int32_t s = obj_turn_step(e, e->target_angle, kFacingStep);
      if (s == 0) {
        if (em17_facing_test(e, pl)) {
          w->hit_code = 12;
          w->skip_rise = 1;
        } else {
          w->hit_code = 16;
        }
      } else {
        w->hit_code = s < 0 ? 14 : 13;
      }
    }
  }
  return uint8_t(entry & ~kFlank);
}

bool em17_stagger_test(EnemyObject* e, uint32_t p) {
  Em17Work* w = em17_work(e);
  const uint32_t flags = hit_flags(e);
  if (flags & kHitLethal) return true;
  if (hit_attack_id(e) == kSubFrontBreak) {
    w->stagger_combo = 0;
    w->part_stagger[p] = 0;
    voice(e);
    return true;
  }
  // A broken front part counts its own combo of the matching strike.
  struct Front {
    uint32_t part, counts, resets;
    uint8_t glow;
    uint8_t* combo;
  } const fronts[2] = {{0, kHitComboA, kHitComboB, 1, &w->combo_front_a},
                       {1, kHitComboB, kHitComboA, 2, &w->combo_front_b}};
  for (const Front& f : fronts) {
    if (p != f.part || !game_flag_test(kEm17BrokenFlag + f.part)) continue;
    if (flags & f.counts) {
      if (w->glow_side == f.glow) return false;
      if (++*f.combo > 3) {
        *f.combo = 0;
        w->hit_code = kCodeNone;
        return true;
      }
      return false;
    }
    if (flags & f.resets) {
      *f.combo = 0;
      return false;
    }
  }
  if (hit_reaction(e) == kReactLight || (flags & (kHitComboA | kHitComboB)) || w->no_stagger)
    return false;
  const uint8_t level = attack_level_of(hit_attacker(e));
  const uint8_t d = em17_difficulty();
  w->part_stagger[p] = int16_t(uint16_t(w->part_stagger[p] + 40 * level));
  if (act::motion_keys(e) & kMotionCombo) {
    w->stagger_combo = uint8_t(w->stagger_combo + 40 * level);
    if (w->stagger_combo <= kComboLimit[d]) return false;
    w->stagger_combo = 0;
  } else {
    if (w->part_stagger[p] <= kStaggerLimit[d][p]) return false;
    w->part_stagger[p] = 0;
  }
  voice(e);
  return true;
}

bool em17_part_hit(EnemyObject* e, uint32_t p, uint32_t a, uint32_t b, uint32_t joint) {
  Em17Work* w = em17_work(e);
  switch (w->part_state[p]) {
    case 0:
      if (w->part_hp[p] < em17_part_start_hp(p) / 2)
        crack(e, w, p, a, b, joint);
      else
        part_sound(e, joint);
      return reaction_decision(e, w, p);
    case 1:
      if (w->part_hp[p] < 0)
        break_part(e, w, p, b, joint);
      else
        part_sound(e, joint);
      return reaction_decision(e, w, p);
    default:
      return broken_hit(e, w, p, joint);
  }
}

bool em17_damage(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  const uint32_t flags = hit_flags(e);
  int32_t d = hit_damage(e);
  if (w->down_timer != 0) d += d / 2;
  if ((flags & kHitNeverLethal) && e->hp < d) d = e->hp;
  if (flags & kHitLethal) d = (e->kind_flags & 0x1) ? e->hp_max / 7 : e->hp_max + 1;
  if (w->damage_immune) d = 0;
  w->reaction_last = w->reaction;
  for (uint8_t& c : w->part_cooldown)
    if (c != 0) --c;

  const PartRow& row = kRows[w->struck_volume_index];
  const uint32_t p = row.part;
  if ((flags & kHitAllParts) && (flags & kHitPlayer) &&
      em17_target_condition(e) == kConditionSpecial) {
    if (em17_part_broken(w, p)) e->hp -= d;
    hit_bursts(e, w);
    bool any = false;
    for (uint32_t i = 0; i < kEm17Parts; ++i) {
      if (w->part_hp[i] < 0) continue;
      w->part_hp[i] = clamp16(w->part_hp[i] - d);
      const PartRow& r = kRows[kFirstVolume[i]];
      any = em17_part_hit(e, i, r.model_a, r.model_b, r.joint) || any;
    }
    return any;
  }

  // Only a broken part lets the damage through to the body.
  if (em17_part_broken(w, p)) {
    e->hp -= d;
  } else {
    if (hit_reaction(e) == kReactLight) d = 0;
    w->part_hp[p] = clamp16(w->part_hp[p] - d);
  }
  hit_bursts(e, w);
  const bool react = em17_part_hit(e, p, row.model_a, row.model_b, row.joint);
  if (react && e->hp <= 1) {
    // Near the end a reacting hit drives the struck part through to its break.
    if (w->part_hp[p] > 0) {
      w->part_hp[p] = -1;
      em17_part_hit(e, p, row.model_a, row.model_b, row.joint);
    }
    if (w->part_hp[p] < 0 && w->part_state[p] == 1)
      em17_part_hit(e, p, row.model_a, row.model_b, row.joint);
  }
  return react;
}

int32_t em17_hit_handler(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (w == nullptr) return 0;
  w->hit_now = 0;
  const uint8_t id = hit_attack_id(e);
  if (e->hits_taken == 0 || id == kSubChainPull || id == kSubThrown) return 0;
  w->held_by_chain = 0;
  w->throw_state = 0;
  w->skip_rise = 0;
  w->hit_now = 1;
  if (w->down_timer == 0) w->downed = 0;
  enemy_take_hit(e, 0);
  if (hit_reaction(e) == kReactChain) w->held_by_chain = 1;

  const HitVolume* struck = e->last_hit.own_volume.get();
  uint32_t v = 0;
  while (v < kEm17Volumes && (struck == nullptr || e->hit_volumes[v].get() != struck)) ++v;
  if (v == kEm17Volumes) return 0;
  w->struck_volume_index = uint8_t(v);
  if (w->downed)
    w->hit_code = kCodeDowned[v];
  else
    w->hit_code = v >= 2 || id == kSubFrontBreak ? kCode[v] : kCodeNone;

  if (!em17_damage(e) || w->damage_immune) return 0;
  em17_sphere_large(e);
  enemy_state_set(e, act::kStateReaction, hit_reaction(e), w->hit_code);
  w->glow_side = 0;
  w->glow_active = 0;
  w->no_stagger = 0;
  w->charge_active = 0;
  target_retaliate(e);
  return 1;
}

// ---- The action state ----

namespace {

constexpr uint8_t kEntryReaction = 24, kEntryStun = 30, kEntryLying = 31, kEntryGetUp = 41;
constexpr uint8_t kEntryDeath = 1;
constexpr uint8_t kStunSub = 33, kStunLying = 6;
constexpr float kReactionPush = 5.0f;
constexpr uint8_t kReactionPushFrames = 4;
constexpr uint16_t kObjExitMark = 0x200;
constexpr uint32_t kDeathFlag = 3079;

void tint_out(Em17Work* w) {
  for (uint8_t& b : w->tint_target) b = 0;
}

void down_time_take(EnemyObject* e, Em17Work* w) {
  if (w->down_timer == 0) w->down_timer = em17_down_time(e);
  if (w->down_timer > kDownMost) w->down_timer = kDownMost;
}

// Lying: the count-down, then the get-up.
void lie_step(EnemyObject* e, Em17Work* w, bool stand_up) {
  if (w->down_timer != 0) --w->down_timer;
  if (w->down_timer != 0) return;
  e->step = 4;
  if (stand_up) w->downed = 0;
  em17_play(e, kEntryGetUp);
}

void reaction_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case 0:
      e->step = 1;
      em17_play(e, kEntryReaction + e->parameter);
      e->hit_stop = hit_stun(e);
      e->hit_state |= act::kHsReaction;
      obj_push_start(e, kReactionPush, kReactionPushFrames, 0);
      tint_out(w);
      if (w->skip_rise) e->step = 2;
      break;
    case 1:
      if (act::motion_advance(e)) em17_motion_next(e);
      if (e->busy == 0 && w->down_timer != 0) {
        enemy_state_word_set(e, uint32_t(act::kStateReaction) | kStunSub << 8 |
                                    uint32_t(kStunLying) << 16 | 2u << 24);
        e->busy = 1;
      }
      break;
    case 2:
      if (!act::motion_advance(e)) break;
      e->step = 3;
      w->downed = 1;
      down_time_take(e, w);
      break;
    case 3:
      lie_step(e, w, false);
      break;
    case 4:
      if (!act::motion_advance(e)) break;
      w->downed = 0;
      em17_motion_next(e);
      break;
    default:
      break;
  }
}

void stun_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case 0:
      e->step = 1;
      em17_play(e, kEntryStun);
      if (GameObject* weapon = e->children[0].get()) hit_volume_deactivate_all(weapon);
      em17_sphere_large(e);
      tint_out(w);
      if (em17_in_area(kEm17AreaArena)) em17fx_spawn_a4_grid();
      break;
    case 1:
      if (act::motion_advance(e)) em17_motion_next(e);
      if (e->busy == 0) {
        e->busy = 1;
        e->step = 2;
        w->downed = 1;
      }
      break;
    case 2:
      e->step = 3;
      em17_play(e, kEntryLying);
      down_time_take(e, w);
      [[fallthrough]];
    case 3:
      lie_step(e, w, true);
      break;
    case 4:
      if (act::motion_advance(e)) em17_motion_next(e);
      break;
    default:
      break;
  }
}

void collapse_step(EnemyObject* e) {
  if (e->step == 0) {
    e->step = 1;
    em17_play(e, kEntryReaction + e->parameter);
    tint_out(em17_work(e));
    return;
  }
  if (act::motion_advance(e)) act::death_path(e);
}

void death_step(EnemyObject* e) {
  switch (e->step) {
    case 0:
      e->step = 1;
      em17_play(e, kEntryDeath, true);
      e->flags &= ~kObjExitMark;
      e->busy = 1;
      if (JiggleJoint* j = e->jiggle.get()) jiggle_freeze(j);
      break;
    case 1:
      if (!act::motion_advance(e)) break;
      e->step = 2;
      if (ClothSet* c = e->cloth.get()) cloth_reset_all(c, 0);
      break;
    case 2:
      if (enemy_dispose_step(e) != 0) e->step = 3;
      break;
    case 3:
      fx06_spawn_feet(e);
      game_flag_set(kDeathFlag);
      e->routine = 3;
      enemy_state_set(e, 0);
      break;
    default:
      break;
  }
}

}  // namespace

const KindStep Em17Actions[kEm17Actions] = {
    reaction_step, reaction_step, reaction_step, reaction_step, reaction_step, reaction_step,
    reaction_step, reaction_step, reaction_step, reaction_step, reaction_step, reaction_step,
    reaction_step, reaction_step, reaction_step, reaction_step, reaction_step, reaction_step,
    reaction_step, reaction_step, reaction_step, reaction_step, reaction_step, reaction_step,
    reaction_step, reaction_step, reaction_step, reaction_step, reaction_step, reaction_step,
    reaction_step, reaction_step, collapse_step, stun_step,     death_step,    reaction_step,
};
