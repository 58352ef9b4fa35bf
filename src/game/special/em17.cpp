// em17's frame: its data, init, main, the tint, footsteps, strike window and the defeat.
#include "game/special/em17.h"

#include <cstring>
#include <initializer_list>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl01_state.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"

namespace {

// Sets up the enemy's working data in em17_init, then drives each frame through kind_program_run
// with kProgram. Within that frame before_push advances the screen tint and the lock-on point, and
// after_state settles the chain hold, tests for defeat, plays footsteps and spawns pending
// effects. State is shared through Em17Work, which init resets, so init has to come first. Part
// hit points there feed the defeat, sound and effect tests, a value below zero meaning broken.
// Motions go from em17_play through Em17Motions to em17_motion_start, and em17_motion_next closes
// a sequence.
constexpr uint16_t kAreaArena = 0x70b, kAreaTower = 0x911;
constexpr uint32_t kDefeatFlag = 3073;
constexpr uint32_t kBrokenFlag = 755;  // + part
constexpr uint32_t kPhaseFlag = 3081;
constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjShown = 0x42;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kHeldByChain = 0x20, kTargetHeld = 0x10;
constexpr uint32_t kVolumeChained = 0x200000;
constexpr uint32_t kVolumeGuardMark = 0x8;
constexpr uint32_t kTintKind = 15;
constexpr uint32_t kTintColour = 16;  // of the module's bytes
constexpr uint32_t kBlendId = 128, kOwnId = 248;
constexpr uint32_t kEventNoDefeat = 0x200;  // of the event state word
constexpr uint32_t kHitLands = 0x2;         // of the received hit's flags

// Part hit points by area (0x70B, other) and difficulty.
constexpr int16_t kPartHp[2][4][kEm17Parts] = {
    {{4200, 4200, 2000, 2000, 1400, 1400},
     {6500, 6500, 3400, 3400, 2000, 2000},
     {7400, 7400, 3800, 3800, 2500, 2500},
     {9000, 9000, 4200, 4200, 2800, 2800}},
    {{5000, 5000, 2800, 2800, 1800, 1800},
     {6500, 6500, 3600, 3600, 2400, 2400},
     {8000, 8000, 4800, 4800, 3200, 3200},
     {9000, 9000, 4800, 4800, 3200, 3200}},
};
// The model part shown while a body part is whole. Init hides it when that part's broken flag is
// set, and for parts 0 and 1 shows the matching row of kInnerParts instead.
constexpr uint8_t kIntactPart[kEm17Parts] = {6, 7, 8, 9, 10, 15};
constexpr uint8_t kHiddenParts[12] = {18, 19, 20, 21, 22, 23, 94, 95, 96, 60, 64, 62};
constexpr uint8_t kInnerParts[2][3] = {{94, 95, 96}, {60, 64, 62}};

// A volume runs from start to end relative to the joint's matrix, with a radius for each end.
// Entries with one row and one column repeat the same point and radius, so they cover a single
// spot.
struct VolumeRow {
  uint8_t joint, rows, columns;
  float start_radius, end_radius;
  Vec4 start, end;
};
constexpr VolumeRow kVolumes[kEm17Volumes] = {
    {12, 4, 3, 65, 39, {0, 22, 18, 1}, {0, -26, 91, 1}},
    {15, 4, 3, 42, 53, {0, 22, 18, 1}, {0, -26, 91, 1}},
    {19, 4, 3, 49, 31, {0, 0, 0, 1}, {0, -111, 11, 1}},
    {18, 1, 1, 55, 55, {-2, -15, -9, 1}, {-2, -15, -9, 1}},
    {24, 4, 3, 49, 31, {0, 0, 0, 1}, {0, -111, 11, 1}},
    {23, 1, 1, 55, 55, {-2, -15, -9, 1}, {-2, -15, -9, 1}},
    {3, 2, 1, 30, 30, {0, 0, 0, 1}, {-12, -48, 16, 1}},
    {1, 2, 1, 53, 38, {-6, -10, 0, 1}, {-19, -79, 0, 1}},
    {8, 2, 1, 30, 30, {0, 0, 0, 1}, {0, 31, -33, 1}},
    {5, 2, 1, 53, 43, {-6, -10, 0, 1}, {17, -60, -15, 1}},
};

bool area_is(uint16_t area) { return em17_in_area(area); }
uint8_t difficulty() { return em17_difficulty(); }

Model* model_of(EnemyObject* e) { return e->model.get(); }
void part_hide(Model* m, uint32_t i) {
  if (ModelPart* p = model_part(m, i)) p->flags |= kPartHidden;
}
void part_show(Model* m, uint32_t i) {
  if (ModelPart* p = model_part(m, i)) p->flags &= ~kPartHidden;
}

ScreenEffectModule* tint_module(uint32_t addr) {
  return addr != 0 ? emu::to_ptr<ScreenEffectModule>(addr) : nullptr;
}
// Colour and target stay as they are. em17_tint_step skips a module whose enable is 0, so no fade
// follows.
void tint_off(Em17Work* w) {
  for (uint32_t addr : {w->tint_a, w->tint_b})
    if (ScreenEffectModule* m = tint_module(addr)) m->enable = 0;
}

bool part_broken(const Em17Work* w, uint32_t p) { return em17_part_broken(w, p); }

// Calls share one static point, so each one overwrites what earlier pointers show. That suits the
// footsteps, which ask for joint 0 alone.
const Vec4* joint_source(EnemyObject* e, uint32_t joint) {
  static Vec4 at;
  at = joint_world_point(e, joint);
  return &at;
}

constexpr Vec4 kSphereLarge{141, 350, 0, 1}, kSphereSmall{10, 40, 0, 1};

// Steps 2, 3 and 4: the tint and the lock-on point before the push.
void before_push(EnemyObject* e) {
  em17_tint_step(e, 2);
  em17_lockon_update(e);
}

// Steps 5 to 8 after the state routine.
void after_state(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (w->held_by_chain) e->hit_state |= kHeldByChain;
  // The hold lasts only while both sides carry their bit. Once the target lacks kTargetHeld, the
  // enemy's bit, the work flag and the volume flags are dropped together; with no target nothing
  // is dropped.
  if (GameObject* t = e->target.get();
      t != nullptr &&
      !((e->hit_state & kHeldByChain) && (em17_target_hit_state(t) & kTargetHeld))) {
    e->hit_state &= ~kHeldByChain;
    w->held_by_chain = 0;
    hit_volume_clear_flags(e, kVolumeChained);
  }
  if (em17_defeat_test(e)) {
    // Leaves hp below zero for the next frame's test, which must pass again for em17_defeat_step
    // to advance.
    e->hp = -1;
    em17_defeat_step(e);
  } else if (area_is(kAreaArena) && game_flag_test(kDefeatFlag)) {
    e->hp = 0;
    e->target_level = 0;
  } else {
    // A hit that drives hp below zero while defeat is refused must not kill, so hp returns to 1.
    // In the tower hp therefore has to be below zero in a frame where both parts are already
    // broken.
    if (e->hp < 0) e->hp = 1;
    e->target_level = kLockStanding;
  }
  em17_step_sounds(e);
  // The done flags make each effect spawn once. Outside the arena and the tower init has already
  // spawned them for whole parts, so nothing is added here.
  if (w->part_hp[1] >= 1 && !w->fx_front_done) {
    em17fx_spawn_a1(e);
    w->fx_front_done = 1;
  }
  if (w->part_hp[0] >= 1 && !w->fx_rear_done) {
    em17fx_spawn_b23(e);
    w->fx_rear_done = 1;
  }
}

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = 0x17;
  p.think = Em17Think;
  p.think_sub = Em17ThinkSub;
  p.sub_states[0] = Em17State0;
  p.sub_states[1] = Em17State1;
  p.sub_states[2] = Em17State2;
  p.sub_states[3] = Em17Actions;
  p.sub_states[4] = Em17State4;
  // The remaining states fall back to Em17State0, so no slot is left without a routine.
  for (uint32_t s = 5; s < kKindStates; ++s) p.sub_states[s] = Em17State0;
  p.stride_after_think = true;
  p.hit_handler = em17_hit_handler;
  p.before_push = before_push;
  p.post = after_state;
  return p;
}();

uint8_t strike_window_cb(GameObject* o) { return uint8_t(em17_strike_test(o)); }

}  // namespace

// Each sequence takes two entries, a motion and an end marker, so sequence n starts at index 2n:
// sequence 3, motion 0x020, is at 6. A sequence of another length would break the doubling in
// em17_play.
const Em17MotionEntry Em17Motions[kEm17Sequences * 2] = {
#define E17(m, b) \
  {m, 0x100, 0x0840, 8, b}, { kEm17SequenceEnd, 0, 0, 0, 0 }
    E17(0x018, 0), E17(0x001, 0), E17(0x018, 1), E17(0x020, 0), E17(0x024, 1), E17(0x025, 1),
    E17(0x029, 1), E17(0x02a, 1), E17(0x050, 1), E17(0x054, 1), E17(0x051, 1), E17(0x052, 1),
    E17(0x055, 1), E17(0x056, 1), E17(0x057, 1), E17(0x059, 1), E17(0x058, 1), E17(0x0d1, 1),
    E17(0x0d2, 1), E17(0x05a, 1), E17(0x05b, 1), E17(0x053, 1), E17(0x05c, 1), E17(0x05d, 1),
    E17(0x080, 1), E17(0x081, 1), E17(0x082, 1), E17(0x083, 1), E17(0x084, 1), E17(0x085, 1),
    E17(0x054, 1), E17(0x0d0, 1), E17(0x086, 1), E17(0x087, 1), E17(0x088, 1), E17(0x089, 1),
    E17(0x095, 1), E17(0x092, 1), E17(0x093, 1), E17(0x090, 1), E17(0x094, 1), E17(0x0c0, 1),
#undef E17
};

const KindProgram& em17_program() { return kProgram; }

uint8_t em17_difficulty() { return uint8_t(game_record().difficulty & 3); }
bool em17_in_area(uint16_t area) { return area_current_code() == area; }
bool em17_part_broken(const Em17Work* w, uint32_t p) { return w->part_hp[p] < 0; }

// Part 2 at difficulty 1, for example, starts with 3400 in the arena and 3600 elsewhere.
int16_t em17_part_start_hp(uint32_t p) {
  return kPartHp[em17_in_area(kAreaArena) ? 0 : 1][em17_difficulty()][p];
}

void em17_play(EnemyObject* e, uint32_t entry, bool no_blend) {
  Em17Work* w = em17_work(e);
  w->seq_first = w->seq_cur = 2 * entry;
  em17_motion_start(e, false, no_blend);
}

void em17_sound_at(uint32_t id, const Vec4& point) {
  // The sound keeps the address of its source for as long as it plays.
  static Vec4 ring[16];
  // The points are used in turn, so one keeps its value until the sixteenth request after it.
  static uint32_t next = 0;
  Vec4& at = ring[next++ % 16];
  at = point;
  se_request(id, 0, &at, 0, 0, 0, 0);
}

void em17_sphere_large(EnemyObject* e) { collision_sphere_set(e, 1, kSphereLarge, 0); }
void em17_sphere_small(EnemyObject* e) { collision_sphere_set(e, 1, kSphereSmall, 0); }

// Classes 0 and 1 keep this word in their character block, class 2 in the enemy object. Other
// classes read as 0, which ends a chain hold on such a target.
uint32_t em17_target_hit_state(const GameObject* t) {
  if (t == nullptr) return 0;
  if (t->class_id <= 1) return pl_block_of(const_cast<GameObject*>(t))->hit_state;
  return t->class_id == 2 ? static_cast<const EnemyObject*>(t)->hit_state : 0;
}

void em17_turn_to_target(EnemyObject* e, int32_t step) {
  angle_step_toward(e->angles.y, e->target_angle, step);
}

Em17Work* em17_work(GameObject* enemy) {
  return reinterpret_cast<Em17Work*>(enemy->extra_work.get());
}

// With current set it plays the entry em17_motion_next has moved to; otherwise the sequence
// restarts from seq_first. The speed, with speed_bonus added, is set only on a controller of kind
// 1, the one the cast is valid for.
void em17_motion_start(EnemyObject* e, bool current, bool no_blend) {
  Em17Work* w = em17_work(e);
  const Em17MotionEntry& m = Em17Motions[current ? w->seq_cur : w->seq_first];
  MotionController* c = e->motion_links.motion_current.get();
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), m.speed + w->speed_bonus, 0x50);
  act::motion_start(e, m.motion, no_blend ? 0 : m.blend, 0, m.start_flags);
  e->busy = m.busy;
}

// Moves on without starting a motion. On the end marker it clears hit_state and busy, and seq_cur
// stays there, so em17_play must set a new sequence before the next call, which would otherwise
// step into the neighbouring one.
void em17_motion_next(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  ++w->seq_cur;
  if (Em17Motions[w->seq_cur].motion == kEm17SequenceEnd) {
    e->hit_state = 0;
    e->busy = 0;
  }
}

void em17_tint_find(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  if (w->tint_a != 0 || w->tint_b != 0) return;
  ScreenEffectModule* m = nullptr;
  for (int n = 0; n < 2; ++n) {
    // The search resumes from the previous module and looks at two at most. Priority decides which
    // becomes tint_a or tint_b, not the order of finding, and both start disabled with colour 0.
    m = screfc_find_module(kTintKind, m);
    if (m == nullptr) break;
    if (m->priority == 2) w->tint_a = emu::to_addr(m);
    if (m->priority == 3) w->tint_b = emu::to_addr(m);
    if (m->priority == 2 || m->priority == 3) {
      m->enable = 0;
      m->put<uint32_t>(kTintColour, 0);
      std::memset(w->tint_target, 0, sizeof w->tint_target);
    }
  }
}

// Moves the four colour bytes of each enabled module toward tint_target. step applies only to the
// rise: a byte going from 0 to 215 by 2 takes 108 calls. A target of all zeros instead fades by 1
// a call and disables the module once the four bytes are 0.
void em17_tint_step(EnemyObject* e, uint8_t step) {
  Em17Work* w = em17_work(e);
  uint32_t target = 0;
  std::memcpy(&target, w->tint_target, 4);
  for (uint32_t addr : {w->tint_a, w->tint_b}) {
    ScreenEffectModule* m = tint_module(addr);
    if (m == nullptr || m->enable == 0) continue;
    uint8_t* c = m->bytes() + kTintColour;
    if (target != 0) {
      for (int i = 0; i < 4; ++i) {
        const int v = c[i] + step;
        // The sum is an int, so it cannot wrap past 255 before the cap. A byte already above its
        // target drops to it at once.
        c[i] = uint8_t(v < w->tint_target[i] ? v : w->tint_target[i]);
      }
    } else {
      for (int i = 0; i < 4; ++i)
        if (c[i] > 0) --c[i];
      if ((c[0] | c[1] | c[2] | c[3]) == 0) m->enable = 0;
    }
  }
}

void em17_step_sounds(EnemyObject* e) {
  const Em17Work* w = em17_work(e);
  bool all_broken = true;
  for (uint32_t p = 0; p < kEm17Parts; ++p) all_broken = all_broken && part_broken(w, p);
  if (all_broken) return;
  const uint32_t keys = act::motion_keys(e);
  constexpr struct {
    uint32_t key, sound;
  } kSteps[3] = {{0x80, 0x27001702}, {0x40, 0x28001702}, {0x20, 0x29001702}};
  for (const auto& s : kSteps)
    if (keys & s.key) se_request(s.sound, 0, joint_source(e, 0), 0, 0, 0, 0);
}

// Init registers this as the frame hook. The volumes are live only with no_hit_frames at 0 and the
// defeat flag clear, and this is decided anew at each call, so enabling or disabling them all
// elsewhere lasts only until the next one.
void em17_volume_callback(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames == 0 && !game_flag_test(kDefeatFlag))
    hit_volume_enable_all(e);
  else
    hit_volume_disable_all(e);
  hit_volume_update(e);
}

int32_t em17_strike_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint32_t keys = act::motion_keys(e);
  // This early answer leaves strike_open as it was. At distance 450 the window bit gives 255 here,
  // while without it the 415 limit below gives 254.
  if ((keys & enemy_window_motion_bit()) && e->target_distance < 500.0f) return 255;
  Em17Work* w = em17_work(e);
  w->strike_open = e->target_distance <= 415.0f &&
                   angle_turn_step(e->target_angle, e->angles.y & 0xfff, 227) == 0 &&
                   (keys & 0x400000) != 0;
  return w->strike_open ? 255 : 254;
}

bool em17_defeat_test(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  // Counted before any return, so the arena's time limit also runs down while defeat is refused.
  // The test must be called once a frame, or the limit comes early.
  ++w->frame_count;
  auto* pl = static_cast<ActorObject*>(obj_player());
  if (pl != nullptr) {
    if (pl->hp < 0) return false;
    if (pl->state == 10 || pl->state == 11 || pl->state == 19) return false;
    if (const CharacterBlock* b = pl_block_of(pl);
        b != nullptr && (b->interact_object.get() != nullptr || b->interact_record != 0))
      return false;
  }
  if ((state_word_a() & kEventNoDefeat) && !(hit_flags(e) & kHitLands)) return false;
  if (area_is(kAreaArena)) {
    // Once the last arena step has set the flag, this ends the sequence, and after_state takes its
    // hp 0 branch instead.
    if (game_flag_test(kDefeatFlag)) return false;
    if (part_broken(w, 0) || part_broken(w, 1)) return true;
    if (w->frame_count > (difficulty() == 0 ? 12600u : 10800u)) {
      w->time_out = 1;
      return true;
    }
    return e->hp < 0;
  }
  // The tower needs both parts broken and hp below zero together, where the arena takes either
  // part alone.
  if (area_is(kAreaTower)) return part_broken(w, 0) && part_broken(w, 1) && e->hp < 0;
  return e->hp < 0;
}

void em17_defeat_step(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  GameObject* pl = obj_player();
  if (area_is(kAreaArena)) {
    switch (w->defeat_step) {
      case 0:
        w->defeat_step = 1;
        w->defeat_wait = 0;
        tint_off(w);
        break;
      case 1:
        // On time-out this waits for hit_now to become nonzero. Otherwise defeat_wait counts 1 to
        // 60 and the 61st call goes on.
        if (w->time_out ? w->hit_now == 0 : ++w->defeat_wait <= 60) break;
        w->defeat_step = 2;
        if (pl != nullptr) {
          pl_costume_textures(pl, 0);
          pl_release_chain_hold(pl);
        }
        tint_off(w);
        break;
      case 2:
        e->target_level = 0;
        game_flag_set(kDefeatFlag);
        break;
    }
    return;
  }
  // Outside the arena each call takes one step. Step 3 matches no case, so the state change to 3,
  // 34 is made once.
  switch (w->defeat_step) {
    case 0:
      w->defeat_step = 1;
      tint_off(w);
      break;
    case 1:
      w->defeat_step = 2;
      game_flag_set(kDefeatFlag);
      if (pl != nullptr) pl_costume_textures(pl, 0);
      break;
    case 2:
      w->defeat_step = 3;
      enemy_state_set(e, 3, 34);
      e->busy = 1;
      break;
  }
}

// Acts on the object of class 2, kind 0x18, through the same Em17Work, and does nothing if it is
// absent. Code 544 sets a tint target; codes 1 and 644 zero it, so the tint fades out.
void em18_script_event(uint32_t code) {
  GameObject* o = obj_find(2, 0x18, 0);
  if (o == nullptr || o->extra_work.get() == nullptr) return;
  EnemyObject* e = enemy_of(o);
  Em17Work* w = em17_work(e);
  switch (code) {
    case 1:
      std::memset(w->tint_target, 0, sizeof w->tint_target);
      break;
    case 544: {
      if (ScreenEffectModule* m = tint_module(w->tint_a)) m->enable = 1;
      static constexpr uint8_t kTarget[4] = {0xd7, 0xc3, 0x00, 0x20};
      std::memcpy(w->tint_target, kTarget, sizeof kTarget);
      em17fx_spawn_b36(e);
      break;
    }
    case 644:
      std::memset(w->tint_target, 0, sizeof w->tint_target);
      game_flag_set(kPhaseFlag);
      break;
    default:
      break;
  }
  // Runs for every code, known or not. After 544 a first byte of 0 in tint_a goes straight to 16,
  // ahead of the smaller steps that before_push makes.
  em17_tint_step(e, 16);
}

void em17_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em17Layout* l = em17_layout(e);
  if (l == nullptr) return;
  Em17Work* w = &l->work;
  *w = Em17Work{};
  e->kind_work = emu::to_addr(w);
  Model* model = model_of(e);

  // 1.
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = kLockStanding;
  e->frame_hook = obj_code_register(em17_volume_callback);
  e->strike_window_cb = enemy_window_cb_register(strike_window_cb);

  // 2.
  if (MotionController* c = e->motion_links.motion_current.get()) {
    if (model != nullptr) motion_bind_model(c, model, 0xffe0f);
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 0x80, 0x80, 0x80);
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 3);
    c->flags |= 0x22;
  }

  // 3.
  CollisionBody* body = &l->body;
  collision_body_init(body, 150.0f, 200.0f, -200.0f, &e->position);
  collision_probe_set_owner(body, emu::to_addr(o));
  const Mat4* j10 = model_world_matrix(model, 10);
  collision_probe_set_sphere(body, 150.0f, &e->position, Vec4{0, 0, 160, 1},
                             j10 != nullptr ? emu::to_addr(j10) : 0);
  collision_set_mask(body, area_is(kAreaTower) ? 0x1100 : 0x10001100);
  e->body = body;
  Vec4 size{141, 350, 0, 1};
  const Vec4 off0{0, -150, 0, 0}, off1{0, -150, 160, 0};
  collision_sphere_add(e, &size, model_world_matrix(model, 9), &off0);
  size = {141, 350, 0, 1};
  collision_sphere_add(e, &size, j10, &off1);
  enemy_shapes_set(e->kind, 141.0f, 350.0f, 10.0f, 40.0f);

  // 4.
  for (uint32_t i = 0; i < kEm17Volumes && i < e->hit_volume_count; ++i) {
    const VolumeRow& v = kVolumes[i];
    hit_volume_setup(e, i, v.rows, v.columns, model_world_matrix(model, v.joint), v.start_radius,
                     &v.start, v.end_radius, &v.end, 0, kVolumeGuardMark);
  }
  hit_volume_activate_all(e);

  // 5.
  if (model != nullptr) model_show_group(model, 0);
  em17_layout_effect_block(e, l);
  em17_layout_grab_points(l);
  fx12_spawn_hit_sparks(e, e->hit_effect.get(), 0x3000401);

  // 6.
  for (auto& slot : e->children) {
    if (GameObject* child = slot.get()) {
      hit_volume_deactivate_all(child);
      child->flags &= ~kObjShown;
    }
  }

  // 7.
  for (uint8_t p : kHiddenParts) part_hide(model, p);
  const uint32_t area_row = area_is(kAreaArena) ? 0 : 1;
  for (uint32_t p = 0; p < kEm17Parts; ++p) {
    w->part_stagger[p] = 0;
    // A part broken earlier stays broken: flag 756 gives part 1 state 2 and hp -1, hides model
    // part 7 and shows 60, 64 and 62. Those three are also in kHiddenParts, so the hiding pass
    // above has to come first.
    if (game_flag_test(kBrokenFlag + p)) {
      w->part_state[p] = 2;
      w->part_hp[p] = -1;
      part_hide(model, kIntactPart[p]);
      if (p < 2)
        for (uint8_t inner : kInnerParts[p]) part_show(model, inner);
    } else {
      w->part_state[p] = 0;
      w->part_hp[p] = kPartHp[area_row][difficulty()][p];
    }
  }

  // 8.
  e->sphere_flags |= kSphereOff | kSphereOnGround;
  e->busy = 0;
  enemy_think_set(e, 0);
  w->turn_speed = 12;
  w->seq_first = w->seq_cur = 0;

  // 9.
  em17_trail_setup(e);

  // 10.
  if (!area_is(kAreaArena) && !area_is(kAreaTower)) {
    // Setting the done flag keeps after_state from spawning the effect again. In the arena and the
    // tower the spawn is left to after_state.
    if (!part_broken(w, 1)) {
      em17fx_spawn_a1(e);
      w->fx_front_done = 1;
    }
    if (!part_broken(w, 0)) {
      em17fx_spawn_b23(e);
      w->fx_rear_done = 1;
    }
  }

  // 11. Blended parts keep the blend's part id; every other part takes the id of record value 1.
  if (model != nullptr)
    for (uint32_t i = 0; i < model->part_count; ++i)
      if (const ModelPart* part = model_part(model, i))
        model_part_set_part_id_raw(model, i, (part->flags & kPartAlphaBlend) ? kBlendId : kOwnId);

  // 12.
  em17_tint_find(e);
}

void em17_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }
