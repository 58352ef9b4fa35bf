// em1b's frame: its set-up, main, hit-volume callback, hit handler and think.
#include "game/special/em1b.h"

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/core/kind_fx_figure.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em1b_internal.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace em1b {

// Sets up an enemy, drives its frame and chooses what it does next. em1b_main runs kProgram, whose
// hooks clear the per-frame marks, handle hits, decide on the release and turn motion keys into
// collision, trail and sound changes. A hit that forces a new state is noted in
// reacted_this_frame, which holds the release back for that frame. The thinks measure the target
// once through think_start and go down an ordered list of rules that ends in band_choice, and the
// result is stored as a state word that the step tables turn into an action.
uint32_t rnd() { return rand_int32(); }

bool event_mode() { return (state_word_a() & kEventModeBit) != 0; }

uint32_t keys(EnemyObject* e) { return act::motion_keys(e); }

// A layered controller keeps its previous event per layer, and layer 0 is read; other kinds have a
// single field. Without a controller the answer is 0, meaning no keys.
uint32_t keys_prev(EnemyObject* e) {
  MotionController* c = act::controller(e);
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_prev_event(static_cast<MotionControllerLayers*>(c), 0);
  return c->prev_event;
}

// A missing model part is passed over silently, so callers need no test of their own.
void part_hidden(EnemyObject* e, uint32_t part, bool hidden) {
  if (ModelPart* p = model_part(e->model.get(), part)) {
    if (hidden)
      p->flags |= kPartHidden;
    else
      p->flags &= ~kPartHidden;
  }
}

// A part that does not exist counts as hidden.
bool part_is_hidden(const GameObject* e, uint32_t part) {
  const ModelPart* p = model_part(e->model.get(), part);
  return p == nullptr || (p->flags & kPartHidden) != 0;
}

void sound_at(EnemyObject* e, uint32_t id, const Vec4& at) {
  // Static because its address is handed to the sound request: the pointer stays valid after the
  // return, but each call overwrites the place of the one before.
  static Vec4 point;
  point = at;
  se_request(id, int32_t(emu::to_addr(e)), &point, 0, 0, 0, 0);
}

void sound_at_joint(EnemyObject* e, uint32_t id, uint32_t joint) {
  sound_at(e, id, joint_world_point(e, joint));
}

uint32_t target_hit_state(EnemyObject* e) { return em0405::target_hit_state(e->target.get()); }

// Without a character block the answer is false.
bool player_draws_in() {
  const CharacterBlock* b = pl_block_of(obj_player());
  return b != nullptr && (b->sound_flags & kPlayerDrawing) != 0;
}

uint32_t orb_count() { return g_EffectManager.work.counter; }

void orb_absorber_set(EnemyObject* e) { g_EffectManager.work.accumulator = emu::to_addr(e); }

}  // namespace em1b

namespace {

using namespace em1b;

constexpr uint16_t kObjFlags = 0x46;
constexpr uint16_t kAreaFirst = 0x713, kAreaSecond = 0xd0b;
constexpr uint32_t kFlagFirstDefeat = 3075, kFlagSecondDefeat = 3073;
constexpr uint32_t kFxCategory = 0x40000, kFxEventCategory = 2;
// First index the form, second the difficulty: form 1 at difficulty 2 starts with 4800.
constexpr int32_t kHp[2][4] = {{2000, 2800, 3500, 4000}, {3000, 4200, 4800, 5400}};

constexpr uint32_t kModeHeld = 0x10, kModeNoDamage = 0x1000;
constexpr uint32_t kKeyNoHit = 0x20, kKeyTrailA = 0x1, kKeyTrailB = 0x81, kKeyGuard = 0x10000000;
constexpr uint32_t kKeyCatchBlocked = 0x80, kKeyCatchBlockedLow = 0x1;
constexpr uint32_t kKeySounds = 0xe, kKeyStepA = 0x200, kKeyStepB = 0x100;
constexpr uint32_t kVolumeFlagA = 0x20, kVolumeFlagB = 0x40, kGuardMarks = 0x18;
constexpr uint32_t kVolumeGuardMark = 0x8;
constexpr uint32_t kHitNoGuard = 0x403, kHitLow = 0x1, kHitNoCatch = 0x2, kHitPushOnly = 0x8000;
constexpr uint32_t kHitGround = 0x80003, kHitNoGround = 0x4, kHitFarRow = 0x400000;
constexpr uint32_t kHsNoHit = 0x2;
constexpr uint32_t kTargetBusy = 0x4;
constexpr uint16_t kStunLimit = 800;
constexpr uint8_t kStateCatch = 32, kStateGuard = 33;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kSoundGuard = 0x2d001b02;
constexpr uint32_t kSoundsByKey[3] = {0x27001b02, 0x28001b02, 0x29001b02};

// The same shape at two widths, 45 and 3. motion_events switches to the narrow one while the
// no-hit key lasts.
constexpr Vec4 kShapeA{45.0f, 170.0f, 0.0f, 1.0f}, kShapeB{3.0f, 170.0f, 0.0f, 1.0f};
constexpr int32_t kShapeFrames = 4;

constexpr KindBody kBody{0, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100, 45.0f, 170.0f};

// The joint points of the body: the figure's, with these sizes of the joints alone.
constexpr uint16_t kJointSizes[kFigureJoints] = {16, 12, 12, 10, 10, 12, 12, 10, 10, 16, 16, 10,
                                                 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr auto kPoints = kind_fx_figure_points(kJointSizes);

// No spark set: its slots all name none.
constexpr KindFxSource kHitFx{
    {30, 12, 12, 10}, kPoints.data(), kPoints.size(), kFigureLists, {}, {0, 0, 0, 0},
};
KindFxCache g_fx;

// One flag for all enemies of this kind, so it means something only within one run of kProgram:
// frame_start clears it, hit_step may set it, release_step reads it.
bool reacted_this_frame = false;

// The mask keeps the value inside the four columns of kHp.
uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }
uint8_t form(const EnemyObject* e) { return e->number; }

void state(EnemyObject* e, uint8_t s, uint8_t sub, uint8_t param) {
  enemy_state_set(e, s, sub, param);
}

// Falls back to the attacker's position when the hit names no volume of this enemy.
Vec4 struck_point(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr ? v->world_start : e->last_hit.attacker_position;
}

// Steps 2 and 3 of the main before the hit handler: the kind bits of this frame and the hold.
int32_t frame_start(EnemyObject* e) {
  reacted_this_frame = false;
  if (Em1bWork* w = em1b_work(e)) {
    // Only bit 0 is cleared, so an action that wants it on has to set it again every frame.
    w->draw_in_on &= uint8_t(~1u);
    w->whirl_on &= uint8_t(~1u);
  }
  // The state test keeps the hold from being entered anew each frame, which would set its step
  // back to the start.
  if ((state_word_a() & kModeHeld) && e->state != 4) {
    e->busy = 1;
    enemy_state_word_set(e, 4);
  }
  return 0;
}

int32_t hit_step(EnemyObject* e) {
  const int32_t r = em1b_hit_handler(e);
  // A non-zero result means the hit has set a new state. The looping draw-in sound is stopped here
  // because the action that would end it no longer runs.
  if (r != 0) {
    reacted_this_frame = true;
    se_stop(kSoundDrawIn, int32_t(emu::to_addr(e)));
  }
  return r;
}

// The release only runs in a frame no hit took over.
int32_t release_step(EnemyObject* e) { return reacted_this_frame ? 0 : em1b_busy_release(e); }

void motion_events(EnemyObject* e) {
  const uint32_t now = keys(e), prev = keys_prev(e);
  if (now & kKeyNoHit) {
    e->hit_state |= kHsNoHit;
    e->no_hit_frames = 1;
    // The collision sphere changes only on the frame the key appears, and below on the frame it
    // goes. The hit bits above are written on every frame the key lasts.
    if (!(prev & kKeyNoHit)) collision_sphere_set(e, 0, kShapeB, kShapeFrames);
  } else {
    e->hit_state &= ~kHsNoHit;
    if (prev & kKeyNoHit) collision_sphere_set(e, 0, kShapeA, kShapeFrames);
  }
  // The key must be present in two frames running before the flag is cleared, so the first frame
  // of a trail still has it set.
  if ((now & kKeyTrailA) && (prev & kKeyTrailA))
    hit_volume_clear_flags(e, kVolumeFlagA);
  else
    hit_volume_set_flags(e, kVolumeFlagA);
  // The mask holds two bits, and either one kept over both frames is enough. Bit 0x1 thus clears
  // both volume flags, bit 0x80 this one alone.
  if (now & prev & kKeyTrailB)
    hit_volume_clear_flags(e, kVolumeFlagB);
  else
    hit_volume_set_flags(e, kVolumeFlagB);
  // One sound per frame, the highest bit first: keys 0xc play the sound of 0x8, not that of 0x4.
  if (now & kKeySounds) sound_at_joint(e, kSoundsByKey[(now & 0x8) ? 0 : (now & 0x4) ? 1 : 2], 0);
  for (auto [bit, joint] : {std::pair{kKeyStepA, 8u}, std::pair{kKeyStepB, 4u}}) {
    if (!(now & bit)) continue;
    static Vec4 at;
    at = joint_world_point(e, joint);
    se_request_surface(now & 0x300, &at, int32_t(emu::to_addr(e)));
  }
}

void think_step(EnemyObject* e) { em1b_think(e); }
void think_passive_step(EnemyObject* e) { em1b_think_passive(e); }

// State tables. States 4 and 5 enter table A further on.
void act_wait(EnemyObject* e) { em1b_act_wait(e); }
void act_wait_target(EnemyObject* e) { em1b_act_wait_target(e); }
void act_draw_in(EnemyObject* e) { em1b_act_draw_in(e); }
void act_attack(EnemyObject* e) { em1b_act_attack(e); }
void act_volley(EnemyObject* e) { em1b_act_volley(e); }
void act_single(EnemyObject* e) { em1b_act_single_shot(e); }
void act_weapon(EnemyObject* e) { em1b_act_weapon(e); }
void act_chain(EnemyObject* e) { em1b_act_chain(e); }
void act_shot(EnemyObject* e) { em1b_act_shot(e); }
void act_whirl(EnemyObject* e) { em1b_act_whirl(e); }
void act_blade(EnemyObject* e) { em1b_act_second_blade(e); }

constexpr KindStep kThinks[4] = {think_step, think_step, think_step, think_passive_step};
constexpr KindStep kTableA[] = {act_wait, act_wait_target, act_draw_in};
constexpr KindStep kTableA4[] = {act_wait_target, act_draw_in};
// State 5 with sub-state 0, which the thinks pick when there are orbs, therefore runs the same
// step as state 0 with sub-state 2.
constexpr KindStep kTableA5[] = {act_draw_in};
constexpr KindStep kTableB[] = {act_attack, act_volley, act_single};
constexpr KindStep kTableC[] = {act_weapon, act_chain, act_shot, act_whirl, act_blade};

// Declared ahead because kProgram points to it while its body needs kProgram.
void state_attack(EnemyObject* e);
void state_react(EnemyObject* e) {
  if (e->hit_stop == 0) em1b_react(e);
}

// States 2 and 3 get functions of their own so that they can stand still during a hit stop. State
// 2 still finds its steps in kTableC, through kind_sub_state_run.
const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kEm1bKind;
  p.think = kThinks;
  p.sub_states[0] = p.sub_states[6] = p.sub_states[7] = p.sub_states[8] = kTableA;
  p.sub_states[1] = kTableB;
  p.sub_states[2] = kTableC;
  p.sub_states[4] = kTableA4;
  p.sub_states[5] = kTableA5;
  p.states[2] = state_attack;
  p.states[3] = state_react;
  p.counters = frame_start;
  p.hit_handler = hit_step;
  p.release = release_step;
  p.post = motion_events;
  return p;
}();

void state_attack(EnemyObject* e) {
  if (e->hit_stop == 0) kind_sub_state_run(e, kProgram);
}

// The band choice by think_param; the first matching rule wins.
void band_choice(EnemyObject* e, uint8_t f) {
  const int32_t ta = e->target_angle;
  switch (e->think_param) {
    case 0: {
      // This band means the target is well off to the side or behind. Measured from the opposite
      // direction, a target within 341, about 30 degrees at 4096 to a turn, gives move 9;
      // otherwise the sign picks 5 or 4.
      const int32_t b = obj_turn_step_offset(e, 0x800, ta, 341);
      state(e, 1, 0, b == 0 ? 9 : b > 0 ? 5 : 4);
      return;
    }
    case 1:
      state(e, 1, 0, (rnd() & 3) != 0 ? 1 : 0);
      return;
    case 2: {
      // Drawn once and used for both tests: a quarter of the cases depend on the turn to the
      // target, a quarter give move 1 and half give move 0.
      const uint32_t r = rnd() & 3;
      if (r == 0) {
        const int32_t t = obj_turn_step(e, ta, 227);
        state(e, 1, 0, t == 0 ? 3 : t > 0 ? 4 : 5);
      } else {
        state(e, 1, 0, r == 1 ? 1 : 0);
      }
      return;
    }
    case 3: {
      // Form 0 moves one time in four and otherwise plays chains 0 to 3. Form 1 splits the rest
      // into a quarter for chains 4 to 7 and a half for the second blade.
      const uint32_t r = rnd() & 3;
      if (r == 0)
        state(e, 1, 0, 4);
      else if (f == 0)
        state(e, 2, 1, uint8_t(rnd() & 3));
      else if (r == 1)
        state(e, 2, 1, uint8_t(4 + (rnd() & 3)));
      else
        state(e, 2, 4, uint8_t(rnd() & 1));
      return;
    }
    case 4: {
      const uint32_t r = rnd() & 3;
      if (f == 0) {
        if (r == 0)
          state(e, 1, 0, 5);
        else if (r == 1)
          state(e, 2, 1, uint8_t(rnd() & 3));
        else
          state(e, 2, 0, uint8_t(2 + (rnd() & 1)));
      } else if (r <= 1) {
        state(e, 2, 1, uint8_t(4 + (rnd() & 3)));
      } else if (r == 2) {
        // 22 is about two degrees: weapon attack 4 is kept for a target almost dead ahead, and the
        // whirl covers the rest.
        if (obj_turn_step(e, ta, 22) != 0)
          state(e, 2, 3, uint8_t(rnd() & 1));
        else
          state(e, 2, 0, 4);
      } else {
        state(e, 2, 0, uint8_t(2 + (rnd() & 1)));
      }
      return;
    }
    default:
      if (f == 0) {
        // Move 10 comes only straight after an attack, and then half the time. From other states
        // the first test fails and no random number is drawn for it.
        if (e->state == 2 && (rnd() & 1) == 0)
          state(e, 1, 0, 10);
        else
          state(e, 2, 0, uint8_t(rnd() & 1));
        return;
      }
      switch (rnd() & 3) {
        case 0:
          state(e, 2, 1, 8);
          break;
        case 1:
          state(e, 2, 0, uint8_t(rnd() & 1));
          break;
        // Takes draws 2 and 3, so the whirl is twice as likely as either case above.
        default:
          state(e, 2, 3, uint8_t(rnd() & 1));
          break;
      }
      return;
  }
}

// What one think sees of the scene, gathered up front so that its rules all judge the same moment.
// The distance band goes into the enemy's think_param instead.
struct ThinkView {
  bool off_screen;
  bool orbs;
  bool drawing_in;
  bool target_down;
};

ThinkView think_start(EnemyObject* e) {
  e->target_level = kLockStanding;
  Vec4 root = e->position;
  // Row 3 of the root matrix is its translation. It replaces the object's position when there is a
  // model, so the screen test follows the drawn body.
  if (const Model* m = e->model.get()) root = m->root.row[3];
  ThinkView v{};
  v.off_screen = Vu0PointOutsideClipPlanes(root, 100.0f) != 0;
  // Facing comes before distance: a target more than 796, about 70 degrees, off the yaw is band 0
  // however near it is.
  if (obj_turn_step(e, e->target_angle, 796) != 0) {
    e->think_param = 0;
  } else {
    const float d = e->target_distance;
    // A lower bound belongs to its band: 650 gives 2, exactly 240 gives 4, and anything nearer
    // gives 5.
    e->think_param = d >= 800.0f ? 1 : d >= 600.0f ? 2 : d >= 400.0f ? 3 : d >= 240.0f ? 4 : 5;
  }
  v.orbs = orb_count() != 0;
  v.drawing_in = player_draws_in();
  v.target_down = (target_hit_state(e) & (act::kHsReaction | act::kHsDown)) != 0;
  return v;
}

// The closing part of the target-down rule both forms share.
void target_down_close(EnemyObject* e) {
  // Straight after an attack the enemy waits. Otherwise a distance above 300 gives a plain wait,
  // and nearer than that the draw gives move 11, move 12 or, half the time, a wait.
  if (e->state == 2) {
    state(e, 0, 0, 2);
  } else if (e->target_hdist > 300.0f) {
    state(e, 0, 0, 0);
  } else {
    switch (rnd() & 3) {
      case 0:
        state(e, 1, 0, 11);
        break;
      case 1:
        state(e, 1, 0, 12);
        break;
      default:
        state(e, 0, 0, 1);
        break;
    }
  }
}

// Form 0's off-screen rule: true when it stored a word.
bool off_screen_rule(EnemyObject* e, const ThinkView& v) {
  // The random number is drawn last, so an enemy on screen or coming out of a reaction uses none
  // up. When the rule applies it fires one time in four.
  if (v.off_screen && e->state != 3 && (rnd() & 3) == 0) {
    state(e, 1, 0, 1);
    return true;
  }
  return false;
}

}  // namespace

// The class and kind tests come before the cast, because the extra block has this layout only for
// this kind. Callers must expect null.
Em1bWork* em1b_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != kEm1bKind) return nullptr;
  uint8_t* extra = o->extra_work.get();
  return extra != nullptr ? &reinterpret_cast<Em1bLayout*>(extra)->work : nullptr;
}

void em1b_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Model* model = e->model.get();
  // 1.
  e->flags |= kObjFlags;
  e->coll_flags = 0;
  e->hit_state = 0;
  // Registered here so that the volumes are switched, marked and updated through
  // em1b_volume_callback.
  e->frame_hook = obj_code_register(em1b_volume_callback);
  // 2.
  if (MotionController* c = act::controller(e)) {
    if (model != nullptr) motion_bind_model(c, model, 0xffe0f);
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 0x80, 0x80, 0x80);
    motion_set_joint_masks(c, 0x3ff, 0, 0x7ffe01, 0);
    c->flags |= 0x2;
  }
  // 3.
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, kShapeA.x, kShapeA.y, kShapeB.x, kShapeB.y);
  // Both volumes are set up or neither is. The hit handler tests the count again before it reads
  // them.
  if (e->hit_volume_count >= kEm1bVolumes) {
    const Mat4* j0 = model != nullptr ? model_world_matrix(model, 0) : nullptr;
    constexpr Vec4 kStart{0, 25, 7, 1}, kEnd{0, -18, 0, 1}, kOrigin{0, 0, 0, 1};
    // Volume 0 stretches between two points and carries the guard marks. Volume 1 has equal ends,
    // so it is a sphere of radius 90, and its contacts open the catch.
    hit_volume_setup(e, 0, 3, 1, j0, 11.0f, &kStart, 11.0f, &kEnd, 0, 0x80000000u);
    hit_volume_setup(e, 1, 1, 1, j0, 90.0f, &kOrigin, 90.0f, &kOrigin, 0, 0);
    hit_volume_activate_all(e);
  }
  // 4.
  kind_hit_fx_set(e, kHitFx, g_fx);
  e->hit_effect = {};
  // 5.
  const uint8_t f = (area_current_code() == kAreaSecond || e->spawn_mode != 0) ? 1 : 0;
  // The form is kept in number. form() and em1b_think read it there, so it has to be set before
  // either is used.
  e->number = f;
  e->hp = e->hp_max = kHp[f][difficulty()];
  // 6.
  enemy_think_set(e, 1);
  e->busy = 0;
  if (Em1bWork* w = em1b_work(e)) *w = Em1bWork{};
  // 7.
  part_hidden(e, kPartSecondBlade, true);
  // 8.
  em1b_fx_spawn_set(e, kFxCategory);
  // Added to the first set, not in place of it. The hit handler spawns this category too, at the
  // defeat.
  if (event_mode()) em1b_fx_spawn_set(e, kFxEventCategory);
}

void em1b_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }

// Agrees to the release when the target is busy, nearer than 350, or more than 227, about 20
// degrees, off the yaw. Without a target it refuses before any of these are read.
int32_t em1b_busy_release(EnemyObject* e) {
  if (e->target.get() == nullptr) return 0;
  return (target_hit_state(e) & kTargetBusy) != 0 || e->target_hdist < 350.0f ||
         obj_turn_step(e, e->target_angle, 227) != 0;
}

void em1b_volume_callback(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    // The guard needs both its motion key and a target within 455, about 40 degrees, of the yaw.
    // The marks are rewritten on every call with volumes enabled, so a guard ends with its key.
    if (obj_turn_step(e, e->target_angle, 455) == 0 && (keys(e) & kKeyGuard))
      hit_volume_set_flags(e, kGuardMarks);
    else
      hit_volume_clear_flags(e, kGuardMarks);
  }
  hit_volume_update(e);
}

// Tries guard, catch and damage in that order, and the first two return before any damage is
// taken. The result is 1 only when a new state was stored, which hit_step relies on; a hit that
// merely pushes gives 0.
int32_t em1b_hit_handler(EnemyObject* e) {
  // 1.
  if (e->hits_taken == 0) return 0;
  Em1bWork* w = em1b_work(e);
  const uint32_t flags = hit_flags(e);
  const HitVolume* v0 = e->hit_volume_count > 0 ? e->hit_volumes[0].get() : nullptr;
  const HitVolume* v1 = e->hit_volume_count > 1 ? e->hit_volumes[1].get() : nullptr;
  // 2. The guard.
  if (v0 != nullptr && (v0->flags & kVolumeGuardMark) && !(flags & kHitNoGuard)) {
    // The hit stop is cleared because state 3 does not run while one is pending, which would delay
    // the guard's answer.
    e->hit_stop = 0;
    sound_at(e, kSoundGuard, struck_point(e));
    state(e, 3, kStateGuard, form(e));
    return 1;
  }
  // 3. The catch.
  const uint32_t word = enemy_state_word(e) & 0xffffff;
  // Low hits and other hits are blocked by different motion keys, so a motion can rule out
  // catching one sort and still allow the other.
  const uint32_t blocked = (flags & kHitLow) ? kKeyCatchBlockedLow : kKeyCatchBlocked;
  const uint8_t dir = hit_swing(e);
  // Needs a living enemy, a contact on the outer sphere and one of five swing directions. The word
  // test, 0x2003 with the top byte masked off, keeps a catch already under way from starting over.
  if (e->hp >= 0 && v1 != nullptr && v1->record_count != 0 && !(flags & kHitNoCatch) &&
      word != uint32_t(3 | kStateCatch << 8) && !(keys(e) & blocked) &&
      (dir == 2 || dir == 4 || dir == 5 || dir == 7 || dir == 8)) {
    e->target_level = 0;
    e->hit_stop = 0;
    // Stays set until the next em1b_think clears it.
    if (w != nullptr) w->untrackable = 1;
    state(e, 3, kStateCatch, 0);
    part_hidden(e, kPartSecondBlade, true);
    return 1;
  }
  // 4. The damage.
  int32_t result = 0;
  bool heavy = false;
  // A non-zero return ends in a push alone: no reaction, no hit sound or voice, and a result of 0.
  if (enemy_take_hit(e, (state_word_a() & kModeNoDamage) ? 0 : 1) != 0) {
    obj_push_start(e, 15.0f, 10, 0);
  } else {
    // 5. The reaction class.
    bool react = true;
    // The limit itself does not count: 800 passes, 801 reacts. The stun is emptied at once so that
    // the next hit does not set it off again.
    if (e->hp >= 0 && e->stun > kStunLimit) {
      e->stun = 0;
      heavy = true;
    } else if (e->hp >= 0 && (flags & kHitPushOnly)) {
      // Replaces the reaction with a short push and the hit's stop, so the current action goes on
      // afterwards.
      obj_push_start(e, 6.0f, 3, 0);
      e->hit_stop = hit_stun(e);
      react = false;
    } else if (e->hp < 0 && !(state_word_a() & kModeNoDamage)) {
      // Reached with hp below 0; an enemy at exactly 0 is still alive. Each of the two areas has
      // its own defeat flag.
      const uint16_t area = area_current_code();
      if (area == kAreaFirst) game_flag_set(kFlagFirstDefeat);
      if (area == kAreaSecond) game_flag_set(kFlagSecondDefeat);
      // Hits can go on landing after the defeat, so the work block remembers that the effect set
      // was made. Without a work block it is made each time.
      if (w == nullptr || w->defeat_set_made == 0) {
        em1b_fx_spawn_set(e, kFxEventCategory);
        if (w != nullptr) w->defeat_set_made = 1;
      }
    }
    if (react) {
      state(e, 3, hit_reaction(e), 0);
      // Hidden again because the reaction may cut short an action that had shown the part.
      part_hidden(e, kPartSecondBlade, true);
      result = 1;
    }
    // 6.
    enemy_se_hit(e);
    enemy_se_voice(e, 12);
    if (e->hp >= 0) {
      // The row is a base plus a draw of 0 to 3: form 1 with a draw of 2 gives 6. The far flag
      // replaces the base whatever the form, so the same draw gives 10.
      uint8_t row = form(e) == 1 ? 4 : 0;
      if (hit_attr(e) & kHitFarRow) row = 8;
      fx06_spawn_kind_joint(e, uint8_t(row + (rnd() & 3)));
      // Added on top of the hit effect when the stun limit was passed, or for a ground hit that
      // does not carry the excluding flag.
      if (heavy || ((flags & kHitGround) && !(flags & kHitNoGround)))
        fx06_spawn(joint_world_point(e, 0), 130, 300);
    }
  }
  // 7.
  if (const int32_t id = int32_t(e->last_hit.param20); id != -1)
    sound_at(e, uint32_t(id), struck_point(e));
  return result;
}

void em1b_think(EnemyObject* e) {
  target_set(e, obj_player());
  // Copied from the form at each think, so a change of form reaches think_sub here.
  e->think_sub = e->number;
  if (Em1bWork* w = em1b_work(e)) w->untrackable = 0;
  if (e->number == 0)
    em1b_think_form0(e);
  else
    em1b_think_form1(e);
}

void em1b_think_passive(EnemyObject* e) {
  e->frame_flags |= kSignalTrailRestart;
  state(e, 0, 0, 3);
  // The same think value as em1b_init sets, so after this one pass the ordinary choice is back.
  enemy_think_set(e, 1);
}

// The rules stand in order of priority, and the first that applies stores the state and returns.
// Random numbers are drawn only when the tests before them hold, so moving a rule changes the odds
// of those after it.
void em1b_think_form0(EnemyObject* e) {
  const ThinkView v = think_start(e);
  if (e->think_param != 0 && v.drawing_in && (rnd() & 3) != 0) return state(e, 2, 2, 1);
  if (v.orbs && (rnd() & 1)) return state(e, 5, 0, 0);
  if (v.target_down) {
    // With the target down and orbs about, the draw-in is certain. The same choice above was only
    // an even chance.
    if (v.orbs) return state(e, 5, 0, 0);
    if (e->think_param == 0) {
      if (!off_screen_rule(e, v)) band_choice(e, 0);
      return;
    }
    return target_down_close(e);
  }
  // Coming out of a reaction, half the thinks answer with a shot before the other rules are looked
  // at.
  if (e->state == 3 && (rnd() & 1)) return state(e, 2, 2, 1);
  if (off_screen_rule(e, v)) return;
  if ((rnd() & 7) == 0) return state(e, 2, 2, 1);
  band_choice(e, 0);
}

// Follows the order of form 0 with two main differences: being off screen always leads to move 1,
// not one time in four, and a drawing player is met according to distance.
void em1b_think_form1(EnemyObject* e) {
  const ThinkView v = think_start(e);
  if (e->think_param != 0 && v.drawing_in && (rnd() & 3) != 0) {
    // Beyond 300 a shot is chosen, and nearer than that the whirl.
    if (e->target_hdist > 300.0f) return state(e, 2, 2, 0);
    return state(e, 2, 3, uint8_t(rnd() & 1));
  }
  if (v.orbs && (rnd() & 1)) return state(e, 5, 0, 0);
  if (v.target_down) {
    if (v.orbs) return state(e, 5, 0, 0);
    if (e->think_param == 0) {
      if (v.off_screen) return state(e, 1, 0, 1);
      return band_choice(e, 1);
    }
    return target_down_close(e);
  }
  if (e->state == 3 && !v.off_screen && (rnd() & 1)) return state(e, 2, 2, 1);
  if (v.off_screen) return state(e, 1, 0, 1);
  // One time in four, and never straight after an attack, so this rule does not follow one attack
  // with another.
  if (e->target_hdist > 120.0f && e->state != 2 && (rnd() & 3) == 0) return state(e, 2, 2, 0);
  band_choice(e, 1);
}
