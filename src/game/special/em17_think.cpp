// em17's think: the first think and the appearance, the wait, the exit, the fighting decision by
// facing, distance, chance and the state of its parts, the probes it asks, the movement states,
// and the smash of the floor shards.
#include <cmath>
#include <cstdint>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_cloth.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpf_stones.h"
#include "game/screenfx/screenfx_services.h"
#include "game/special/em17_internal.h"

namespace {

constexpr uint8_t kChainType = 1;
constexpr uint32_t kHeldByChain = 0x20, kTargetHeld = 0x10;
constexpr uint8_t kShardClass = 4, kShardKind = 0xf5;
constexpr float kNearBand = 400.0f, kMidBand = 700.0f;
// Angles run 4096 to a turn, so 0x200 is 45 degrees and 0x400 is 90.
constexpr int32_t kFacing = 0x200, kAhead = 0x400;
constexpr float kArenaX = 2011.0f, kArenaZ = 2015.0f, kArenaRadius = 700.0f;
constexpr uint8_t kNumberShard = 0, kNumberPlayer = 1;

float hdist(const Vec4& a, const Vec4& b) { return em17_hdist(a, b); }
Vec4 along(const Vec4& from, int32_t angle, float length) {
  return Vec4{from.x + calc_sin(angle) * length, from.y, from.z + calc_cos(angle) * length, 1};
}

void store(EnemyObject* e, uint8_t state, uint8_t sub = 0, uint8_t param = 0) {
  enemy_state_set(e, state, sub, param);
}

uint8_t condition(EnemyObject* e) { return em17_target_condition(e); }

bool both_front_broken(const Em17Work* w) {
  return em17_part_broken(w, 0) && em17_part_broken(w, 1);
}

bool tint_active(const Em17Work* w) {
  for (uint32_t addr : {w->tint_a, w->tint_b})
    if (addr != 0 && emu::to_ptr<ScreenEffectModule>(addr)->enable != 0) return true;
  return false;
}

// The free shards of the class-4 list, valid ones only, in list order; one already smashed, or
// ending, lies no more. Taken whole before a caller acts on them, so that the parts a smash
// makes are never walked in the same call.
constexpr uint32_t kShardsMost = 64;
constexpr uint8_t kShardSmashed = 5;
uint32_t free_shards(GameObject** out) {
  uint32_t n = 0;
  // obj_next takes no argument, so the walk's place is kept outside this function and the loop
  // body must not start another walk. The cap keeps out from overflowing; shards past the 64th are
  // left out.
  for (GameObject* o = obj_first(kShardClass); o != nullptr && n < kShardsMost; o = obj_next())
    if (obj_is_valid(o) && o->routine != kRoutineEnd && o->routine != kRoutineFree &&
        o->kind == kShardKind && o->sub == 0 && o->state != kShardSmashed)
      out[n++] = o;
  return n;
}

bool shard_within(const Vec4& point, float reach) {
  GameObject* shards[kShardsMost];
  const uint32_t n = free_shards(shards);
  for (uint32_t i = 0; i < n; ++i)
    if (hdist(shards[i]->position, point) < reach) return true;
  return false;
}

}  // namespace

float em17_hdist(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// ---- Probes and chances ----

bool em17_wall_probe(EnemyObject* e, uint32_t side) {
  Em17Work* w = em17_work(e);
  const Vec4 from = joint_world_point(e, 10);
  const int32_t angle = e->angles.y + (side == 1 ? -1024 : 1024);
  Vec4 to = along(from, angle, 200.0f);
  to.y = from.y;
  return wpen::segment_hit(from, to, kCollisionMaskWalls, &w->probe_hit[0], &w->probe_hit[1]);
}

// True means the spot is refused. It lies 500 ahead in mode 1 and 300 otherwise, and fails when a
// free shard is within 200 or, in the arena, when it is over 700 from the centre: x 2011, z 2815
// would be 800 away.
bool em17_throw_probe(EnemyObject* e, uint32_t mode) {
  Vec4 at = along(joint_world_point(e, 15), e->angles.y, mode == 1 ? 500.0f : 300.0f);
  at.y = e->position.y;
  if (shard_within(at, 200.0f)) return true;
  return em17_in_area(kEm17AreaArena) && hdist(at, Vec4{kArenaX, 0, kArenaZ, 1}) > kArenaRadius;
}

GameObject* em17_shard_find(EnemyObject* e) {
  GameObject* shards[kShardsMost];
  const uint32_t n = free_shards(shards);
  // List order decides, not distance: the first shard within the front angle wins.
  for (uint32_t i = 0; i < n; ++i)
    if (obj_turn_step_to_point(e, shards[i]->position.x, shards[i]->position.z, kAhead) == 0)
      return shards[i];
  return nullptr;
}

bool em17_late_test(EnemyObject* e) {
  if (!em17_in_area(kEm17AreaArena)) return false;
  const Em17Work* w = em17_work(e);
  // Halved, the limit is 6300 frames at difficulty 0 and 5400 above it. Passing it, or either
  // front part falling below half its starting points, makes the fight late.
  const uint32_t half = (em17_difficulty() == 0 ? 12600u : 10800u) / 2;
  return w->frame_count > half || w->part_hp[0] < em17_part_start_hp(0) / 2 ||
         w->part_hp[1] < em17_part_start_hp(1) / 2;
}

bool em17_chance(Em17Chance mask) {
  static constexpr uint32_t kMasks[3][4] = {
      {0xff, 0xffff, 0xfffff, 0xfffffff},
      {0xff, 0xffff, 0xffffff, 0xffffffff},
      {0xfff, 0xfffff, 0xffffff, 0xffffffff},
  };
  // The draw picks one of 32 bits, so a mask's count of set bits is the chance: 0xff has 8, or 25
  // percent, and 0xfffff has 20, or 62.5 percent. Columns follow the difficulty, which must stay
  // below 4.
  return (kMasks[uint32_t(mask)][em17_difficulty()] >> (rand_int32() & 31)) & 1;
}

bool em17_back_try(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  // A success marks grab_tried with 2 and bars further ones until something rewrites it, as the
  // start of a rush does. A failed roll leaves no mark, so a later think may try again.
  if (w->grab_tried == 2 || condition(e) == 1) return false;
  if (e->target_distance >= 300.0f || !em17_chance(Em17Chance::kBackStomp)) return false;
  w->grab_tried = 2;
  return true;
}

// ---- The shards ----

namespace {

// Every free shard within reach of one of the points is smashed into a new set.
void smash_near(EnemyObject* e, const Vec4* points, uint32_t count, float reach) {
  GameObject* shards[kShardsMost];
  const uint32_t n = free_shards(shards);
  for (uint32_t i = 0; i < n; ++i) {
    GameObject* s = shards[i];
    bool near = false;
    for (uint32_t k = 0; k < count; ++k) near = near || hdist(s->position, points[k]) < reach;
    if (!near) continue;
    // Marked first: free_shards skips this state, so a later smash cannot break the same shard
    // twice.
    s->state = kShardSmashed;
    if (auto* sw = reinterpret_cast<StoneWork*>(s->extra_work.get())) sw->timer0 = 0;
    const Vec4 at = s->position;
    wpf5_spawn_set(e, 1, at);
    em17_sound_at(0x1e001702, at);
  }
}

}  // namespace

void em17_shard_smash(EnemyObject* e) {
  const Vec4 points[2] = {joint_world_point(e, 12), joint_world_point(e, 15)};
  smash_near(e, points, 2, 300.0f);
}

void em17_shard_smash2(EnemyObject* e, GameObject* player) {
  const Vec4 at = joint_world_point(player, 0);
  smash_near(e, &at, 1, 150.0f);
}

// ---- The decisions ----

bool em17_throw_choice(EnemyObject* e) {
  GameObject* t = e->target.get();
  // Both ends must agree on the hold, em17's own hit state and the target's. The null and class
  // tests come first because the later ones read the target's fields.
  if (t == nullptr || t->class_id > 1 || t->kind != kChainType || !(e->hit_state & kHeldByChain) ||
      !(em17_target_hit_state(t) & kTargetHeld))
    return false;
  e->busy = 1;
  const uint8_t j = e->grab_joints[0];
  if (j == 0x20 || j == 0x24 || j == 0x26)
    store(e, 2, 7, 10);
  else
    store(e, 2, 4, 9);
  return true;
}

bool em17_think_near(EnemyObject* e) {
  const uint8_t c = condition(e);
  if (c == 1 || c == 4) {
    store(e, 1, 1, 1);
    return true;
  }
  const Vec4& t = e->target.get()->position;
  if (rand_int32() & 1) {
    if (calc_vec_distance(joint_world_point(e, 12), t) < 230.0f) {
      store(e, 2, 5, 11);
      return true;
    }
    if (calc_vec_distance(joint_world_point(e, 15), t) < 230.0f) {
      store(e, 2, 6, 12);
      return true;
    }
  }
  // The close move is refused while grab_tried is 1, and the false sends em17_think_fight on to
  // its stand or side step.
  if (em17_work(e)->grab_tried == 1) return false;
  store(e, 2, 1, 6);
  return true;
}

bool em17_think_mid(EnemyObject* e) {
  const Vec4& t = e->target.get()->position;
  const Em17Work* w = em17_work(e);
  if (obj_turn_step_to_point(e, t.x, t.z, kAhead) != 0)
    store(e, 1, 3);
  else if (both_front_broken(w) || (rand_int32() & 1) || tint_active(w))
    store(e, 2, 0);
  else
    store(e, 2, 8);
  return true;
}

bool em17_think_special(EnemyObject* e, uint32_t band) {
  Em17Work* w = em17_work(e);
  if (both_front_broken(w) || e->hp < 0) return false;
  uint32_t r = rand_int32() & 15;
  // Nine of the sixteen draws, 0 to 8, go on; the rest leave the choice to the distance band.
  if (r > 8) return false;
  const uint8_t c = condition(e);
  if (band == 0 && (c == 1 || c == 4)) {
    store(e, 1, 1, 1);
    return true;
  }
  // A shard in front is preferred to the two branches below. Late in the fight this also needs a
  // chance roll, which is made only then.
  if (w->part_hp[0] > 0 && !(em17_late_test(e) && !em17_chance(Em17Chance::kMaskC))) {
    if (GameObject* shard = em17_shard_find(e)) {
      e->number = kNumberShard;
      w->orb_distance = hdist(shard->position, e->position);
      store(e, 2, 3, 8);
      return true;
    }
  }
  // With both front parts alive 5 and 6 become 3 and 4, so seven of the nine draws take the first
  // branch and two the second; otherwise it is five against four. A shard_count above 4 forces the
  // second.
  if (w->part_hp[0] > 0 && w->part_hp[1] > 0 && r > 4) r -= 2;
  if (w->shard_count > 4) r = 5;
  if (r <= 4) {
    if (em17_part_broken(w, 1) || c == 4) return false;
    if (em17_late_test(e) && !em17_chance(Em17Chance::kMaskD)) return false;
    // Far targets start with the long spot, nearer ones with the short. A refused spot flips the
    // mode once, so both are asked before giving up.
    uint8_t mode = band == 2 ? 1 : 0;
    if (em17_throw_probe(e, mode)) {
      mode ^= 1;
      if (em17_throw_probe(e, mode)) return false;
    }
    e->number = mode;
    store(e, 2, 2, 7);
    return true;
  }
  if (em17_part_broken(w, 0) || obj_turn_step(e, e->target_angle, kFacing) != 0) return false;
  if (em17_late_test(e) && !em17_chance(Em17Chance::kMaskC)) return false;
  e->number = kNumberPlayer;
  store(e, 2, 3, 8);
  return true;
}

bool em17_think_band(EnemyObject* e) {
  const float d = e->target_distance;
  // A distance of 399 is band 0, 400 is band 1 and 700 is band 2. em17_think_mid ends in true on
  // each path, so only the near band can let em17_think_fight go on.
  const uint32_t band = d < kNearBand ? 0 : d < kMidBand ? 1 : 2;
  if (em17_think_special(e, band)) return true;
  return band == 0 ? em17_think_near(e) : em17_think_mid(e);
}

void em17_think_fight(EnemyObject* e) {
  if (e->target.get() == nullptr) target_retaliate(e);
  GameObject* t = e->target.get();
  if (t == nullptr) return;
  if (em17_throw_choice(e)) return;
  Em17Work* w = em17_work(e);
  const int32_t s = obj_turn_step_to_point(e, t->position.x, t->position.z, kFacing);
  // A nonzero step means the target is not in front, and its sign picks the variant. The back
  // attack is tried first; then, within 400 and clear of walls, the run of sub-state 5 on seven
  // draws of sixteen; else the turn.
  if (s != 0) {
    if (em17_back_try(e))
      store(e, 2, 9, s > 0 ? 14 : 15);
    else if (e->target_distance < kNearBand && !special::wall_contact(e) && (rand_int32() & 15) > 8)
      store(e, 1, 5);
    else
      store(e, 1, 2, s > 0 ? 3 : 4);
    return;
  }
  if (em17_think_band(e)) return;
  if ((rand_int32() & 15) == 0) {
    store(e, 0);
    return;
  }
  // A side step toward a wall turns into a stand and the other side next time.
  const uint32_t probe = w->side == 0 ? 1 : 2;
  if (em17_wall_probe(e, probe)) {
    w->side = w->side == 0 ? 1 : 0;
    store(e, 0);
  } else {
    // side_step probes again and writes the parameter itself, so the value given here does not
    // bind it.
    store(e, 1, 1, uint8_t(probe));
  }
}

// ---- The think table ----

namespace {

constexpr ActMotionThink kRecordA{0x18, 1, 0, 0, 512, 200, 300};
constexpr ActAppear kRecordB{0x18, {1, 0, 0}, 512, 200, 250, 250, 50};
constexpr uint16_t kWaitFrames = 120;
constexpr uint16_t kObjExitMark = 0x200;
constexpr uint32_t kExitFlag = 3077;
constexpr int32_t kExitPrefetch[] = {49, 50, 1209, 872, 406, -1};

// The low four bits of spawn_mode pick the appearance; Em17State4 has entries for 0 to 2.
void think_start(EnemyObject* e) { store(e, 4, e->spawn_mode & 0xf); }
void think_sub(EnemyObject* e) { kind_think_sub_run(e, em17_program()); }
void think_wait(EnemyObject* e) { store(e, 0, 2, 2); }
void think_exit(EnemyObject* e) { store(e, 0, 1, 1); }
void think_fight(EnemyObject* e) { em17_think_fight(e); }

// ---- State 0: stand, exit, wait ----

void stand_step(EnemyObject* e) {
  if (e->step == 0) {
    e->step = 1;
    em17_play(e, kEm17StateBase[0] + e->parameter);
    return;
  }
  if (act::motion_advance(e)) em17_motion_next(e);
}

void exit_step(EnemyObject* e) {
  switch (e->step) {
    case 0:
      e->step = 1;
      em17_play(e, kEm17StateBase[0] + e->parameter, true);
      // The mark comes down while the exit plays and goes up in the default step, one call after
      // the motion ends. The next area is already being read meanwhile.
      e->flags &= ~kObjExitMark;
      e->busy = 1;
      loader_next_area_read(kExitPrefetch);
      break;
    case 1:
      if (!act::motion_advance(e)) break;
      e->step = 2;
      fx06_spawn_feet(e);
      game_flag_set(kExitFlag);
      if (ClothSet* c = e->cloth.get()) cloth_reset_all(c, 0);
      break;
    default:
      e->flags |= kObjExitMark;
      break;
  }
}

void wait_step(EnemyObject* e) {
  if (e->step == 0) {
    e->step = 1;
    e->think_timer = 0;
    em17_play(e, kEm17StateBase[0] + e->parameter);
  } else if (act::motion_advance(e)) {
    em17_play(e, kEm17StateBase[0] + e->parameter);
  }
  // The first call counts too, so the limit of 120 is passed on call 121. think_sub 1 then hands
  // over from think_wait to think_fight.
  if (++e->think_timer > kWaitFrames) {
    e->busy = 0;
    e->think_param = 0;
    e->think_word = 0;
    e->think_sub = 1;
  }
}

// ---- State 1: the moves ----

void idle_step(EnemyObject*) {}

void side_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (e->step == 0) {
    e->step = 1;
    // Side 1 probes side 2 and keeps to it if free. If it is blocked, the step goes the other way
    // without a second probe, and side is flipped to remember that.
    if (w->side == 1) {
      const bool blocked = em17_wall_probe(e, 2);
      if (blocked) w->side = 0;
      e->parameter = blocked ? 1 : 2;
    } else {
      const bool blocked = em17_wall_probe(e, 1);
      if (blocked) w->side = 1;
      e->parameter = blocked ? 2 : 1;
    }
    em17_play(e, kEm17StateBase[1] + e->parameter);
    em17_turn_to_target(e, w->turn_speed);
    return;
  }
  em17_turn_to_target(e, w->turn_speed);
  if (act::motion_advance(e)) em17_motion_next(e);
}

void turn_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case 0:
      e->step = 1;
      w->damage_immune = 1;
      w->turn_repeats = 0;
      em17_play(e, kEm17StateBase[1] + e->parameter);
      break;
    case 1:
      if (act::motion_advance(e)) e->step = 2;
      break;
    case 2:
      e->step = 3;
      // The yaw jumps a quarter turn once the motion is over: from 500, parameter 3 gives 3572 and
      // the other gives 1524.
      obj_set_yaw_matrix(e, (e->angles.y + (e->parameter == 3 ? 3072 : 1024)) & 0xfff);
      break;
    case 3:
      if (w->turn_repeats != 0) {
        --w->turn_repeats;
        e->step = 1;
        em17_play(e, kEm17StateBase[1] + e->parameter);
        break;
      }
      em17_motion_next(e);
      if (e->busy == 0) w->damage_immune = 0;
      break;
    default:
      break;
  }
}

void approach_step(EnemyObject* e) {
  if (e->step == 0) {
    e->step = 1;
    em17_play(e, kEm17StateBase[1] + e->parameter);
    if (!em17_throw_choice(e)) em17_turn_to_target(e, em17_work(e)->turn_speed);
    return;
  }
  // A throw replaces the state, so nothing of the approach may run after it.
  if (em17_throw_choice(e)) return;
  em17_turn_to_target(e, em17_work(e)->turn_speed);
  if (act::motion_advance(e)) em17_motion_next(e);
}

constexpr uint8_t kEntryRun = 10, kEntryRecoil = 12;
constexpr int32_t kRecoilFrame = 27;

void push_run_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case 0:
      e->step = 1;
      w->side = 0;
      em17_play(e, kEntryRun);
      e->hit_param = 0;
      e->hit_state = act::kHsAttack;
      [[fallthrough]];
    case 1: {
      em17_shard_smash(e);
      GameObject* weapon = e->children[0].get();
      if (weapon != nullptr && weapon->hits_dealt != 0)
        em17_sound_at(0x2a001702, joint_world_point(e, 15));
      if (special::wall_contact(e))
        e->step = 2;
      else if (act::motion_advance(e))
        em17_play(e, kEntryRun);
      break;
    }
    case 2:
      e->step = 3;
      w->damage_immune = 1;
      em17_play(e, kEntryRecoil + (rand_int32() & 1));
      break;
    case 3:
      // A recoil motion shorter than its turning frame still hands over at its end.
      if (act::motion_advance(e) || act::motion_frame(e) >= kRecoilFrame) {
        e->step = 4;
        e->busy = 1;
      }
      break;
    case 4:
      e->step = 5;
      obj_set_yaw_matrix(e, (e->angles.y + 2048) & 0xfff);
      break;
    default:
      // Busy and the immunity are dropped one call after the half turn.
      e->busy = 0;
      w->damage_immune = 0;
      break;
  }
}

// ---- State 4: the appearance ----

void appear_watch(EnemyObject* e) { enemy_act_motion_think(e, &kRecordA); }
void appear_ambush(EnemyObject* e) { enemy_act_appear(e, &kRecordB); }

}  // namespace

const KindStep Em17Think[kEm17ThinkModes] = {think_start, think_sub, think_sub, think_sub,
                                             think_sub,   think_sub, think_sub, think_exit};
const KindStep Em17ThinkSub[2] = {think_wait, think_fight};
const KindStep Em17State0[3] = {stand_step, exit_step, wait_step};
// Indexed by the sub-state that store is given with state 1: 1 steps aside, 2 turns, 3 approaches
// and 5 runs.
const KindStep Em17State1[6] = {idle_step,     side_step, turn_step,
                                approach_step, idle_step, push_run_step};
const KindStep Em17State4[3] = {appear_watch, appear_ambush, idle_step};
