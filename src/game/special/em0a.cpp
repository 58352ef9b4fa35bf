// em0a's frame: its data, init, main, body callback, grab answer and think routines.
#include "game/special/em0a.h"

#include <algorithm>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kArea309 = 0x309, kAreaB81 = 0xb81, kAreaBA3 = 0xba3, kAreaC04 = 0xc04;
constexpr uint16_t kObjMarks = 0x46;
constexpr uint32_t kCtrlHold = 0x2;
constexpr uint32_t kKeyArmour = 0x10000000;
constexpr uint32_t kVolumeArmour = 0x8, kVolumeNoStop = 0x10;
constexpr uint16_t kStunDeflect = 600;
constexpr float kWaitHeight = 2100.0f;
constexpr float kReleaseDistance = 120.0f;
constexpr float kNearBand = 300.0f, kFarBand = 500.0f;
constexpr uint32_t kSitAhead = 0x400, kSitBehind = 0x800;
constexpr uint32_t kFastBit = 0x800;

// Hit points and the starting break gauge by difficulty.
struct AreaRow {
  uint16_t area;
  int32_t hp[4];
  int16_t gauge[4];
};
constexpr AreaRow kAreaRows[] = {
    {kArea309, {4000, 5000, 6500, 8000}, {1500, 2000, 3000, 3600}},
    {kAreaB81, {5000, 6500, 8000, 10000}, {1500, 2400, 3600, 4000}},
    {kAreaBA3, {5000, 6500, 8000, 10000}, {1500, 2400, 3600, 4000}},
    {kAreaC04, {5500, 7500, 10000, 12000}, {2000, 3200, 4000, 6000}},
};
// Areas without a row get this gauge and keep the hit points they already have.
constexpr int16_t kOtherGauge = 500;

constexpr uint32_t kCtrlFlag = 0x20, kNoLayer = 0x80;
struct VolumeRow {
  uint8_t joint;
  Vec4 at;
  uint32_t flags;
};
constexpr VolumeRow kVolumes[kEm0aVolumes] = {
    {10, {0, 10, 0, 1}, 0},
    {0, {0, -25, 0, 1}, 0x80000000},
};
constexpr float kVolumeRadius = 40.0f;
constexpr float kWallRadius = 80.0f;
constexpr uint8_t kBodyCounts[4] = {30, 12, 12, 10};
constexpr uint8_t kListEnd = 0x80;

// The work block the shared routines read. It follows whichever object last went through work_from
// or em0a_init, so an entry point must set it before calling work().
Em0aWork* g_work = nullptr;
// Written by hit_handler and read by release, which relies on the handler's latest answer.
int32_t g_hit_result = 0;

Em0aLayout* layout_of(GameObject* o) {
  return o->extra_work.get() != nullptr ? reinterpret_cast<Em0aLayout*>(o->extra_work.get())
                                        : nullptr;
}
void work_from(GameObject* o) {
  if (Em0aLayout* l = layout_of(o)) g_work = &l->work;
}
Em0aWork& work() { return em0a_kind_work(); }

uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }

void body_description(GameObject* o, Em0aLayout* l) {
  std::copy(std::begin(Em0aPoints), std::end(Em0aPoints), l->points);
  // Each list is all the points in one group.
  for (uint32_t i = 0; i < kEm0aPoints; ++i) l->list_bytes[i] = uint8_t(i);
  l->list_bytes[kEm0aPoints] = kListEnd;
  for (uint32_t& list : l->lists) list = emu::to_addr(l->list_bytes);
  std::copy(std::begin(kBodyCounts), std::end(kBodyCounts), o->effect_params);
  o->effect_data[0] = reinterpret_cast<uint8_t*>(l->points);
  o->effect_data[1] = reinterpret_cast<uint8_t*>(l->lists);
  o->effect_data[2] = nullptr;
  o->hit_effect = nullptr;
}

void set_life(EnemyObject* e, Em0aWork& w) {
  const uint16_t area = area_current_code();
  // The default goes in first and a matching row replaces it. Area 0xb81 at difficulty 2 gives
  // 8000 hit points and a gauge of 3600.
  w.break_gauge = kOtherGauge;
  for (const AreaRow& r : kAreaRows) {
    if (r.area != area) continue;
    e->hp = e->hp_max = r.hp[difficulty()];
    w.break_gauge = r.gauge[difficulty()];
  }
}

void store(EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
  enemy_state_set(e, state, sub, param);
}

// The turn draw: toward the target's side, or the other.
void turn_draw(EnemyObject* e, uint8_t first, uint8_t second) {
  store(e, 1, 0, obj_turn_step(e, e->target_angle, 1) >= 0 ? first : second);
}

uint32_t fast() { return frand_step(g_System.fast_random[0]); }

// The situation class: 0 right after a reaction (second form), 6 the target behind, else 1-3 by
// range.
uint8_t situation_class(EnemyObject* e, bool second) {
  const Em0aWork& w = work();
  uint8_t c;
  // The state is still the one from before this decision, since callers store the new one after
  // asking for the class. Class 0 outranks the target being behind, which outranks range: at
  // distance 400 the band is 1 and the class 2.
  if (second && e->state == act::kStateReaction)
    c = 0;
  else if (w.situation & kSitBehind)
    c = 6;
  else
    c = uint8_t(w.range_band + 1);
  e->think_param = c;
  return c;
}

void behind_walk(EnemyObject* e) {
  // Near, middle and far give move 1, 2 and 0; the clamp keeps the index inside the table.
  static constexpr uint8_t kByBand[3] = {1, 2, 0};
  store(e, 1, 0, kByBand[std::min<uint8_t>(work().range_band, 2)]);
}

void far_walk_or_turn(EnemyObject* e, uint32_t second_draw) {
  // Values 0 and 1 take one case each and 2 and 3 both turn, so half of the draws turn. The
  // callers come here on one draw in four, which makes a turn one in eight overall.
  switch (second_draw & 3) {
    case 0:
      store(e, 1, 0, 0);
      break;
    case 1:
      store(e, 0, 0, 0);
      break;
    default:
      turn_draw(e, 2, 3);
      break;
  }
}

void think_309(EnemyObject* e) {
  switch (situation_class(e, false)) {
    case 1: {
      static constexpr uint8_t kParam[4] = {0, 2, 3, 4};
      store(e, 2, 0, kParam[rand_int32() & 3]);
      break;
    }
    case 2:
      if (rand_int32() & 3)
        store(e, 2, 0, (fast() & kFastBit) ? 1 : 5);
      else
        store(e, 1, 0, 4);
      break;
    case 3:
      if (rand_int32() & 3)
        store(e, 1, 0, 0);
      else
        far_walk_or_turn(e, fast() >> 14);
      break;
    default:
      behind_walk(e);
      break;
  }
}

// Class 2 of the other areas: which of seven answers, weighted 3, 5, 6, 5, 6, 3, 4 of 32.
constexpr uint8_t kMiddleChoice[32] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3,
                                       3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6};
struct Word {
  uint8_t state, sub, param;
};
constexpr Word kMiddleWords[7] = {{2, 0, 1}, {2, 0, 5}, {2, 2, 3}, {2, 2, 4},
                                  {2, 2, 5}, {2, 2, 6}, {1, 0, 4}};
constexpr Word kNearWords[8] = {{2, 0, 0}, {2, 0, 2}, {2, 0, 3}, {2, 0, 4},
                                {2, 2, 0}, {2, 2, 1}, {2, 2, 2}, {1, 0, 1}};

void store(EnemyObject* e, const Word& w) { store(e, w.state, w.sub, w.param); }

// Indexed by the think mode: em0a_init sets 0 for the waiting start and 1 otherwise.
const KindStep kThink[4] = {em0a_think_wait, em0a_think, em0a_think, em0a_think};
// By form: the first form's sub-mode 0, then the second form's 0 and 1.
const KindStep kThinkSub[3] = {em0a_think_first, em0a_think_hunt, em0a_think_roused};

int32_t counters(EnemyObject* e) {
  work_from(e);
  Em0aWork& w = work();
  // The beat comes from the global frame count, not from the last hit, so a count can lose one
  // soon after it was raised. It stops at zero.
  if (g_System.frame_count % 120 == 0 && w.hit_count != 0) --w.hit_count;
  return 0;
}

int32_t hit_handler(EnemyObject* e) {
  g_hit_result = em0a_hit(e);
  return g_hit_result;
}

// busy 2 ends near the target, only in a frame without a hit.
int32_t release(EnemyObject* e) {
  return g_hit_result == 0 && e->target_distance < kReleaseDistance ? 1 : 0;
}

void post(EnemyObject* e) {
  if (e->routine == kRoutineMain && (e->state == 0 || e->state == 1))
    enemy_look_at_player(e, 12, 10);
}

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = 0x0a;
  p.think = KindTable(kThink);
  p.states[0] = em0a_state_idle;
  p.states[1] = em0a_state_move;
  p.states[2] = em0a_state_attack;
  p.sub_states[3] = KindTable(Em0aReactions);
  p.states[4] = em0a_state_drop;
  p.sub_states[5] = KindTable(Em0aChange);
  // The rest of the table falls back to idle, so a state number from 6 up still finds a routine.
  for (uint32_t s = 6; s < kKindStates; ++s) p.states[s] = em0a_state_idle;
  p.counters = counters;
  p.hit_handler = hit_handler;
  p.release = release;
  p.post = post;
  return p;
}();

int32_t grab_cb(GameObject* o) { return em0a_grab_allowed(o); }

}  // namespace

namespace {
// Bit 15 marks a single joint: joint(20, 0) is 0x148000.
constexpr uint32_t joint(uint32_t size, uint32_t j) { return size << 16 | 0x8000 | j; }
// Two joints share the low half, the first in bits 8-15, where it must stay below 0x80 to leave
// bit 15 clear: pair(14, 2, 1) is 0x0e0201.
constexpr uint32_t pair(uint32_t size, uint32_t a, uint32_t b) { return size << 16 | a << 8 | b; }
}  // namespace

// Entries 0 to 20 are joints 0 to 20 in order, and ten joint pairs follow. The body lists name
// points by position, so a new order changes what an index means.
const uint32_t Em0aPoints[kEm0aPoints] = {
    joint(20, 0),     joint(14, 1),     joint(14, 2),    joint(8, 3),      joint(8, 4),
    joint(14, 5),     joint(14, 6),     joint(8, 7),     joint(8, 8),      joint(20, 9),
    joint(24, 10),    joint(16, 11),    joint(16, 12),   joint(16, 13),    joint(12, 14),
    joint(10, 15),    joint(8, 16),     joint(16, 17),   joint(12, 18),    joint(10, 19),
    joint(8, 20),     pair(14, 2, 1),   pair(10, 3, 2),  pair(14, 6, 5),   pair(10, 7, 6),
    pair(18, 14, 10), pair(10, 15, 14), pair(8, 16, 15), pair(18, 18, 10), pair(10, 19, 18),
    pair(8, 20, 19),
};

Em0aWork* em0a_work() { return g_work; }

Em0aWork& em0a_kind_work() {
  // With no work set, callers share this blank. It is reset on each call, so whatever was written
  // to it is gone at the next.
  static Em0aWork none;
  if (g_work != nullptr) return *g_work;
  none = Em0aWork{};
  return none;
}
bool em0a_second_form(const GameObject* o) { return (o->number & kEm0aSecondForm) != 0; }
bool em0a_stance(const GameObject* o) { return (o->number & kEm0aStance) != 0; }
GameObject* em0a_weapon(GameObject* o) { return part_find(o, kEm0aWeapon, 0); }

void em0a_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0aLayout* l = layout_of(e);
  if (l == nullptr) return;
  // set_life at the end writes the break gauge into this block, so the clear has to come first.
  l->work = Em0aWork{};
  g_work = &l->work;
  e->kind_work = emu::to_addr(&l->work);

  // 1.
  e->flags |= kObjMarks;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em0a_body_step);
  e->grab_cb = enemy_grab_cb_register(grab_cb);

  // 2.
  Model* model = e->model.get();
  if (MotionController* c = act::controller(e)) {
    if (model != nullptr) motion_bind_model(c, model, 0xffe4f);
    // The kind test guards the cast: only a controller of kind 1 is treated as the layered type.
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer,
                           kNoLayer);
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 3);
    c->flags |= kCtrlFlag;
  }
  act::motion_start(e, 26, 0, 0, act::kModeRoot);

  // 3. The probe reaches from 170 above to 200 below; the wall body stands from 150 above to 50
  // below. The stunned placement of the sphere is its lying shape.
  CollisionBody* body = &l->body;
  collision_body_init(body, kWallRadius, 150.0f, -50.0f, &e->position);
  collision_probe_set_owner(body, emu::to_addr(o));
  body->top = 170.0f;
  body->bottom = -200.0f;
  collision_radius_change(body, 1, kWallRadius);
  collision_set_mask(body, 0x1f001100);
  e->body = body;
  Vec4 size{70.0f, 240.0f, 0.0f, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
  enemy_shapes_set(e->kind, 70.0f, 240.0f, 7.0f, 240.0f);

  // 4.
  for (uint32_t i = 0; i < kEm0aVolumes && i < e->hit_volume_count; ++i) {
    const VolumeRow& v = kVolumes[i];
    // A null model or a joint past its count gives a null frame instead of an index beyond the
    // matrices.
    const Mat4* frame = model != nullptr && v.joint < model->joint_count
                            ? model_world_matrix(model, v.joint)
                            : nullptr;
    hit_volume_setup(e, i, 1, 1, frame, kVolumeRadius, &v.at, kVolumeRadius, &v.at, 0, v.flags);
  }
  hit_volume_activate_all(e);

  // 5.
  body_description(e, l);
  e->busy = 0;
  enemy_think_set(e, 1);

  // 6.
  if (area_current_code() == kAreaC04) {
    // In this area the enemy starts high up and held: floor flag set, motion on hold, busy, and
    // think mode 0 in place of the 1 set above. em0a_think_wait ends the wait.
    e->coll_flags |= act::kCollNoFloor;
    e->position = {3418.0f, 3100.0f, 3982.0f, 1.0f};
    e->busy = 1;
    if (MotionController* c = act::controller(e)) c->flags |= kCtrlHold;
    enemy_think_set(e, 0);
  }

  // 7, 8.
  enemy_state_set(e, 0);
  set_life(e, l->work);
}

void em0a_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }

void em0a_body_step(GameObject* o) {
  work_from(o);
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    // The armour applies to the first form alone, during motion keys that carry its bit; otherwise
    // both flags are cleared.
    if (!em0a_second_form(e) && (act::motion_keys(e) & kKeyArmour)) {
      hit_volume_set_flags(e, kVolumeArmour);
      // A stun of 600 sets the first flag alone; 601 sets both.
      if (e->stun > kStunDeflect) hit_volume_set_flags(e, kVolumeNoStop);
    } else {
      hit_volume_clear_flags(e, kVolumeArmour | kVolumeNoStop);
    }
  }
  hit_volume_update(e);
  GameObject* weapon = em0a_weapon(e);
  if (weapon != nullptr && weapon->routine != kRoutineInit)
    if (SequencePlayer* s = weapon->sequence.get()) seq_apply(s);
}

int32_t em0a_grab_allowed(GameObject* o) {
  // Difficulty 0 allows the grab in both forms; on 1 to 3 the second form refuses it.
  if (difficulty() == 0) return 1;
  return em0a_second_form(o) ? 0 : 1;
}

void em0a_think_wait(EnemyObject* e) {
  GameObject* pl = obj_player();
  // The wait ends only above a height of 2100, so exactly 2100 still waits. State 4 then starts
  // the drop, and think mode 1 hands later decisions to em0a_think.
  if (pl == nullptr || pl->position.y <= kWaitHeight) return;
  store(e, 4, 0, 0);
  enemy_think_set(e, 1);
}

void em0a_think(EnemyObject* e) {
  // The survey goes first because the routines chosen below read its range band and situation.
  em0a_survey(e);
  // The first form uses entry 0. The second uses 1 for sub-mode 0 and 2 for any higher one, so a
  // sub-mode of 5 still stays in the table.
  const uint32_t i = em0a_second_form(e) ? 1u + std::min<uint32_t>(e->think_sub, 1) : 0u;
  kThinkSub[i](e);
}

void em0a_survey(EnemyObject* e) {
  Em0aWork& w = work();
  w.situation = 0;
  const float d = e->target_distance;
  // Both limits belong to the middle band: 300 and 500 give 1, 299 gives 0 and 501 gives 2.
  w.range_band = d < kNearBand ? 0 : (d > kFarBand ? 2 : 1);
  GameObject* t = e->target.get();
  // For a target other than the player neither bit is set, so it counts as neither ahead nor
  // behind.
  if (t == nullptr || t != obj_player()) return;
  switch (obj_point_quadrant(e, t->position.x, t->position.z)) {
    case 0:
      w.situation |= kSitAhead;
      break;
    case 1:
      w.situation |= kSitBehind;
      break;
    default:
      break;
  }
}

void em0a_think_first(EnemyObject* e) {
  // Strictly below half, in whole numbers: with a maximum of 6500 the change starts at 3249, not
  // at 3250. It comes before the range choices, so nothing else is picked.
  if (e->hp < e->hp_max / 2) {
    store(e, 5, 3, 0);
    return;
  }
  if (area_current_code() == kArea309)
    think_309(e);
  else
    em0a_think_normal(e);
}

void em0a_think_normal(EnemyObject* e) {
  switch (situation_class(e, false)) {
    case 1:
      store(e, kNearWords[rand_int32() & 7]);
      break;
    case 2:
      // Two steps give the weights: a draw of 9 reads choice 2, which is the word {2, 2, 3}.
      store(e, kMiddleWords[kMiddleChoice[rand_int32() & 31]]);
      break;
    case 3:
      if (rand_int32() & 3)
        store(e, 1, 0, 0);
      else
        far_walk_or_turn(e, rand_int32());
      break;
    default:
      behind_walk(e);
      break;
  }
}

void em0a_think_hunt(EnemyObject* e) {
  const Em0aWork& w = work();
  const bool ahead = (w.situation & kSitAhead) != 0;
  switch (situation_class(e, true)) {
    case 0:
      store(e, 2, 0, ahead ? 0 : 2);
      break;
    case 1:
      // Half the draws split evenly between the two words of this branch; the other half give
      // attack sub-state 0 with param 1.
      if (rand_int32() & 1) {
        if (fast() & kFastBit)
          store(e, 2, 3, 1);
        else
          store(e, 2, 0, 2);
      } else {
        store(e, 2, 0, 1);
      }
      break;
    case 2:
      // State and sub-state still hold the previous action here, so attack sub-state 4 is not
      // chosen twice running at this range.
      if (e->state == 2 && e->sub_state == 4) {
        if (rand_int32() & 3)
          store(e, 2, 1, 0);
        else
          store(e, 2, 0, 1);
      } else {
        store(e, 2, 4, 0);
      }
      break;
    case 3:
      if (ahead)
        store(e, 2, 0, 0);
      else
        store(e, 0, 1, 0);
      break;
    default:
      switch (rand_int32() & 3) {
        case 0:
          store(e, 0, 1, 0);
          break;
        case 1:
          store(e, 2, 0, 2);
          break;
        default:
          store(e, 2, 1, 0);
          break;
      }
      break;
  }
}

void em0a_think_roused(EnemyObject* e) {
  switch (situation_class(e, true)) {
    case 0:
      store(e, 2, 0, 4);
      break;
    case 1:
      // One draw in four moves. Of the rest, two more bits choose, so attack sub-state 2 gets 9 in
      // 16 and the last word 3 in 16.
      if ((rand_int32() & 3) == 0)
        store(e, 1, 0, 1);
      else if (fast() & 0xc000)
        store(e, 2, 2, 0);
      else
        store(e, 2, 0, 3);
      break;
    case 2:
      if (rand_int32() & 3)
        store(e, 2, 0, 3);
      else
        store(e, 1, 0, 2);
      break;
    case 3:
      if (rand_int32() & 3)
        store(e, 1, 0, 0);
      else
        turn_draw(e, 2, 3);
      break;
    default:
      // Same moves as behind_walk, except that the middle band draws between 2 and 3.
      switch (work().range_band) {
        case 0:
          store(e, 1, 0, 1);
          break;
        case 1:
          store(e, 1, 0, (rand_int32() & 1) ? 2 : 3);
          break;
        default:
          store(e, 1, 0, 0);
          break;
      }
      break;
  }
  // By now the state is the one just chosen. Any attack ends the stance and sets think mode 1,
  // while a move leaves both as they are.
  if (e->state == 2) {
    e->number &= uint8_t(~kEm0aStance);
    enemy_think_set(e, 1);
  }
}
