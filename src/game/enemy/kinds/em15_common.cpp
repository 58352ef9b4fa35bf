// em15's and em16's shared set-up, main, hit step, callbacks and the small steps of their choices.
#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/kinds/em15_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/flow/progress.h"
#include "game/menu/challenge.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"
#include "sdk/vu0_math.h"

namespace {

// Runs two enemy kinds through one set of routines, each given a Plan holding the values and
// tables that differ. Once init has set up the callbacks, work block, body and hit points, main
// takes every frame in a fixed order: undo the last scaling, take hits, let the current think mode
// choose if the enemy is free, then run the routine of the chosen state. Choices and actions meet
// in the enemy's own fields: a choice sets state, sub_state and parameter, while an action counts
// through step and holds busy at 1 until it is done. A hit breaks into this by forcing the
// reaction state.
constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kJointTranslation = 0x8000;
constexpr uint32_t kBodyOffset = 16;
// Em15Work lies at the start of the extra work and the body set-up is given offset 16 in the same
// block, so a work struct grown past 16 bytes would overlap the body.
static_assert(sizeof(Em15Work) <= kBodyOffset);
constexpr uint32_t kCollHidden = 0x3;
constexpr uint32_t kChallengeRuns = 0x1000;
constexpr uint32_t kAttrMark = 0x100;
constexpr uint32_t kPartClashed = 0x8;
constexpr uint32_t kVoiceJoint = 0;
constexpr uint32_t kDebrisColour = 0x7f0f1f1f, kFxCategory = 0x40000;
constexpr uint32_t kLoopFlags = 4;

// --- The hit-effect tables (both kinds) ---

constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 8},  {1, kFxAlone, 6},  {2, kFxAlone, 4},  {3, kFxAlone, 4},  {4, kFxAlone, 6},
    {5, kFxAlone, 4},  {6, kFxAlone, 4},  {7, kFxAlone, 8},  {8, kFxAlone, 10}, {9, kFxAlone, 6},
    {10, kFxAlone, 4}, {11, kFxAlone, 4}, {12, kFxAlone, 4}, {13, kFxAlone, 4}, {14, kFxAlone, 4},
    {15, kFxAlone, 4}, {1, 2, 5},         {2, 3, 4},         {4, 5, 5},         {5, 6, 4},
    {0, 8, 9},
};
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
// The lists hold indexes into kPoints. 0-15 are the single points and 16-20 the joined ones, so 20
// means {0, 8, 9}. Inserting or reordering points means renumbering every list.
constexpr uint8_t kAll[] = {0, 20, 8, 9,  1,  16, 2,  17, 3,  4, 18,
                            5, 19, 6, 10, 11, 12, 13, 14, 15, E};
// G parts the list into groups: here 0 alone, then 20, 1 and 4, and so on out to 3 and 6.
constexpr uint8_t kOutward[] = {0, G, 20, 1,  4, G,  8,  16, 18, 10, 13, G, 9,
                                2, 5, 11, 14, G, 17, 19, 12, 15, G,  3,  6, E};
constexpr uint8_t kInward[] = {3, 6,  12, 15, G,  17, 19, 9, 11, 14, G, 2, 5,
                               8, 10, 13, G,  16, 18, 20, G, 1,  4,  0, E};
constexpr uint8_t kLimb4[] = {10, 11, 12, E};
constexpr uint8_t kLimb5[] = {13, 14, 15, E};
constexpr uint8_t kLimb6[] = {1, 16, 2, 17, 3, E};
constexpr uint8_t kLimb7[] = {4, 18, 5, 19, 6, E};

const KindFxSource kHitFx{
    {20, 8, 9, 0},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {},
    {0, 0, 0, 0},
};
KindFxCache g_fx;

Em15Work g_spare{};

// Never returns null, so callers can write without a test. An object of another kind gets the
// shared spare, which is cleared on each such call, so nothing written there lasts.
Em15Work& work(GameObject* o) {
  if (Em15Work* w = em15_work(o)) return *w;
  DbgReportOnce("em15 without its block", o != nullptr ? o->kind : -1);
  g_spare = Em15Work{};
  return g_spare;
}

void loop_sound(GameObject* o, uint32_t id) {
  const Vec4 at = kind_joint_at(o, 0);
  se_request(id, 0, &at, kLoopFlags, 0, 0, 0);
}

// A player's hit tries mark 00 first, and the marks of challenges 5 and 6 are made only when that
// returned 0. A hit from any other source counts only if its attribute carries kAttrMark.
void challenge_marks(EnemyObject* e) {
  if (hit_source(e) == kHitFromPlayer) {
    if (fx06_challenge_mark_00(e) == 0) {
      if (g_Challenge.challenge_number == 5) fx06_challenge_mark_0b(e);
      if (g_Challenge.challenge_number == 6) fx06_challenge_mark_0f(e);
    }
  } else if (hit_attr(e) & kAttrMark) {
    fx06_challenge_mark_0d(e);
  }
}

}  // namespace

// Entries 5, 6 and 7 repeat 3, 2 and 1, so an index stepping round the table goes out to entry 4
// and comes back through the same places.
const Em15Point Em15WarpPoints[8] = {
    {1096, 918, 1340, 500},  {900, 833, 1823, 1700}, {1049, 611, 1503, 2200},
    {1155, 644, 1304, 2300}, {841, 569, 694, 450},   {1155, 644, 1304, 2300},
    {1049, 611, 1503, 2200}, {900, 833, 1823, 1700},
};
// Indexed by difficulty. As an enemy is dead only below zero, 7 points last for eight hits.
const uint8_t em15_hp_5_7[4] = {7, 9, 9, 9};

// The class and kind are tested before kind_work is read, because other enemies may keep something
// else behind that field.
Em15Work* em15_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || (o->kind != kEm15Kind && o->kind != kEm16Kind))
    return nullptr;
  return emu::cptr<Em15Work>(enemy_of(o)->kind_work).get();
}

namespace em15 {

const ActMotionThink kDropThink{0x18, 1, 0, 0, 0x200, 200, 300};
const ActAppear kAppear{0x2c, {1, 0, 0}, 288, 0, 512, 200, 100};
const ActAppear kAppear2{0x18, {1, 0, 0}, 0x200, 200, 100, 100, 100};

const Plan& plan_of(const GameObject* o) { return o->kind == kEm16Kind ? kEm16Plan : kEm15Plan; }

uint32_t rnd() { return rand_int32(); }

// Zero hit points still count as alive; the hit that takes hp to -1 is the fatal one.
bool dead(const EnemyObject* e) { return e->hp < 0; }

// Changes both kShown bits on the object and its direct children; children of children are not
// reached.
void show(GameObject* o, bool shown) {
  auto set = [shown](GameObject* x) {
    if (shown)
      x->flags |= kShown;
    else
      x->flags &= uint16_t(~kShown);
  };
  set(o);
  for (auto& c : o->children)
    if (GameObject* x = c.get()) set(x);
}

// Turns only on frames whose motion keys carry kTurnKey, so the motion data decides when the enemy
// may steer.
void turn(GameObject* o, int32_t offset, int32_t step) {
  if (act::motion_keys(o) & kTurnKey)
    obj_turn_toward(o, int32_t(enemy_of(o)->target_angle) + offset, step);
}

void move_ahead(GameObject* o, float distance) { obj_move_along_yaw(o, 0, distance); }

bool motion_is(GameObject* o, uint32_t motion) {
  const MotionController* c = act::controller(o);
  return c != nullptr && c->motion == motion;
}

bool blocked(EnemyObject* e, int32_t angle, float length) {
  return enemy_probe_wall(kind_joint_at(e, 0), int16_t(angle), length) != 0;
}

// Probes a line that climbs at 45 degrees, from 20 above the position to 140 above it and 120
// ahead, and accepts only a near hit on a surface that faces the enemy.
bool wall_ahead(EnemyObject* e) {
  CollisionWorld* world = collision_world_get();
  if (world == nullptr) return false;
  const Vec4 from{e->position.x, e->position.y + 20.0f, e->position.z, 1.0f};
  // The probe's end is the model-space point (0, 140, 120): the turn moves only x and z, so the
  // rise is added apart.
  Vec4 to = e->position;
  obj_offset_rotated(to, Vec4{0.0f, 0.0f, 120.0f, 1.0f}, e->angles.y);
  to.y += 140.0f;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, from);
  collision_probe_set_end(body, to);
  Vec4 hit{}, plane{};
  uint32_t mask = 0x101;
  if (collision_segment_test(body, world, &hit, &plane, &mask) == 0) return false;
  const float dx = hit.x - e->position.x, dy = hit.y - e->position.y, dz = hit.z - e->position.z;
  // 24200 is about 155.6 squared, measured from the enemy's position and not from the probe's
  // start. The full line ends about 184 away, so only hits on roughly its first 83 percent, some
  // 99 units ahead, pass.
  if (dx * dx + dy * dy + dz * dz >= 24200.0f) return false;
  Vec4 facing{};
  ascr_vec_rot_y(facing, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, int16_t(e->angles.y));
  // -0.766 is the cosine of 140 degrees: the surface normal must point back at the enemy to within
  // 40 degrees, which rejects walls met at a slant as well as floors.
  return facing.x * plane.x + facing.y * plane.y + facing.z * plane.z < -0.766f;
}

bool close_glide(EnemyObject* e) {
  struct Pair {
    int32_t angle;
    uint8_t param;
  };
  // Straight ahead is listed twice and so comes up half the time. A half turn is 0x800, which puts
  // 0x600 and 0xa00 at 135 degrees to either side, both backing away.
  static constexpr Pair kPairs[4] = {{0, 4}, {0, 4}, {0x600, 2}, {0xa00, 6}};
  const Pair& p = kPairs[rnd() & 3];
  // One pair is drawn and there is no second try; on false the state is untouched and the caller
  // must choose something else.
  if (blocked(e, e->angles.y + p.angle, 100.0f)) return false;
  enemy_state_set(e, kStateMove, kSubFly, p.param);
  return true;
}

// Strongly favours 4: half the draws give it outright and the mixed branches add to that, 39 in 64
// altogether. Direction 0 can come only from the first branch, 1 in 64.
uint8_t direction() {
  const uint32_t r = rnd() & 7;
  if (r == 0) return uint8_t(rnd() & 7);
  if (r == 1) return uint8_t(1 + (rnd() & 3));
  if (r <= 3) return uint8_t(4 + (rnd() & 3));
  return 4;
}

bool on_screen(const EnemyObject* e) {
  // The fourth component is the sphere's radius. At 0 only the position itself is tested, so an
  // enemy whose body is partly in view can still count as off screen.
  return Vu0SphereOutsideClipPlanes(Vec4{e->position.x, e->position.y, e->position.z, 0.0f}) == 0;
}

void fly(GameObject* o, const ActMotionMove* records, uint32_t count, int16_t offset,
         uint32_t fly_se) {
  EnemyObject* e = enemy_of(o);
  // Record 0 is not used for flying: parameter 4 plays record 5. A parameter past the table starts
  // no motion, but the enemy still moves ahead.
  const uint32_t i = uint32_t(e->parameter) + 1;
  if (i < count) enemy_act_motion_move(o, &records[i], offset);
  move_ahead(o, 8.0f);
  const MotionController* c = act::controller(o);
  // Read after the move record has been applied, so a change to motion 0x2a made by this call is
  // noticed; the test on prev_motion stops the sound repeating while 0x2a follows itself.
  if (c != nullptr && c->motion == 0x2a && c->prev_motion != 0x2a)
    se_request(fly_se, 0, &e->position, 0, 0, 0, 0);
}

void react(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Renewed on every call, so a dead enemy takes no further hits while its reaction plays.
  if (dead(e)) e->no_hit_frames = 1;
  if (e->step == 0) {
    act::motion_start(o, hit_side(e) == 1 ? 0x81 : 0x80, 0, 0, act::hit_mode(o));
    act::reaction_begin(e);
    e->step = 1;
    return;
  }
  if (act::motion_advance(o)) act::finish(e);
}

// Plays the given motion with body flag 1 set and hits shut out, then clears the flag and plays
// 0x54, during which it can be hit again. busy falls only at the end of the second motion, so no
// new choice is made before then.
void perch(GameObject* o, uint16_t motion) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(o, motion, 4, 0, kMode);
      e->body_flags |= 1u;
      e->busy = 1;
      e->no_hit_frames = 1;
      e->step = 1;
      break;
    case 1:
      e->no_hit_frames = 1;
      if (act::motion_advance(o)) {
        e->body_flags &= ~1u;
        act::motion_start(o, 0x54, 4, 0, kMode);
        e->step = 2;
      }
      break;
    default:
      if (act::motion_advance(o)) e->busy = 0;
      break;
  }
}

// Turns toward the target by up to 200 a frame while the motion plays. With settle, 0x54 follows
// and the turning goes on through it; without, busy is released as soon as the first motion ends.
void face(GameObject* o, uint16_t motion, bool settle) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(o, motion, 4, 0, kMode);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      obj_turn_toward(o, e->target_angle, 200);
      if (act::motion_advance(o)) {
        if (!settle) {
          e->busy = 0;
          break;
        }
        act::motion_start(o, 0x54, 4, 0, kMode);
        e->step = 2;
      }
      break;
    default:
      obj_turn_toward(o, e->target_angle, 200);
      if (act::motion_advance(o)) e->busy = 0;
      break;
  }
}

void leave(GameObject* o, bool drop_in_area) {
  EnemyObject* e = enemy_of(o);
  if (dead(e)) e->no_hit_frames = 1;
  if (e->step == 0) {
    act::motion_start(o, 0xd0, 4, 0, kMode);
    e->busy = 1;
    // Only an enemy leaving alive changes its target level and volume state here; a dead one keeps
    // what it had.
    if (!dead(e)) {
      e->target_level = 1;
      hit_volume_set_state_all(o, 1);
    }
    e->step = 1;
    return;
  }
  // The result is kept and tested after the effects, so the motion's last frame can still throw
  // its sparks. They come on motion frames divisible by four.
  const bool ended = act::motion_advance(o);
  if ((act::motion_frame(o) & 3) == 0) {
    fx12_spawn_spark(&e->position, 0, 0);
    const Vec4 at{e->position.x, e->position.y + 20.0f, e->position.z, 1.0f};
    const Vec4 up{0.0f, 1.0f, 0.0f, 1.0f};
    fx08_spawn_debris(&at, &up, kDebrisColour, 0.0f, 6.0f, 1, kFxCategory, 2, 11, 1, 0);
  }
  if (!ended) return;
  // This choice has to come before hp is set to 0 below, since 0 would read as alive and a dead
  // enemy would take the other branch.
  if (dead(e)) {
    enemy_death_start(o);
  } else {
    enemy_mark_defeated(o);
  }
  e->routine = 2;
  enemy_state_word_set(e, 1);
  e->drop_done = 1;
  if (drop_in_area && area_current_code() == kEm15WarpArea) {
    e->hp = 0;
    obj_drop_item(o);
  }
}

// Only attacks wait for the hit stop; the other states keep running through it. Any state number
// without a case of its own uses the stand table.
void run_states(EnemyObject* e, const StateSteps& s) {
  switch (e->state) {
    case kStateMove:
      call(s.move, e->sub_state, e);
      break;
    case kStateAttack:
      if (e->hit_stop == 0) call(s.attack, e->sub_state, e);
      break;
    case kStateReact:
      react(e);
      break;
    case kStateAppear:
      call(s.appear, e->sub_state, e);
      break;
    case kStateSpecial:
      call(s.special, e->sub_state, e);
      break;
    default:
      call(s.stand, e->sub_state, e);
      break;
  }
}

void think_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The low four bits of spawn_mode become the sub-state, an index into the appear table; a number
  // past its end does nothing when the state runs.
  enemy_state_set(e, kStateAppear, e->spawn_mode & 15);
}

void think(GameObject* o, const Steps& choices) {
  EnemyObject* e = enemy_of(o);
  // A target is looked up only when none is held, and before the target point is worked out from
  // it.
  if (e->target.get() == nullptr) target_update(e);
  kind_target_point_on_target(e);
  call(choices, e->think_sub, o);
}

void drop_think(GameObject* o) {
  Em15Work* w = em15_work(o);
  if (w != nullptr && w->drop_asked == 0) {
    // Marked before the drop is made, so later frames of the same action cannot drop again. Only
    // init clears the mark.
    w->drop_asked = 1;
    em15_item_drop(o);
  }
  enemy_act_motion_think(o, &kDropThink);
}

void attack_start(GameObject* o, uint16_t motion, uint8_t hit_param, uint16_t blend) {
  EnemyObject* e = enemy_of(o);
  act::motion_start(o, motion, blend, 0, kMode);
  e->hit_param = hit_param;
  e->busy = 1;
  // hit_state and busy are raised together here and dropped together by attack_end, so an action
  // that starts with one must finish with the other.
  e->hit_state = act::kHsAttack;
  e->step = 1;
}

void attack_end(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (act::motion_advance(o)) {
    e->busy = 0;
    e->hit_state = 0;
  }
}

// Returns true while it has handled the frame, including the one that moves to step 2, so the
// caller's own step 2 work begins on the next frame.
bool dash_open(GameObject* o, uint32_t loop_se) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(o, 0x24, 8, 0, kMode);
    e->busy = 1;
    se_request(loop_se, 0, &e->position, 0, 0, 0, 0);
    e->step = 1;
    return true;
  }
  if (e->step != 1) return false;
  // 0x800 is half a turn, so the enemy swings its back to the target. At 100 a frame that takes at
  // most 21 frames.
  obj_turn_toward(o, int32_t(e->target_angle) + 0x800, 100);
  if (act::motion_advance(o)) {
    act::motion_start(o, 0x25, 0, 0, kMode);
    // Gives a glide of 30 to 61 frames, counted down by dash_countdown.
    e->turn_count = int16_t(30 + (rnd() & 31));
    e->step = 2;
  }
  return true;
}

void dash_countdown(GameObject* o, uint32_t loop_se) {
  EnemyObject* e = enemy_of(o);
  // The count drops before it is tested, so a value of 30 ends on the 30th call unless a wall is
  // touched earlier.
  if (--e->turn_count <= 0 || collision_wall_contact(e->body.get()) != 0) {
    act::motion_start(o, 0, 0, 0, kMode);
    se_stop(loop_se, 0);
    e->step = 3;
  }
}

// Order matters here: kind_work has to point at the extra work, and the block be cleared, before
// the warp index is written and the body is placed behind it.
void init(GameObject* o, const Plan& p) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  for (auto& c : e->children)
    if (GameObject* x = c.get()) x->flags &= uint16_t(~kShown);
  e->frame_hook = obj_code_register(em15_draw);
  e->extra_cb = obj_code_register(em15_scale_cb);
  kind_bind_motion(e, KindMotionBinding{0xffe0f, p.mask_a, 0, p.mask_b, 0});
  if (uint8_t* extra = e->extra_work.get()) {
    e->kind_work = emu::to_addr(extra);
    *em15_work(e) = Em15Work{};
  }
  // Both the plan and the area must agree; then the body gets mask 0x10000 in place of the plan's
  // and the hit points come from the difficulty table.
  const bool area = p.warp_area_rules && area_current_code() == kEm15WarpArea;
  kind_body_setup(e, KindBody{kBodyOffset, 30.0f, 100.0f, -50.0f, 100.0f, -200.0f,
                              area ? 0x10000u : p.wall_mask, p.radius, 80.0f});
  if (area) {
    work(e).warp_index = 0;
    const uint8_t hp = em15_hp_5_7[game_record().difficulty & 3];
    e->hp_max = hp;
    e->hp = hp;
  }
  e->body_flags |= 1u;
  enemy_shapes_set(e->kind, p.radius, 80.0f, p.lie_radius, 40.0f);
  const KindVolume v{0, {0.0f, 0.0f, 0.0f, 1.0f}, p.volume_radius, 0x80000000};
  kind_volumes_setup(e, &v, 1);
  e->busy = 0;
  e->think_word = 0;
  kind_hit_fx_set(e, kHitFx, g_fx);
  // Gives 30 to 45, a random 0-15 on top of 30.
  e->kind_bits = uint8_t(30 + ((frand_step(g_System.fast_random[0]) >> 8) & 15));
}

int32_t hit_step(GameObject* o, const Plan& p) {
  EnemyObject* e = enemy_of(o);
  PartObject* part = part_find(e, p.part_kind, 0);
  // Heard when the enemy's own part clashed, even if the enemy took no hit. The id packs sub, kind
  // and 2: sub 1 of kind 0x15 gives 0x11502.
  if (part != nullptr && part->hits_dealt != 0 && (part->struck_volume_flags & kPartClashed))
    se_request(uint32_t(e->sub) << 16 | uint32_t(e->kind) << 8 | 2u, 0, &part->position, 0, 0, 0,
               0);
  if (e->hits_taken == 0) return 0;
  // Costs one point however many hits were counted this frame and whatever their strength.
  e->hp -= 1;
  if (mode_flags() & kChallengeRuns)
    challenge_marks(e);
  else
    fx06_spawn_kind_joint(e, 0);
  if (hit_source(e) == kHitFromPlayer) pad_vibrate_preset(5, 3);
  enemy_state_set(e, kStateReact, 0);
  target_retaliate(e);
  // -1 means the hit brings no sound of its own. Otherwise it plays at the first contact point, or
  // at the enemy's position when no volume was recorded.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1) {
    const HitVolume* v = e->last_hit.own_volume.get();
    const Vec4 at = v != nullptr ? v->contact_points[0] : e->position;
    se_request(uint32_t(se), 0, &at, 0, 0, 0, 0);
  }
  se_stop(p.loop_se, 0);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  const Vec4 at = kind_joint_at(e, 8);
  fx08_spawn_debris(&at, nullptr, kDebrisColour, 0.0f, 5.0f, 8, kFxCategory, 20, 11, 1, 0);
  return 1;
}

void main(GameObject* o, const Plan& p) {
  EnemyObject* e = enemy_of(o);
  if (Model* m = e->model.get()) {
    // Takes out the scale that em15_scale_cb multiplied in, by bringing each row back to length 1:
    // a row scaled to 0.5 is divided by 0.5. Without this the scale would compound frame after
    // frame. A row of length zero is left alone to avoid dividing by it.
    for (int i = 0; i < 3; ++i) {
      Vec4& r = m->root.row[i];
      const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
      if (n > 0.0f) r = Vec4{r.x / n, r.y / n, r.z / n, r.w};
    }
    m->root.row[3].y = work(e).saved_root_y;
  }
  // A frame with a hit skips the choice, so the reaction set by hit_step is not overwritten. The
  // limit of 4 is the length of the plan's think table. A state chosen here already runs in this
  // frame.
  if (hit_step(o, p) == 0 && e->busy == 0 && e->think_mode < 4) p.thinks[e->think_mode](o);
  obj_push_step(e);
  p.states(e);
  loop_sound(o, p.loop_se);
}

}  // namespace em15

void em15_scale_cb(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The height must be saved before it is multiplied below; main puts this value back instead of
  // dividing, which also works for a scale of 0.
  work(o).saved_root_y = m->root.row[3].y;
  const float s[3] = {o->scale.x, o->scale.y, o->scale.z};
  for (int i = 0; i < 3; ++i) {
    Vec4& r = m->root.row[i];
    r = Vec4{r.x * s[i], r.y * s[i], r.z * s[i], r.w};
  }
  m->root.row[3].y *= o->scale.y;
}

void em15_draw(GameObject* o) { kind_volumes_refresh(o); }

void em15_item_drop(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const DropRow* r = drop_table_row(e->drop_index);
  // No row, or a row with item 0, means nothing is dropped.
  if (r == nullptr || r->item == 0) return;
  sobj5_a3_create(o, *em15::plan_of(o).drop_offset, r->item, 0, uint16_t(r->story_flag));
}

void em15_emerge_at_pickup(GameObject* o, uint8_t mode, uint16_t first_motion,
                           uint16_t second_motion, uint32_t key) {
  EnemyObject* e = enemy_of(o);
  // Set afresh on every call, which keeps the enemy from being hit through the whole appearance.
  e->no_hit_frames = 1;
  switch (e->step) {
    case 0:
      e->coll_flags |= kCollHidden;
      e->target_level = 0;
      e->busy = 1;
      act::shape_lying(o, 0);
      // turn_count serves as the search counter in step 1.
      e->turn_count = 0;
      e->step = 1;
      break;
    case 1: {
      // An enemy whose hiding place has been emptied already, or that has none, would wait
      // hidden for ever and hold its area open: it goes without a death or a drop.
      if (mode == 1 && game_flag_test(key)) {
        enemy_remove(o);
        return;
      }
      GameObject* p = pickup_object_find(nullptr, key);
      if (p == nullptr) {
        // The enemy is removed on the 600th failed search in a row of calls.
        if (++e->turn_count >= kEm15SearchFrames) {
          DbgReportOnce("em15 hiding place not found", int32_t(key));
          enemy_remove(o);
        }
        return;
      }
      e->position = p->position;
      obj_set_yaw_matrix(e, p->angles.y);
      e->step = 2;
      break;
    }
    case 2:
      // Both modes wait here for the key's flag. In mode 0 it may be set already, and the enemy
      // then comes out without delay.
      if (game_flag_test(key)) e->step = 3;
      break;
    case 3:
      em15::show(o, true);
      act::motion_start(o, first_motion, 0, 0, em15::kMode);
      em15_item_drop(o);
      e->step = 4;
      break;
    case 4:
      if (act::motion_advance(o)) {
        act::motion_start(o, second_motion, 0, 0, em15::kMode);
        // Undoes the hiding of step 0 once the first motion is over: body flag off, standing
        // shape, collision bits cleared.
        e->body_flags &= ~1u;
        act::shape_standing(o, 40);
        e->coll_flags &= ~kCollHidden;
        e->step = 5;
      }
      break;
    default:
      if (act::motion_advance(o)) {
        // em16 has one choice routine: it takes sub-mode 0 in every area.
        const uint8_t sub = o->kind == kEm15Kind && area_current_code() == kEm15WarpArea ? 1 : 0;
        enemy_think_set(e, 1, sub, 0);
        e->think_word = 0;
        e->busy = 0;
        e->target_level = 2;
        // Has to follow the 1 written at the top of the routine; it leaves the enemy 120 frames
        // without hits after it begins to think.
        e->no_hit_frames = 120;
      }
      break;
  }
}
