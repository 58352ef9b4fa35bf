// em1c's frame: its set-up, main, callbacks, hit handler and think.
#include "game/special/em1c.h"

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/part/wp8a_wp90.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/special/em1b_internal.h"
#include "game/special/em1c_internal.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"
#include "game/stageobj/object_services.h"
#include "sdk/vu0_math.h"

namespace em1c {

uint32_t rnd() { return rand_int32(); }
// The mask keeps the result in 0 to 3, so it can index the four-entry tables kHp and kCounterStun
// without a range check.
uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }

// The point is copied into a static so that the address handed to se_request stays valid after
// this call returns. Each call overwrites the same slot.
void sound_at(GameObject* owner, uint32_t id, const Vec4& at) {
  static Vec4 point;
  point = at;
  se_request(id, int32_t(emu::to_addr(owner)), &point, 0, 0, 0, 0);
}

PartObject* weapon(GameObject* e) { return part_find(e, kWeaponKind, 0); }

// Without a controller the result is 0xffffffff, so comparisons with a motion number such as
// kMotionDodge simply fail and callers need no null test.
uint32_t current_motion(GameObject* e) {
  const MotionController* c = act::controller(e);
  return c != nullptr ? motion_get_current_motion(c) : 0xffffffffu;
}

// Gives the target only if it is of class 0; a missing target or one of another class comes back
// as null.
GameObject* player_of(EnemyObject* e) {
  GameObject* t = e->target.get();
  return t != nullptr && t->class_id == 0 ? t : nullptr;
}

uint32_t target_hit_state(EnemyObject* e) { return em0405::target_hit_state(e->target.get()); }

}  // namespace em1c

namespace {

using namespace em1c;

constexpr uint16_t kObjFlags = 0x46;
constexpr uint16_t kArena = 0x102;
constexpr uint32_t kFlagFirst = 369, kFlagSecond = 370;
constexpr int32_t kHp[4] = {8000, 10000, 12800, 15000};
// Stun the enemy must exceed, by difficulty, before its guard also carries the counter mark. On
// difficulty 0 a stun of 350 is not enough and 351 is.
constexpr uint16_t kCounterStun[4] = {350, 280, 240, 240};
// Above this a push-only hit no longer leaves the motion running: em1c_hit_core clears the stun
// and goes on to the full reaction.
constexpr uint16_t kStunLimit = 800;

constexpr uint32_t kKeyGuard = 0x10000000, kKeyGrab = 0x400000, kKeyDodge = 0x800000;
constexpr uint32_t kKeyVoices = 0xf, kKeySurfaces = 0x300;
// kVolumeMarks is the guard and counter bits together (0x8 | 0x10), so one clear removes both
// before the volume callback decides them anew.
constexpr uint32_t kVolumeGuard = 0x8, kVolumeCounter = 0x10, kVolumeMarks = 0x18;
constexpr uint32_t kVolumeCatch = 0x200000;
constexpr uint32_t kSpecialMode = 0x80;
constexpr uint8_t kCharacterUngrabbable = 4;
constexpr uint32_t kFlagBreaksGuard = 0x400, kFlagChainHit = 0x2000;
constexpr uint32_t kHitLow = 0x1, kHitNoDodge = 0x2, kHitDodgeAnyway = 0x10000;
constexpr uint32_t kHitPushOnly = 0x8000;
constexpr uint32_t kTargetDown = 0x68;
constexpr uint32_t kPushSolo = 0x1;
constexpr uint8_t kStateRepel = 32, kStateGuard = 33;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kMotionDodge = 82, kMotionCounter = 100, kMotionFlinchStart = 24;
constexpr uint32_t kSoundGuard = 0x1c02, kSoundTaunt = 0x45001c02;
constexpr uint32_t kSoundsByKey[4] = {0x1b001c02, 0x1c001c02, 0x1d001c02, 0x1e001c02};
constexpr float kCounterReach = 350.0f, kDodgeNear = 250.0f, kWallProbe = 200.0f;
// Headings of the two side steps relative to the facing, at 4096 units to a turn. 0x471 is 1137
// and 0xb8f is 2959; they add up to 4096, so they mirror each other at about 100 degrees to either
// side.
constexpr int16_t kSideA = 0x471, kSideB = 0xb8f;

constexpr KindBody kBody{0, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100, 50.0f, 180.0f};

// The joint points: joints 0-20 alone, then ten limb pairs.
constexpr KindFxPoint A(uint8_t j, uint16_t size) { return {j, kFxAlone, size}; }
// The order matters, because the lists below name points by index: 0 to 20 are the single joints
// and 21 to 30 the pairs, so 21 is the pair of joints 1 and 2 and 30 that of 19 and 20. A point
// inserted in the middle would shift the later indexes.
constexpr KindFxPoint kPoints[31] = {
    A(0, 16),     A(1, 12),     A(2, 12),     A(3, 10),   A(4, 10),     A(5, 12),     A(6, 12),
    A(7, 10),     A(8, 10),     A(9, 16),     A(10, 16),  A(11, 10),    A(12, 10),    A(13, 10),
    A(14, 10),    A(15, 10),    A(16, 10),    A(17, 10),  A(18, 10),    A(19, 10),    A(20, 10),
    {1, 2, 12},   {2, 3, 10},   {5, 6, 12},   {6, 7, 10}, {10, 14, 10}, {14, 15, 10}, {15, 16, 10},
    {10, 18, 10}, {18, 19, 10}, {19, 20, 10},
};
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0,  1,  21, 2,  22, 3,  4,  5,  23, 6,  24, 7,  8,  10, 25, 28,
                            11, 12, 13, 14, 26, 15, 27, 16, 17, 18, 29, 19, 30, 20, E};
constexpr uint8_t kOutward[] = {0,  G,  1, 5,  10, 25, 28, G,  21, 23, 11, 13, 14,
                                17, 18, G, 2,  6,  12, 26, 29, G,  22, 24, 15, 19,
                                G,  3,  7, 27, 30, G,  4,  8,  16, 20, E};
constexpr uint8_t kInward[] = {4,  8, 16, 20, G,  3,  7,  27, 30, G,  24, 26, 15,
                               19, G, 2,  6,  26, 29, 12, G,  23, 25, 14, 18, 11,
                               G,  1, 5,  13, 25, 17, 28, 10, G,  0,  E};
// A limb's joints with the pairs between them: 26 is the pair 14-15 and 27 the pair 15-16.
constexpr uint8_t kLimb4[] = {13, 14, 26, 15, 27, 16, E};
constexpr uint8_t kLimb5[] = {17, 18, 29, 19, 30, 20, E};
constexpr uint8_t kLimb6[] = {1, 23, 2, 24, 3, 4, E};
constexpr uint8_t kLimb7[] = {5, 25, 6, 26, 7, 8, E};
constexpr KindFxSource kHitFx{
    {30, 12, 12, 10},
    kPoints,
    31,
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {},
    {0, 0, 0, 0},
};
KindFxCache g_fx;

// Weapon hits on the player knock orbs out of it: rows of eight count bytes (high nibble orbs of
// type 0x80, low nibble type 0), a column drawn per hit.
struct OrbEntry {
  // code is compared with the hit code, row picks a line of kOrbRows, and size goes to fx06_spawn
  // unchanged.
  uint16_t code, row, size;
};
// The 0xffff row ends the search and can't match, since the code looked up is only eight bits
// wide. A code without a row, such as 4, gives no orbs.
constexpr OrbEntry kOrbs[] = {{0, 0, 180},  {1, 1, 180},  {2, 2, 240},  {3, 4, 300},   {5, 1, 180},
                              {6, 4, 300},  {7, 3, 300},  {8, 3, 300},  {9, 4, 540},   {10, 2, 180},
                              {11, 3, 180}, {12, 4, 300}, {19, 5, 720}, {0xffff, 0, 0}};
// Repeated entries in a row set the odds: row 1 gives one orb in two columns of eight, row 3 in
// six of eight, and row 5 gives two each time. Code 19 therefore yields two type 0 orbs of size
// 720.
constexpr uint8_t kOrbRows[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1},
    {1, 0, 1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2},
};

void state(EnemyObject* e, uint8_t s, uint8_t sub, uint8_t param) {
  enemy_state_set(e, s, sub, param);
}

// Falls back to the attacker's position when the struck volume is no longer there.
Vec4 struck_point(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr ? v->world_start : e->last_hit.attacker_position;
}
// A vanished volume counts as having no flags, so the counter is ruled out and only a reaction of
// 9 can still lead to the guard.
uint32_t struck_flags(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr ? v->flags : 0;
}

uint32_t keys(EnemyObject* e) { return act::motion_keys(e); }

// Two rules hang on this: em1c's blade is repelled by such a player even without a guard, and em1c
// raises no guard marks against them. A null player is not special.
bool special_player(const GameObject* p) {
  if (p == nullptr) return false;
  const CharacterBlock* b = pl_block_of(const_cast<GameObject*>(p));
  return p->kind == kCharacterUngrabbable || (b != nullptr && (b->player_flags & kSpecialMode));
}

void orbs_from(GameObject* player, uint8_t code) {
  for (const OrbEntry* o = kOrbs; o->code != 0xffff; ++o) {
    if (o->code != code) continue;
    // One draw decides both counts, since the two nibbles come from the same byte.
    const uint8_t n = kOrbRows[o->row][rnd() & 7];
    Vec4 at = player->position;
    // Row 3 of the root matrix is its translation, so the orbs start where the model stands; the
    // object's position serves when there is no model.
    if (const Model* m = player->model.get()) at = m->root.row[3];
    for (uint32_t i = 0; i < uint32_t(n >> 4); ++i) fx06_spawn(at, 0x80, o->size);
    for (uint32_t i = 0; i < uint32_t(n & 15); ++i) fx06_spawn(at, 0, o->size);
    return;
  }
}

// Step 1 of the core: what the weapon's hit on the player does. 0 goes on with the received hit.
int32_t weapon_strike(EnemyObject* e) {
  PartObject* w = weapon(e);
  if (w == nullptr || w->hits_dealt == 0) return 0;
  GameObject* struck = w->struck.get();
  if (struck == nullptr || struck->class_id != 0) return 0;
  const uint32_t f = w->attack.attack_flags, v = w->struck_volume_flags;
  // The blade is repelled by a special player whatever the flags, and by a guarding volume when
  // the attack has neither the guard-breaking nor the chain flag. The -1 ends em1c_hit_core, so a
  // hit received in the same frame is not handled there.
  if (special_player(struck) || (!(f & (kFlagBreaksGuard | kFlagChainHit)) && (v & kVolumeGuard))) {
    collision_sphere_set(e, 0, kShapeA, kShapeFrames);
    e->hit_state = 0;
    e->last_hit.attacker_position = w->contact_point;
    state(e, 3, kStateRepel, 0);
    sound_at(w, kSoundGuard, w->contact_point);
    return -1;
  }
  // A chain hit that meets a guard leads into act_grab_b (state 2, sub-state 6), but only out of
  // motion 82. In other motions it has no effect on em1c and draws no orbs.
  if ((f & kFlagChainHit) && !(f & kFlagBreaksGuard) && (v & kVolumeGuard)) {
    if (current_motion(e) != kMotionDodge) return 0;
    state(e, 2, 6, 0);
    return 1;
  }
  // Reached only by hits that found no guard or that break it, so a blocked blow never costs the
  // player orbs.
  orbs_from(struck, e->hit_param);
  return 0;
}

void guard_fx(EnemyObject* e) {
  const Vec4 at = struck_point(e);
  fx00_spawn_sparks(at);
  sound_at(e, kSoundGuard, at);
}

// The reaction number of the hit record becomes the sub-state of state 3, so whatever
// em1c_hit_core writes there beforehand decides which reaction plays.
void react(EnemyObject* e) {
  enemy_se_voice(e, 12);
  obj_yaw_from_model(e);
  act::motion_start(e, kMotionFlinchStart, 4, 0, act::kModeRoot);
  state(e, 3, hit_reaction(e), 0);
}

// One flag for all em1c enemies: release_step reads what hit_step wrote last, so for each enemy
// the hit step must run before the release step, with no other enemy's in between.
bool reacted_this_frame = false;

int32_t hit_step(EnemyObject* e) {
  const int32_t r = em1c_hit_handler(e);
  // Both 1 and -1 count as a reaction. A push-only hit returns 0 and leaves the release step free
  // to answer.
  reacted_this_frame = r != 0;
  return r;
}

// Only in a frame no hit took over.
int32_t release_step(EnemyObject* e) {
  if (reacted_this_frame) return 0;
  return e->target.get() != nullptr && (target_hit_state(e) & kTargetDown) == 0;
}

void post_steps(EnemyObject* e) {
  // The grab window lasts no longer than this step; em1c_grab_window has to open it again for
  // em1c_hit_core to accept reactions 6 and 7.
  if (Em1cWork* w = em1c_work(e)) w->grab_open = 0;
  if (e->routine == 1 && (e->state == 0 || e->state == 1)) enemy_look_at_player(e, 12, 11);
  const uint32_t k = keys(e);
  if (k & kKeyVoices) {
    // The highest key bit wins, so there is at most one voice a frame: 0x6 gives index 1, the
    // sound 0x1c001c02.
    const uint32_t i = (k & 0x8) ? 0 : (k & 0x4) ? 1 : (k & 0x2) ? 2 : 3;
    sound_at(e, kSoundsByKey[i], joint_world_point(e, 0));
  }
  if (k & kKeySurfaces) {
    const GameObject* p = obj_player();
    // The surface request packs the key bits and the player's kind into one word: key 0x200 with a
    // player of kind 1 gives 0x201. Without a player the kind counts as 0.
    const uint32_t v = (k & kKeySurfaces) | (p != nullptr ? p->kind : 0u);
    static Vec4 at;
    if (k & 0x200) {
      at = joint_world_point(e, 8);
      se_request_surface(v, &at, int32_t(emu::to_addr(e)));
    }
    if (k & 0x100) {
      at = joint_world_point(e, 4);
      se_request_surface(v, &at, int32_t(emu::to_addr(e)));
    }
  }
}

void think_step(EnemyObject* e) { em1c_think(e); }
void think_hidden_step(EnemyObject* e) { em1c_think_hidden(e); }

void act_move0(EnemyObject* e) { em1c_act_move0(e); }
void act_calm(EnemyObject* e) { em1c_act_calm_down(e); }
void act_move1(EnemyObject* e) { em1c_act_move1(e); }
void act_dodge(EnemyObject* e) { em1c_act_dodge(e); }
void act_weapon(EnemyObject* e) { em1c_act_weapon(e); }
void act_dodge_chain(EnemyObject* e) { em1c_act_dodge_chain(e); }
void act_throw(EnemyObject* e) { em1c_act_throw(e); }
void act_grab_a(EnemyObject* e) { em1c_act_grab_a(e); }
void act_grab_chain(EnemyObject* e) { em1c_act_grab_chain(e); }
void act_chain(EnemyObject* e) { em1c_act_chain(e); }
void act_grab_b(EnemyObject* e) { em1c_act_grab_b(e); }
void act_counter(EnemyObject* e) { em1c_act_counter(e); }

// The hidden think in slot 3 runs once, since em1c_think_hidden sends the enemy back to slot 1.
constexpr KindStep kThinks[4] = {think_step, think_step, think_step, think_hidden_step};
constexpr KindStep kTable0[] = {act_move0, act_calm};
constexpr KindStep kTable1[] = {act_move1, act_dodge};
// The position is the sub-state number passed to state(): state(e, 2, 5, x) means act_chain and
// state(e, 2, 7, 0) act_counter. Reordering this table would redirect the calls in the hit core
// and both thinks.
constexpr KindStep kTable2[] = {act_weapon,     act_dodge_chain, act_throw,  act_grab_a,
                                act_grab_chain, act_chain,       act_grab_b, act_counter};

// Declared ahead because kProgram holds a pointer to state_attack while state_attack itself passes
// kProgram on.
void state_attack(EnemyObject* e);
void state_react(EnemyObject* e) {
  e->busy = 1;
  // The reaction stands still during hit-stop, while busy is still set in each of those frames.
  if (e->hit_stop == 0) em1c_react(e);
}

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kEm1cKind;
  p.think = kThinks;
  p.sub_states[0] = kTable0;
  // States 1 and 4 to 8 share one table, so sub-state 1 is the dodge in each of them.
  p.sub_states[1] = p.sub_states[4] = p.sub_states[5] = kTable1;
  p.sub_states[6] = p.sub_states[7] = p.sub_states[8] = kTable1;
  p.sub_states[2] = kTable2;
  p.states[2] = state_attack;
  p.states[3] = state_react;
  p.hit_handler = hit_step;
  p.release = release_step;
  p.post = post_steps;
  return p;
}();

void state_attack(EnemyObject* e) {
  // The preset runs before the sub-state's own first step, and only while step is 0.
  if (e->step == 0) em1c_chain_preset(e);
  kind_sub_state_run(e, kProgram);
}

// The band of the target's distance, or 0 while the target is off the facing.
void think_start(EnemyObject* e, const float (&bands)[3]) {
  e->target_level = kLockStanding;
  if (obj_turn_step(e, e->target_angle, 796) != 0) {
    e->think_param = 0;
    return;
  }
  const float d = e->target_distance;
  // Band 1 is the farthest and 4 the nearest. With bounds of 650, 400 and 280, a distance of 700
  // gives 1, 500 gives 2, 300 gives 3 and 200 gives 4. The bounds must fall from first to last or
  // a band can't be reached.
  e->think_param = d >= bands[0] ? 1 : d >= bands[1] ? 2 : d >= bands[2] ? 3 : 4;
}

bool drawing_in() {
  const CharacterBlock* b = pl_block_of(obj_player());
  return b != nullptr && (b->sound_flags & em1b::kPlayerDrawing) != 0;
}

bool line_blocked(EnemyObject* e) {
  const GameObject* t = e->target.get();
  if (t == nullptr) return false;
  // The test runs from joint 0 of the enemy to joint 0 of the target, not between their object
  // positions.
  return enemy_segment_blocked(joint_world_point(e, 0), joint_world_point(t, 0), 0) != 0;
}

}  // namespace

// Returns null for another class or kind or for an object without extra memory, so callers check
// it. The class and kind tests must come before the cast, which reads the extra memory as an
// Em1cLayout.
Em1cWork* em1c_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != kEm1cKind) return nullptr;
  uint8_t* extra = o->extra_work.get();
  return extra != nullptr ? &reinterpret_cast<Em1cLayout*>(extra)->work : nullptr;
}

void em1c_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Model* model = e->model.get();
  // 1.
  e->flags |= kObjFlags;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em1c_volume_callback);
  e->grab_cb = enemy_grab_cb_register(em1c_grab_window);
  e->strike_window_cb =
      enemy_window_cb_register([](GameObject* g) { return uint8_t(em1c_strike_window(g)); });
  // 2.
  if (area_current_code() == kArena) {
    // These two helpers exist only in the arena. Each takes the enemy as its owner, and the second
    // one's point chain also gets the enemy's address as its user.
    if (GameObject* a = obj_create_by_class(6, 0x2e, 0)) a->owner = e;
    if (GameObject* b = obj_create_by_class(6, 0x3f, 0)) {
      b->owner = e;
      if (PointChain* c = b->point_chains.get()) pchain_set_user(c, emu::to_addr(e));
    }
  }
  // 3.
  if (MotionController* c = act::controller(e)) {
    if (model != nullptr) motion_bind_model(c, model, 0xffe0f);
    // The cast to the layered controller holds only for kind 1, hence the test.
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 0x80, 0x80, 0x80);
    // Mask 0x1ff covers bits 0 to 8 and 0xfffffe01 covers 9 to 31, with bit 0 in both.
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 3);
    c->flags |= 0x20;
  }
  // 4.
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, kShapeA.x, kShapeA.y, kShapeB.x, kShapeB.y);
  if (e->hit_volume_count >= kEm1cVolumes && model != nullptr) {
    const Mat4* j10 = model_world_matrix(model, 10);
    const Mat4* j0 = model_world_matrix(model, 0);
    constexpr Vec4 kHead{0, 10, 0, 1}, kLow{0, -25, 0, 1}, kOrigin{0, 0, 0, 1};
    hit_volume_setup(e, 0, 1, 1, j10, 25.0f, &kHead, 25.0f, &kHead, 0, 0);
    hit_volume_setup(e, 1, 1, 1, j0, 25.0f, &kLow, 25.0f, &kLow, 0, 0x80000000u);
    // Volume 2, the wide one of radius 80, is the one em1c_dodge_test watches for contacts; its
    // index must stay in step with that test.
    hit_volume_setup(e, 2, 1, 1, j0, 80.0f, &kOrigin, 80.0f, &kOrigin, 0, 0);
    hit_volume_activate_all(e);
  }
  kind_hit_fx_set(e, kHitFx, g_fx);
  e->hit_effect = {};
  e->hp = e->hp_max = kHp[difficulty()];
  // 5.
  e->busy = 0;
  // Clears defeat_told along with the rest, so a newly set-up enemy can report its own defeat.
  if (Em1cWork* w = em1c_work(e)) *w = Em1cWork{};
  enemy_state_word_set(e, 0);
  e->number = 0;
  enemy_think_set(e, 1);
}

void em1c_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }

void em1c_volume_callback(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Chain control runs first, and even in frames in which the enemy can't be hit.
  em1c_chain_control(e);
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
    hit_volume_update(e);
    return;
  }
  hit_volume_enable_all(e);
  // Guard marks are worked out afresh each frame, so a guard ends as soon as the motion's guard
  // key is gone. They are set before hit_volume_update runs.
  hit_volume_clear_flags(e, kVolumeMarks);
  const GameObject* p = obj_player();
  if (p != nullptr && !special_player(p) && !(e->hit_state & act::kHsHeld) &&
      (keys(e) & kKeyGuard)) {
    hit_volume_set_flags(e, kVolumeGuard);
    // The counter mark is only added on top of the guard mark. A hit that misses the counter in
    // em1c_hit_core can therefore still be guarded.
    if (e->stun > kCounterStun[difficulty()]) hit_volume_set_flags(e, kVolumeCounter);
  }
  hit_volume_update(e);
}

int32_t em1c_grab_window(GameObject* o) {
  Em1cWork* w = em1c_work(o);
  const bool open = (keys(enemy_of(o)) & kKeyGrab) != 0;
  // The answer is also stored, because em1c_hit_core needs it to decide whether a grab reaction
  // may stand.
  if (w != nullptr) w->grab_open = open ? 1 : 0;
  return open ? 1 : 0;
}

int32_t em1c_strike_window(GameObject* o) {
  const uint8_t r = enemy_strike_window_test(o);
  const GameObject* p = obj_player();
  // Only a result of 255 is replaced, and only during motion 100 against a player of kind 1; other
  // results pass through.
  if (r == 255 && current_motion(o) == kMotionCounter && p != nullptr && p->kind == 1) return 2;
  return r;
}

int32_t em1c_hit_handler(EnemyObject* e) {
  const int32_t r = em1c_hit_core(e);
  if (r == 0) return 0;
  if (PartObject* w = weapon(e)) wp90_trail_set(w, 1);
  // One defeat tells the story once: later hits on the body (in the dead flinch's hit-stop)
  // would otherwise set the second flag as well.
  Em1cWork* work = em1c_work(e);
  // Defeat means hp below 0; exactly 0 still counts as alive, as in em1c_hit_core. The first
  // defeat sets flag 369, and one that finds 369 already set sets 370.
  if (e->hp < 0 && work != nullptr && work->defeat_told == 0) {
    work->defeat_told = 1;
    game_flag_set(game_flag_test(kFlagFirst) ? kFlagSecond : kFlagFirst);
  }
  return r;
}

// The steps run in order of precedence and the first that applies ends the call. -1 means the blow
// was repelled, countered or guarded, 1 that another state took over, and 0 that the current
// motion goes on.
int32_t em1c_hit_core(EnemyObject* e) {
  // 1.
  if (const int32_t r = weapon_strike(e); r != 0) return r;
  // 2.
  if (e->hits_taken == 0) return 0;
  e->sphere_flags &= ~kPushSolo;
  collision_sphere_set(e, 0, kShapeA, kShapeFrames);
  const uint32_t vflags = struck_flags(e);
  // 3. The counter.
  if ((vflags & kVolumeCounter) && e->target_hdist < kCounterReach) {
    // The stun is spent even if the coin toss below fails. The hit then falls through to the
    // guard, and the next volume callback no longer sets the counter mark.
    e->stun = 0;
    // Difficulties 2 and 3 always counter; below that it is one chance in two.
    if (difficulty() >= 2 || (rnd() & 1) == 0) {
      state(e, 2, 7, 0);
      em1c_counter_fx(e);
      guard_fx(e);
      return -1;
    }
  }
  // 4. The guard.
  if (((vflags & kVolumeGuard) && !(hit_flags(e) & kFlagBreaksGuard)) || hit_reaction(e) == 9) {
    e->hit_state = 0;
    e->hit_stop = 0;
    const bool guarding = e->state == 3 && e->sub_state == kStateGuard;
    // Successive guards cycle through three variants: from parameter 2 the next is (2 + 1) % 3 =
    // 0. The first guard takes its variant from the swing of the hit.
    const uint8_t p = guarding ? uint8_t((e->parameter + 1) % 3) : uint8_t(hit_swing(e) % 3);
    state(e, 3, kStateGuard, p);
    guard_fx(e);
    return -1;
  }
  // 5. The side step.
  if (em1c_dodge_test(e)) {
    e->hit_state = 0;
    e->hit_stop = 0;
    const Vec4 at = joint_world_point(e, 0);
    const bool free_a =
        enemy_probe_wall(at, int16_t((e->angles.y + kSideA) & 0xfff), kWallProbe) == 0;
    const bool free_b =
        enemy_probe_wall(at, int16_t((e->angles.y + kSideB) & 0xfff), kWallProbe) == 0;
    // Picks the state, not the direction: state 2 makes sub-state 1 act_dodge_chain, state 1 makes
    // it act_dodge.
    const uint8_t s = (e->number == 0 && e->target_hdist < kDodgeNear) ? 2 : 1;
    // Side B needs both a free path and a hit from side 2; otherwise side A is tried. If A is
    // walled off too, the hit goes on to the damage step.
    if (free_b && hit_side(e) == 2) {
      state(e, s, 1, 1);
      return 1;
    }
    if (free_a) {
      state(e, s, 1, 0);
      return 1;
    }
  }
  // 6. The damage.
  if (const int32_t id = int32_t(e->last_hit.param20); id != -1)
    sound_at(e, uint32_t(id), struck_point(e));
  enemy_se_hit(e);
  const Em1cWork* w = em1c_work(e);
  // Reactions 6 and 7 stand only while the grab window is open. Otherwise the reaction becomes 0,
  // and react() then enters sub-state 0.
  if ((w == nullptr || w->grab_open == 0) && (hit_reaction(e) == 6 || hit_reaction(e) == 7)) {
    hit_volume_clear_flags(e, kVolumeCatch);
    hit_reaction(e) = 0;
  }
  if (enemy_take_hit(e, 1) != 0) {
    obj_push_start(e, 6.0f, 3, 0);
    return 1;
  }
  if (e->hp >= 0) {
    if (e->stun > kStunLimit) {
      e->stun = 0;
    } else if (hit_flags(e) & kHitPushOnly) {
      // Push-only hits move and briefly stop the enemy but keep its state. Returning 0 also keeps
      // em1c_hit_handler from touching the weapon trail.
      obj_push_start(e, 6.0f, 3, 0);
      e->hit_stop = hit_stun(e);
      return 0;
    }
  } else {
    e->target_level = 0;
  }
  react(e);
  return 1;
}

bool em1c_dodge_test(EnemyObject* e) {
  if (e->hp < 0 || e->hit_volume_count < kEm1cVolumes) return false;
  const HitVolume* v2 = e->hit_volumes[2].get();
  const uint32_t f = hit_flags(e);
  // Flag 0x2 rules out the dodge before 0x10000 is looked at, so a hit with both can't be dodged.
  if (v2 == nullptr || v2->record_count == 0 || (e->hit_state & act::kHsHeld) || (f & kHitNoDodge))
    return false;
  // A low hit is dodged only if 0x10000 is set as well: 0x1 alone fails here, 0x10001 goes on to
  // the key test.
  if ((f & kHitLow) && !(f & kHitDodgeAnyway)) return false;
  return (keys(e) & kKeyDodge) != 0;
}

void em1c_counter_fx(EnemyObject* e) {
  Mat4 turn;
  calc_rot_matrix_y(turn, e->target_angle);
  Vec4 at;
  // With w at 0 the offset is turned purely as a direction: 120 up and 70 out towards the target's
  // angle. The position is added afterwards and w set to 1 to make it a point.
  Vu0ApplyMatrix(at, turn, Vec4{0, 120, 70, 0});
  at = Vec4{e->position.x + at.x, e->position.y + at.y, e->position.z + at.z, 1};
  fx05_spawn_on_object_three(e, at);
}

void em1c_think(EnemyObject* e) {
  // The target is set before either think runs, since both start from the target's angle and
  // distance.
  target_set(e, obj_player());
  if (e->think_sub == 0)
    em1c_think_calm(e);
  else
    em1c_think_roused(e);
}

void em1c_think_hidden(EnemyObject* e) {
  state(e, 0, 0, 2);
  enemy_think_set(e, 1);
}

void em1c_think_calm(EnemyObject* e) {
  think_start(e, {650.0f, 400.0f, 280.0f});
  const uint32_t down = target_hit_state(e) & kTargetDown;
  // The checks are ranked: an orb draw-in comes first, then a downed target, then a blocked line,
  // and only then the distance bands. With the target in front, a draw-in is answered by act_throw
  // three times in four.
  if (e->think_param != 0 && drawing_in() && (rnd() & 3) != 0) return state(e, 2, 2, 0);
  if (down != 0 && e->think_param != 0) {
    state(e, 0, 0, 0);
    if ((down & act::kHsDown) && (rnd() & 1)) sound_at(e, kSoundTaunt, e->position);
    return;
  }
  // The roll comes first, so the line test is made only in three thinks of four. The dodge gets
  // parameter 2 or 3 at even odds.
  if ((rnd() & 3) != 0 && line_blocked(e)) return state(e, 1, 1, uint8_t(2 + (rnd() & 1)));
  switch (e->think_param) {
    case 0:
      // The sign of a one-unit turn tells which way the target lies and so which of the two
      // turning variants to use.
      return state(e, 1, 0, obj_turn_step(e, e->target_angle, 1) >= 0 ? 2 : 3);
    case 1:
      return (rnd() & 3) != 0 ? state(e, 2, 3, 0) : state(e, 1, 0, 0);
    case 2:
      switch (rnd() & 3) {
        case 0:
          return state(e, 2, 2, 0);
        case 1:
          return state(e, 2, 5, 2);
        default:
          return state(e, 2, 3, 0);
      }
    case 3:
      return (rnd() & 1) ? state(e, 2, 3, 0) : state(e, 2, 5, 1);
    default: {
      const uint32_t r = rnd() & 3;
      // At close range the roll doubles as the parameter: 0 to 2 choose one of three act_weapon
      // variants, 3 goes to act_chain instead.
      return r == 3 ? state(e, 2, 5, 0) : state(e, 2, 0, uint8_t(r));
    }
  }
}

void em1c_think_roused(EnemyObject* e) {
  think_start(e, {600.0f, 400.0f, 280.0f});
  const uint32_t down = target_hit_state(e) & kTargetDown;
  if (e->think_param != 0 && drawing_in() && (rnd() & 3) != 0) return state(e, 2, 5, 0);
  // Here a downed target calms the enemy only half the time; em1c_think_calm holds back each time.
  if (down != 0 && e->think_param != 0 && (rnd() & 1)) return state(e, 0, 1, 0);
  if ((rnd() & 3) != 0 && line_blocked(e)) return state(e, 1, 1, uint8_t(2 + (rnd() & 1)));
  switch (e->think_param) {
    case 0:
      return state(e, 1, 0, obj_turn_step(e, e->target_angle, 1) >= 0 ? 6 : 7);
    case 1:
      // At the farthest band it closes in fifteen times in sixteen, and otherwise goes to
      // act_calm.
      return (rnd() & 15) != 0 ? state(e, 1, 0, 4) : state(e, 0, 1, 0);
    case 2:
      return (rnd() & 1) ? state(e, 2, 4, 0) : state(e, 2, 5, 0);
    case 3:
      return (rnd() & 3) != 0 ? state(e, 2, 5, 0) : state(e, 2, 4, 0);
    default:
      switch (rnd() & 3) {
        case 0:
          return state(e, 2, 4, 0);
        case 1:
          return state(e, 2, 5, 0);
        default:
          return state(e, 2, 0, 3);
      }
  }
}
