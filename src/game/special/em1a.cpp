// em1a's frame: its data, init and main, the double, the senses, the hit handling of its three
// forms and its think.
#include "game/special/em1a.h"

#include <cstring>
#include <initializer_list>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wpe4_grab_shots.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/special/em1a_internal.h"
#include "game/special/em1a_moves.h"
#include "game/special/joint_block.h"
#include "game/special/kind_program.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_services.h"

namespace {

constexpr uint8_t kKind = 0x1a;
constexpr uint16_t kObjInit = 0x46, kObjShown = 0x42, kObjDrawn = 0x02;
constexpr uint32_t kModelFlag20 = 0x20;
// Indexed by difficulty(), which masks the recorded value to 0-3. Death is tested as hp < 0 in
// this code, so an enemy at exactly 0 is still alive.
constexpr int32_t kHp[4] = {3000, 3500, 4200, 5000};
constexpr int32_t kDoubleHp[4] = {300, 350, 420, 500};
constexpr uint16_t kEvasionStun[4] = {300, 200, 160, 100};
constexpr uint16_t kBigStun = 400;
constexpr uint16_t kDoubleLife = 600, kDoubleCooldown = 720;
// A double starts fading at 128 and loses 16 per counters() call: it is blended at 128, 112 and so
// on down to 32 over seven calls, and the eighth finds 16 and frees it.
constexpr uint16_t kFadeStart = 128, kFadeStep = 16;
constexpr uint8_t kLockStanding = 3, kLockDouble = 4;
constexpr uint32_t kPartShown = 6, kPartSwapped = 4;
constexpr uint8_t kShotKind = 0xe5, kTailKind = 0xe4;

// Joint-point words 0-35 select one joint; 36-53 a pair, first joint in the low byte.
constexpr uint8_t kSingleSizes[36] = {12, 8,  6,  4, 8, 6, 4, 12, 12, 6, 8, 8, 6, 6,  4, 8, 6,  6,
                                      4,  12, 10, 8, 6, 6, 6, 10, 8,  6, 6, 6, 8, 12, 8, 8, 12, 8};
// Each row holds the first joint, the second joint and the size; joint_block() packs them into
// words 36-53.
constexpr uint8_t kPairs[18][3] = {
    {1, 2, 7},   {2, 3, 5},   {4, 5, 7},    {5, 6, 5},    {8, 11, 10},  {12, 13, 6},
    {13, 14, 5}, {8, 15, 10}, {16, 17, 6},  {17, 18, 5},  {20, 21, 9},  {21, 22, 7},
    {25, 26, 9}, {26, 27, 7}, {30, 31, 10}, {31, 32, 10}, {33, 34, 10}, {34, 35, 10}};
// List entries are joint-point numbers 0-53, so these two marker values cannot be mistaken for
// one.
constexpr uint8_t G = 0x40, L = 0x80;
constexpr uint8_t kList0[] = {0,  1,  36, 2,  37, 3,  4,  38, 5,  39, 6,  8,  9,  10, 40, 43,
                              12, 41, 13, 42, 14, 16, 44, 17, 45, 18, 20, 46, 21, 47, 22, 25,
                              48, 26, 49, 27, 30, 50, 31, 51, 32, 33, 52, 34, 53, 35, L};
constexpr uint8_t kList2[] = {0,  1,  4, 8,  G,  36, 38, 9,  40, 43, G,  2,  5,  10, 12, 16, 20, 25,
                              30, 33, G, 37, 39, 41, 44, 46, 48, 50, 52, G,  3,  6,  13, 17, 21, 26,
                              31, 34, G, 42, 45, 47, 49, 51, 53, G,  14, 18, 22, 27, 32, 35, L};
constexpr uint8_t kList3[] = {14, 18, 22, 27, 32, 35, G,  42, 45, 47, 49, 51, 53, G, 3, 6, 13, 17,
                              21, 26, 31, 34, G,  37, 39, 41, 44, 46, 48, 50, 52, G, 2, 5, 10, 12,
                              16, 20, 25, 30, 33, G,  36, 38, 9,  40, 43, G,  0,  1, 4, 8, L};
constexpr uint8_t kList4[] = {12, 41, 13, 42, 14, L};
constexpr uint8_t kList5[] = {16, 44, 17, 45, 18, L};
constexpr uint8_t kList6[] = {1, 36, 2, 37, 3, L};
constexpr uint8_t kList7[] = {4, 38, 5, 39, 6, L};
static_assert(sizeof kList0 + sizeof kList2 + sizeof kList3 + sizeof kList4 + sizeof kList5 +
                  sizeof kList6 + sizeof kList7 <=
              kEm1aListBytes);

// The order matters: volume 0 is the one body_struck() compares against and em1a_volume_callback()
// switches off.
constexpr KindVolume kVolumes[kEm1aVolumes] = {
    {42, {0, 0, 0, 1}, 80.0f, 0},
    {0, {0, -10, 0, 1}, 12.0f, 0},
    {0, {0, 16, 0, 1}, 10.0f, 0x80000000},
};

uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }

void joint_block(GameObject* o, Em1aLayout* l) {
  // Size goes in the bits from 16 up, with 0x8000 marking a single joint. Word 0 is 12 << 16 |
  // 0x8000 | 0 = 0xc8000; the first pair below gives 7 << 16 | 2 << 8 | 1 = 0x70201.
  for (uint32_t n = 0; n < 36; ++n)
    l->joint_points[n] = uint32_t(kSingleSizes[n]) << 16 | 0x8000 | n;
  for (uint32_t n = 0; n < 18; ++n)
    l->joint_points[36 + n] =
        uint32_t(kPairs[n][2]) << 16 | uint32_t(kPairs[n][1]) << 8 | kPairs[n][0];
  joint_lists_place(l->lists, l->list_bytes,
                    {{kList0, sizeof kList0},
                     {kList0, sizeof kList0},
                     {kList2, sizeof kList2},
                     {kList3, sizeof kList3},
                     {kList4, sizeof kList4},
                     {kList5, sizeof kList5},
                     {kList6, sizeof kList6},
                     {kList7, sizeof kList7}});
  joint_block_set(o, {46, 10, 10, 8}, l->joint_points, l->lists);
}

void part_hidden(Model* m, uint32_t i, bool hidden) {
  if (ModelPart* p = model_part(m, i)) {
    if (hidden)
      p->flags |= kPartHidden;
    else
      p->flags &= ~kPartHidden;
  }
}

// Only a controller of kind 1 may be cast to the layered type, where layer 0 is read. Without a
// controller the result is 0, so no key counts as set.
uint32_t prev_keys(GameObject* o) {
  MotionController* c = act::controller(o);
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_prev_event(static_cast<MotionControllerLayers*>(c), 0);
  return c->prev_event;
}

// Matches either the shot kind 0xe5 under class 4 or another em1a under class 2. A double is
// created as class 2 with the same kind, so hits between it and its maker match too.
bool from_own_kind(GameObject* o) {
  const LastHitBlock& h = o->last_hit;
  return (h.owner_class == 4 && h.owner_kind == kShotKind) ||
         (h.owner_class == 2 && h.owner_kind == kKind);
}

// The address is tested for 0 first, so a hit that recorded no volume cannot match an empty entry.
bool body_struck(GameObject* o) {
  return o->hit_volume_count > 0 && o->last_hit.own_volume.addr != 0 &&
         o->last_hit.own_volume.addr == o->hit_volumes[0].addr;
}

bool armoured(EnemyObject* e) { return (e->prev_frame_flags & kEm1aArmour) != 0; }

// The armour's answer: the hit is taken without damage and the running action goes on.
int32_t armour_hit(EnemyObject* e) {
  // No state word is written here, which leaves the current action in place. Returning 1 still
  // sends em1a_hit_handler() on to its sounds and to think mode 2.
  enemy_take_hit(e, 0);
  e->hit_state &= ~act::kHsHeld;
  e->hit_state_prev |= act::kHsHeld;
  return 1;
}

// Ticks the timers and ends the double's life. It returns 0 for an ordinary frame, and 1 when the
// layout is missing, when the double is freed and on each step of its fade.
int32_t counters(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  Em1aWords* k = em1a_words(e);
  if (w == nullptr || k == nullptr) return 1;
  if (w->double_cooldown) --w->double_cooldown;
  // em1a_make_double() starts this timer on both maker and double. On the maker it only steers the
  // think and blocks another double; everything after the copy_mark test is for the double alone.
  if (k->copy_timer) --k->copy_timer;
  if (!k->copy_mark) return 0;
  e->flags |= kObjDrawn;
  EnemyObject* maker = em1a_maker(e);
  // A double does not outlive its maker: if the maker is gone or its hp is below 0, the double is
  // freed at once, without a fade and without starting a cooldown.
  if (maker == nullptr || maker->hp < 0) {
    e->flags &= ~kObjDrawn;
    e->no_hit_frames = 2;
    e->routine = kRoutineFree;
    enemy_state_word_set(e, 0);
    return 1;
  }
  // The timer reaches 0 by running out, or early when em1a_hit_handler() clears it because the
  // double's hp fell below 0. Both lead into the same fade.
  if (k->copy_timer != 0) return 0;
  e->kind_flags |= 0x400;
  e->no_hit_frames = 2;
  e->drop_done = 1;
  uint16_t& fade = fade_alpha(e);
  if (fade <= kFadeStep) {
    e->flags &= ~kObjDrawn;
    e->routine = kRoutineFree;
    enemy_state_word_set(e, 0);
    // The maker was checked above, and em1a_maker() accepts only objects with a layout, so this
    // access is valid. The 720-frame cooldown starts when the fade ends, not when the double
    // appears.
    em1a_work(maker)->double_cooldown = kDoubleCooldown;
    fx06_spawn_kind_joint(e, 3);
  } else {
    if (Model* m = e->model.get()) model_set_alpha_blend_all(m, 0x64, fade);
    fade = uint16_t(fade - kFadeStep);
  }
  return 1;
}

// Declared ahead because kProgram stores its address while its body needs kProgram.
void state_attack(EnemyObject* e);

void post(EnemyObject* e) {
  // Set again on each run, so a double keeps this level even after the hit code has written 0 or
  // kLockStanding.
  if (em1a_words(e)->copy_mark) e->target_level = kLockDouble;
  const uint32_t keys = act::motion_keys(e);
  Model* m = e->model.get();
  // Parts 6 and 4 are alternatives: with key 0x80 part 6 shows and part 4 is hidden, without it
  // the reverse. em1a_init() hides part 6 to match the state without the key.
  const bool swapped = (keys & 0x80) != 0;
  part_hidden(m, kPartShown, !swapped);
  part_hidden(m, kPartSwapped, swapped);
  // Without the call the look-at relaxes back to the animated pose and ends by itself.
  if (keys & 0x40) enemy_look_at_player(e, 10, 9);
}

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kKind;
  p.think_gate = KindThinkGate::kAlways;
  p.counters = counters;
  p.hit_handler = em1a_hit_handler;
  p.think_runner = em1a_think_runner;
  // These five states share the idle steps. State 2 has its steps in sub_states but is entered
  // through state_attack(), which adds the hit-stop test.
  for (uint32_t s : {0u, 4u, 6u, 7u, 8u}) p.sub_states[s] = KindTable(Em1aIdleSteps);
  p.sub_states[1] = KindTable(Em1aMoveSteps);
  p.sub_states[2] = KindTable(Em1aAttackSteps);
  p.sub_states[3] = KindTable(Em1aReactSteps);
  p.sub_states[5] = KindTable(Em1aFormSteps);
  p.states[2] = state_attack;
  p.post = post;
  return p;
}();

// The attacks, like the reactions, wait while the hit stop runs.
void state_attack(EnemyObject* e) {
  if (e->hit_stop == 0) kind_sub_state_run(e, kProgram);
}

// Pairs an action word with the think mode that will choose what follows it.
void think_state(EnemyObject* e, uint32_t word, uint8_t mode) {
  enemy_state_word_set(e, word);
  enemy_think_set(e, mode);
}

}  // namespace

// Nothing here checks that the object is an em1a, so a caller holding an arbitrary object must
// test its class and kind first, as em1a_maker() does.
Em1aLayout* em1a_layout(GameObject* o) {
  return o != nullptr ? reinterpret_cast<Em1aLayout*>(o->extra_work.get()) : nullptr;
}
Em1aWork* em1a_work(GameObject* o) {
  Em1aLayout* l = em1a_layout(o);
  return l != nullptr ? &l->work : nullptr;
}
Em1aWords* em1a_words(GameObject* o) {
  Em1aLayout* l = em1a_layout(o);
  return l != nullptr ? &l->words : nullptr;
}

// Moves sphere 0 to another joint and resizes it: shape 'A' is 50 wide, any other letter 5. A
// joint past the model's count leaves the old joint in place, but the size still changes.
void em1a_sphere(EnemyObject* e, char shape, uint32_t joint) {
  if (e->sphere_count == 0 || e->spheres.get() == nullptr) return;
  Model* m = e->model.get();
  if (m != nullptr && joint < m->joint_count)
    e->spheres.get()[0].joint = model_world_matrix(m, joint);
  const Vec4 size = shape == 'A' ? Vec4{50.0f, 180.0f, 0.0f, 1.0f} : Vec4{5.0f, 180.0f, 0.0f, 1.0f};
  collision_sphere_set(e, 0, size, 1);
}

void em1a_sound_at(uint32_t id, const Vec4& at) {
  // The request is given the address of this point, so it is static to stay valid after the
  // return. Each call overwrites the position of the one before.
  static Vec4 point;
  point = at;
  se_request(id, 0, &point, 0, 0, 0, 0);
}

// A positive frame count passes the change to collision_radius_change() with that duration; zero
// or less sets the radius directly.
void em1a_wall_radius(ActorObject* e, float radius, int32_t frames) {
  CollisionBody* body = e->body.get();
  if (body == nullptr) return;
  if (frames > 0)
    collision_radius_change(body, frames, radius);
  else
    collision_set_radius(body, radius);
}

bool em1a_player_held_by_shot(EnemyObject* e) {
  GameObject* pl = obj_player();
  // A grab record of 0 means there is nothing to compare, and the answer is false.
  const uint32_t record = grab_shot_link().grab_action;
  return pl != nullptr && record != 0 && pl_interact_is(pl, e, record);
}

void em1a_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em1aLayout* l = em1a_layout(e);
  if (l == nullptr) return;
  Model* model = e->model.get();

  // 1.
  e->flags |= kObjInit;
  e->coll_flags = 0;
  e->hit_state = 0;
  // This hook applies the per-frame switching of the hit volumes.
  e->frame_hook = obj_code_register(em1a_volume_callback);

  // 2.
  if (model != nullptr) {
    part_hidden(model, kPartShown, true);
    model->flags &= ~kModelFlag20;
    model_set_detail_level(model, 0);
  }

  // 3.
  kind_bind_motion(e, KindMotionBinding{0xffe00, 0x1ff, 0, 0xfffffe01, 0x3});
  if (MotionController* c = act::controller(e)) c->flags |= 0x22;

  // 4. One body keeps the ground probe's reach and the wall body's radius.
  CollisionBody* body = &l->body;
  collision_body_init(body, 50.0f, 150.0f, -50.0f, &e->position);
  body->top = 170.0f;
  body->bottom = -200.0f;
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_radius_change(body, 1, 50.0f);
  collision_set_mask(body, 0x1f001100);
  // The body is part of the extra-work layout, so it shares that block's lifetime and is not an
  // allocation of its own.
  e->body = body;

  // 5.
  Vec4 size{50.0f, 180.0f, 0.0f, 1.0f};
  collision_sphere_add(e, &size, model != nullptr ? model_world_matrix(model, 0) : nullptr,
                       nullptr);

  // 6.
  kind_volumes_setup(e, kVolumes, kEm1aVolumes);

  // 7.
  sobj6_60_create_for(e);

  // 8.
  joint_block(e, l);

  // 9.
  const uint8_t d = difficulty();
  int32_t hp = kHp[d];
  // copy_mark has to be set before this runs, which is why em1a_make_double() writes it right
  // after creating the object. A double starts in motion 0x18 with a tenth of the hp, such as 300
  // against 3000.
  if (l->words.copy_mark) {
    e->flags &= ~kObjShown;
    act::motion_start(e, 0x18, 0, 0, act::kModeRoot);
    hp = kDoubleHp[d];
    fade_alpha(e) = kFadeStart;
  } else {
    e->busy = 0;
  }
  enemy_think_set(e, 0);
  e->hp = e->hp_max = hp;
}

void em1a_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }

// Switches all volumes on or off first, then takes out the body volume, then updates. The body
// step must come after the general enable, which would otherwise undo it. In form 1 the body
// volume is off on every run.
void em1a_volume_callback(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames != 0 || (act::motion_keys(e) & 0x800000))
    hit_volume_disable_all(e);
  else
    hit_volume_enable_all(e);
  if (e->number == 1) e->frame_flags |= kEm1aBodyOff;
  if ((e->frame_flags & kEm1aBodyOff) && e->hit_volume_count > 0)
    if (HitVolume* v = e->hit_volumes[0].get()) v->flags |= kHitDisabled;
  hit_volume_update(e);
}

// Checks the stored address anew on each call, since the maker may have gone or its place may hold
// something else. The object must be valid, of this class and kind, and not itself a double.
EnemyObject* em1a_maker(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  if (w == nullptr || w->maker == 0) return nullptr;
  auto* m = emu::to_ptr<GameObject>(w->maker);
  if (!obj_is_valid(m) || m->class_id != 2 || m->kind != kKind) return nullptr;
  Em1aWords* k = em1a_words(m);
  if (k == nullptr || k->copy_mark != 0) return nullptr;
  return enemy_of(m);
}

// Besides the mark and the two timers, hp must have dropped to 40% or less. With 3000 hp the limit
// is 3000 / 10 * 4 = 1200: at 1201 it is blocked, at 1200 allowed. The caller must pass an enemy
// whose layout exists.
bool em1a_double_blocked(EnemyObject* e) {
  const Em1aWords* k = em1a_words(e);
  const Em1aWork* w = em1a_work(e);
  return k->copy_mark != 0 || k->copy_timer != 0 || w->double_cooldown != 0 ||
         e->hp > (e->hp_max / 10) * 4;
}

void em1a_make_double(EnemyObject* e) {
  GameObject* o = obj_create_by_class(2, kKind, 0);
  // On a failed creation the maker's timer stays untouched, so a later evasion can try again.
  if (o == nullptr || em1a_layout(o) == nullptr) return;
  EnemyObject* d = enemy_of(o);
  Em1aWords* k = em1a_words(d);
  k->copy_mark = 1;
  k->copy_timer = kDoubleLife;
  // The previous position is set as well, so the double does not appear to have travelled to its
  // place.
  d->position = d->prev_position = e->position;
  d->angles.y = e->angles.y;
  em1a_words(e)->copy_timer = kDoubleLife;
  em1a_work(d)->maker = emu::to_addr(static_cast<GameObject*>(e));
}

// Commits next_form to number, the field that think, hit handling and the volume callback switch
// on. Callers must write next_form first. A real change of form carries the stun over.
void em1a_form_update(EnemyObject* e) {
  const uint8_t next = em1a_work(e)->next_form;
  // The stun gauge empties whenever the form stays: the evasion and the actions' closing calls
  // rely on it.
  if (e->number == next) e->stun = 0;
  e->number = next;
}

void em1a_sense(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  // The flags are rebuilt from zero on each call, so none survives from the previous frame.
  w->sense_flags = 0;
  const int32_t yaw = e->angles.y;
  w->target_offset = int16_t(int32_t(e->target_angle) - yaw);
  // Band 0 is below 300, band 1 runs from 300 to 550 inclusive, and band 2 lies beyond.
  w->dist_band = e->target_distance < 300.0f ? 0 : e->target_distance > 550.0f ? 2 : 1;
  const Vec4 root = joint_world_point(e, 0);
  // Probes 150 units behind and to both sides. A full turn is 0x1000, so the mask wraps the sum:
  // yaw 0xe00 + 0x400 = 0x1200 becomes 0x200. side_wall() tests the two side bits together as 0x6.
  if (enemy_probe_wall(root, int16_t((yaw + 0x800) & 0xfff), 150.0f)) w->sense_flags |= 0x1;
  if (enemy_probe_wall(root, int16_t((yaw + 0x400) & 0xfff), 150.0f)) w->sense_flags |= 0x2;
  if (enemy_probe_wall(root, int16_t((yaw + 0xc00) & 0xfff), 150.0f)) w->sense_flags |= 0x4;
  GameObject* pl = obj_player();
  GameObject* t = e->target.get();
  // With another target, or no player, all later bits stay clear. Form 0 then treats the target as
  // not ahead.
  if (pl == nullptr || t != pl) return;
  switch (pl_state_query(pl, 0)) {
    case 0:
      w->sense_flags |= 0x10;
      break;
    case 1:
      w->sense_flags |= 0x40;
      break;
    case 2:
      w->sense_flags |= 0x80;
      break;
    case 3:
      w->sense_flags |= 0x20;
      break;
    case 7:
      w->sense_flags |= 0x8;
      break;
    default:
      break;
  }
  constexpr uint32_t kQuadrant[4] = {0x100, 0x200, 0x400, 0x800};
  constexpr uint32_t kSeen[4] = {0x4000, 0x8000, 0x10000, 0x20000};
  // The first quadrant is the target as seen from the enemy, the second the enemy as seen from the
  // player. Quadrant 0 of the first gives 0x100, the bit ahead() reads.
  w->sense_flags |= kQuadrant[obj_point_quadrant(e, t->position.x, t->position.z) & 3];
  w->sense_flags |= kSeen[obj_point_quadrant(pl, e->position.x, e->position.z) & 3];
  // A turn step of 0 means no turn towards the point is called for: 0x40000 records that for the
  // enemy, 0x80000 for the player.
  if (obj_turn_step_to_point(e, t->position.x, t->position.z, 0x400) == 0)
    w->sense_flags |= 0x40000;
  if (obj_turn_step_to_point(pl, e->position.x, e->position.z, 0x400) == 0)
    w->sense_flags |= 0x80000;
}

void em1a_think_runner(EnemyObject* e) {
  em1a_sense(e);
  Em1aWork* w = em1a_work(e);
  // Counts on busy frames too, because it stands before the early return. The forms compare it
  // with 300 or 720 to decide when to change.
  ++w->frames_in_form;
  // A busy action can be replaced only while key 0x20 is present in both the current and the
  // previous events, so the first frame of such a window does not count yet.
  const bool window = (act::motion_keys(e) & 0x20) && (prev_keys(e) & 0x20);
  const bool busy = e->busy != 0;
  if (busy && !window) return;
  const uint32_t kept = enemy_state_word(e);
  switch (e->number) {
    case 0:
      em1a_think_form0(e);
      break;
    case 1:
      em1a_think_form1(e);
      break;
    case 2:
      em1a_think_form2(e);
      break;
    default:
      break;
  }
  // If the think picked the action already running, comparing the low 24 bits only, the old word
  // is put back with its top byte, so the choice does not count as a new action. Mode 5 sets
  // kEm1aKeep to skip this when it asks for 0x402 again.
  if (busy && ((enemy_state_word(e) ^ kept) & 0xffffff) == 0 && !(e->frame_flags & kEm1aKeep))
    enemy_state_word_set(e, kept);
}

// Returns 0 when there is nothing to handle, -1 for an evaded hit and 1 for one taken. The
// finisher comes first: if the enemy's own tail part has struck a volume flagged 0x8, the word
// becomes 0x2403 and the form's handling is skipped.
int32_t em1a_hit_handler(EnemyObject* e) {
  if (e->prev_frame_flags & kEm1aFinisher) {
    PartObject* tail = part_find(e, kTailKind, 0);
    if (tail != nullptr && tail->hits_dealt != 0 && (tail->struck_volume_flags & 0x8)) {
      em1a_sound_at(0x1a02, tail->contact_point);
      e->hit_state &= ~act::kHsAttack;
      e->target_level = kLockStanding;
      e->last_hit.attacker_position = tail->contact_point;
      em1a_sphere(e, 'A', 30);
      think_state(e, 0x2403, 2);
      return 1;
    }
  }
  int32_t r = 0;
  switch (e->number) {
    case 0:
      r = em1a_hit_form0(e);
      break;
    case 1:
      r = em1a_hit_form1(e);
      break;
    case 2:
      r = em1a_hit_form2(e);
      break;
    default:
      break;
  }
  if (r == -1) enemy_think_set(e, 3);
  if (r != 1) return r;
  e->target_level = kLockStanding;
  if (e->hp < 0) {
    if (em1a_words(e)->copy_mark) {
      // A double gets no death word; clearing its timer makes counters() start the fade.
      em1a_words(e)->copy_timer = 0;
      fx06_spawn_kind_joint(e, 2);
    } else {
      enemy_state_word_set(e, 0x2503);
    }
  }
  enemy_se_hit(e);
  enemy_se_voice(e, 13);
  // A param20 of -1 means the hit brings no extra sound.
  if (const auto sound = int32_t(e->last_hit.param20); sound != -1)
    em1a_sound_at(uint32_t(sound), joint_world_point(e, 12));
  // In form 0, mode 2 is mode_wait(), which holds the next choice until the reaction is no longer
  // busy.
  enemy_think_set(e, 2);
  return 1;
}

int32_t em1a_hit_form0(EnemyObject* e) {
  if (e->hits_taken == 0) return 0;
  // The word and routine are saved before anything changes them, because the armour branch at the
  // end restores both.
  const uint32_t kept = enemy_state_word(e);
  const uint8_t kept_routine = e->routine;
  const uint32_t hf = hit_flags(e);
  const uint32_t keys = act::motion_keys(e);
  Em1aWork* w = em1a_work(e);
  if (body_struck(e) && e->hp >= 0 && !(hf & 0x2) && (kept & 0xffffff) != 0x2603 &&
      !from_own_kind(e)) {
    // There are two ways to evade: key 0x10000000 is set and the hit lacks flag 0x1, or key 0x4 is
    // absent and the hit carries 0x1 or 0x400000.
    const bool evadable =
        ((keys & 0x10000000) && !(hf & 0x1)) || (!(keys & 0x4) && (hf & (0x1 | 0x400000)));
    if (evadable) {
      const uint32_t r = rand_int32();
      // The variant starts random and most directions then fix it. For directions 1 and 7 it is 1
      // one time in four and otherwise 3, which gives the word 0x32003.
      uint32_t v = r & 3;
      switch (e->last_hit.direction) {
        case 1:
        case 7:
          v = (r & 3) == 0 ? 1 : 3;
          break;
        case 2:
        case 8:
          v = 3;
          break;
        case 3:
        case 9:
          v = 0;
          break;
        case 4:
        case 6:
          v = 2;
          break;
        default:
          break;
      }
      enemy_state_word_set(e, 0x2003 | v << 16);
      e->no_hit_frames = 5;
      e->target_level = 0;
      // An evasion may turn into an attack when the hit has attribute 0x200 or the stun exceeds
      // the difficulty's limit, and then three times in four. A wall within 250 behind selects
      // 0x402; with room there it is 0x102 and 40 frames without hits.
      if (((hit_attr(e) & 0x200) || e->stun > kEvasionStun[difficulty()]) && (rand_int32() & 3)) {
        const int16_t behind = int16_t((e->angles.y + 0x800) & 0xfff);
        if (enemy_probe_wall(joint_world_point(e, 0), behind, 250.0f)) {
          enemy_state_word_set(e, 0x402);
        } else {
          e->no_hit_frames = 40;
          enemy_state_word_set(e, 0x102);
        }
      }
      if (!em1a_double_blocked(e)) {
        em1a_make_double(e);
        w->frames_in_form = 0;
        // Form 0 is already current, so em1a_form_update() finds no change and empties the stun
        // gauge.
        w->next_form = 0;
        em1a_form_update(e);
      }
      return -1;
    }
  }
  if ((kept & 0xffffff) == 0x2603) em1a_words(e)->react_timer = 0;
  enemy_take_hit(e, 1);
  // Assigned directly rather than through em1a_form_update(), which could empty the stun gauge
  // before the kBigStun test below.
  e->number = w->next_form;
  e->body_flags &= ~act::kBodyNoPush;
  em1a_sphere(e, 'A', 8);
  em1a_wall_radius(e, 50.0f);
  // Reaction goes in the second byte and side in the third: reaction 2 with side 1 gives 0x10203.
  // The tests that follow may replace this word, and the later ones win.
  enemy_state_word_set(e, 3 | uint32_t(hit_reaction(e)) << 8 | uint32_t(hit_side(e)) << 16);
  if (e->stun > kBigStun) {
    enemy_state_word_set(e, 0x203);
    fx06_spawn_kind_joint(e, 1);
    e->hit_state &= ~act::kHsHeld;
    e->hit_state_prev |= act::kHsHeld;
    e->stun = 0;
  }
  if (from_own_kind(e)) enemy_state_word_set(e, 0x2603);
  // This stays last among the word changes so that armour overrides every reaction chosen above.
  // Hits with flag 0x1 or 0x2 break through it.
  if (armoured(e) && !(hf & 0x3)) {
    e->hit_state &= ~act::kHsHeld;
    enemy_state_word_set(e, kept);
    e->routine = kept_routine;
    e->hit_state_prev |= act::kHsHeld;
  }
  obj_turn_toward(e, e->target_angle, 0x100);
  fx06_spawn_kind_joint(e, 0);
  return 1;
}

int32_t em1a_hit_form1(EnemyObject* e) {
  if (e->hits_taken == 0 || body_struck(e)) return 0;
  if (armoured(e)) return armour_hit(e);
  // Raised to 0 so that the hp < 0 test in em1a_hit_handler() does not take this hit as a death.
  if (e->hp < 0) e->hp = 0;
  enemy_take_hit(e, 0);
  Em1aWork* w = em1a_work(e);
  // Each hit ages the form by 60 frames, so repeated hits end it sooner: at 250 the next hit makes
  // 310, which is past 300 and selects 0x2303.
  w->frames_in_form = int16_t(w->frames_in_form + 60);
  if (e->stun <= kBigStun && w->frames_in_form <= 300) {
    enemy_state_word_set(e, 0x2203);
  } else {
    fx06_spawn_kind_joint(e, 4);
    enemy_state_word_set(e, 0x2303);
  }
  return 1;
}

int32_t em1a_hit_form2(EnemyObject* e) {
  if (e->hits_taken == 0) return 0;
  // Here a body hit is evaded unless it has flag 0x1, armour is active or the stun has reached
  // 400. It too adds 60 frames to the form's age.
  if (body_struck(e) && e->hp >= 0 && !(hit_flags(e) & 0x1) && !armoured(e) && e->stun < kBigStun) {
    e->no_hit_frames = 5;
    e->target_level = 0;
    enemy_state_word_set(e, 0x801);
    Em1aWork* w = em1a_work(e);
    w->frames_in_form = int16_t(w->frames_in_form + 60);
    return -1;
  }
  if (armoured(e)) return armour_hit(e);
  if (e->hp < 0) e->hp = 0;
  enemy_take_hit(e, 0);
  enemy_state_word_set(e, 0x2103);
  fx06_spawn_kind_joint(e, 5);
  return 1;
}

// Think of form 0, one routine per think mode.
namespace {

bool ahead(const Em1aWork* w) { return (w->sense_flags & 0x100) != 0; }
bool side_wall(const Em1aWork* w) { return (w->sense_flags & 0x6) != 0; }
// Puts the number in the third byte of an attack word: chain(3) is 0x30002.
uint32_t chain(uint32_t n) { return 0x2 | n << 16; }

// The form's main choice. The tests run by priority: a double's running timer, the player in state
// 7, a player held by the shot, the form's age, and only then distance. While copy_timer runs,
// maker and double both go to mode 11.
void mode0(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  const Em1aWords* k = em1a_words(e);
  if (k->copy_timer != 0) return think_state(e, 0, 11);
  if (w->sense_flags & 0x8) return side_wall(w) ? think_state(e, 0x601, 1) : think_state(e, 0, 7);
  if (em1a_player_held_by_shot(e)) return think_state(e, (w->sense_flags & 0x40000) ? 0 : 0x501, 8);
  if (w->frames_in_form > 720) {
    w->frames_in_form = 0;
    // Past 720 frames the enemy asks for a form change. A double only restarts its count and goes
    // on to the distance choice.
    if (!k->copy_mark) return enemy_state_word_set(e, (rand_int32() & 1) ? 0x005 : 0x105);
  }
  const uint32_t r = rand_int32();
  switch (w->dist_band) {
    case 0:
      if (!ahead(w)) return think_state(e, (r & 3) ? 0x402 : 0x10002, 1);
      if (!side_wall(w)) return think_state(e, 0, 4);
      if (w->sense_flags & 0x1) return think_state(e, 0x001, 5);
      if ((r & 15) == 0) think_state(e, 0x402, 6);
      return;
    case 1:
      if (!ahead(w)) return think_state(e, (r & 3) ? 0x402 : 0x101, 1);
      if (r & 1) {
        // The mask is written after the mode is set and gives mode 9 its odds: 15 ends the wait
        // with a 1 in 16 chance per call, 31 with 1 in 32.
        think_state(e, 0, 9);
        w->wait_mask = 15;
        return;
      }
      return (rand_int32() & 1) ? think_state(e, 0x70002, 1) : think_state(e, 0x20002, 4);
    default:
      if (!ahead(w)) return think_state(e, (r & 1) ? 0x201 : 0x301, 5);
      switch (r % 3) {
        case 0:
          think_state(e, 0, 9);
          w->wait_mask = 31;
          return;
        case 1:
          return think_state(e, 0x902, 1);
        default:
          return think_state(e, 0, 8);
      }
  }
}

void mode_wait(EnemyObject* e) {
  if (e->busy == 0) think_state(e, 0, 0);
}

// Entered after an evaded hit. A stun above 200 brings an immediate answer; otherwise the choice
// returns to mode 0.
void mode3(EnemyObject* e) {
  if (e->stun > 200) return think_state(e, (rand_int32() & 1) ? 0x10002 : 0x701, 5);
  think_state(e, 0, 0);
}

// Works in two passes: the first picks a move and sets think_sub, the second, once the runner lets
// the think act again, picks chain 0, 3, 4 or 6.
void mode4(EnemyObject* e) {
  if (e->think_sub == 0) {
    enemy_state_word_set(e, (rand_int32() & 1) ? 0x501 : 0x401);
    e->think_sub = 1;
    return;
  }
  constexpr uint32_t kChains[4] = {0, 3, 4, 6};
  think_state(e, chain(kChains[rand_int32() & 3]), 1);
}

void mode5(EnemyObject* e) {
  if (e->think_sub < 2) {
    // Without this flag the runner would put the old word back on the second request for 0x402.
    // After two such passes the third selects a chain.
    e->frame_flags |= kEm1aKeep;
    ++e->think_sub;
    return enemy_state_word_set(e, 0x402);
  }
  think_state(e, (rand_int32() & 3) ? 0x40002 : 0x50002, 1);
}

void mode6(EnemyObject* e) {
  if (e->think_sub == 0) {
    enemy_state_word_set(e, (rand_int32() & 1) ? 0x202 : 0x802);
    e->think_sub = 1;
    return;
  }
  switch (rand_int32() % 3) {
    case 0:
      return think_state(e, 0x10002, 1);
    case 1:
      return think_state(e, 0x402, 1);
    default:
      return think_state(e, 0, 0);
  }
}

// Leaves for mode 0 once the action ends. While it is still busy, a target ahead cuts it to word
// 0, and one elsewhere brings 0x701.
void mode7(EnemyObject* e) {
  if (e->busy == 0) return think_state(e, 0, 0);
  if (ahead(em1a_work(e))) return enemy_state_word_set(e, 0);
  think_state(e, 0x701, 1);
}

void mode8(EnemyObject* e) {
  if (e->think_sub == 0) {
    enemy_state_word_set(e, (em1a_work(e)->sense_flags & 0x40000) ? 0 : 0x401);
    e->think_sub = 1;
    e->think_timer = 0;
    return;
  }
  // Word 0x001 is repeated until the target is within 250. There a held player is answered with
  // 0x802 in three cases of five, and 0x202 or 0x60002 in one each.
  if (e->target_distance < 250.0f) {
    if (!em1a_player_held_by_shot(e)) return think_state(e, 0x402, 0);
    switch (rand_int32() % 5) {
      case 3:
        return think_state(e, 0x202, 5);
      case 4:
        return think_state(e, 0x60002, 4);
      default:
        return think_state(e, 0x802, 1);
    }
  }
  // Tested before the increment, so timer values 0 to 180 allow 181 passes before 0x402 ends the
  // attempt. Only calls that reach this line count.
  if (e->think_timer > 180) return think_state(e, 0x402, 0);
  ++e->think_timer;
  enemy_state_word_set(e, 0x001);
}

void mode9(EnemyObject* e) {
  if (e->busy == 0) return think_state(e, 0, 0);
  if ((rand_int32() & em1a_work(e)->wait_mask) == 0) enemy_think_set(e, 0);
}

void mode11(EnemyObject* e) {
  const Em1aWork* w = em1a_work(e);
  switch (e->think_sub) {
    case 0:
      enemy_state_word_set(e, (w->sense_flags & 0x40000) ? 0x40002 : 0x901);
      e->think_sub = 1;
      return;
    case 1:
      // Near range hands over to mode 8, middle range starts a chain and returns to step 0, and
      // far range uses 0x10002 and waits in step 2. From there mode 0 leads back here while the
      // timer still runs.
      if (w->dist_band == 0) return think_state(e, 0, 8);
      if (w->dist_band == 1) {
        constexpr uint32_t kChains[4] = {4, 5, 6, 7};
        enemy_state_word_set(e, chain(kChains[rand_int32() & 3]));
        e->think_sub = 0;
        return;
      }
      enemy_state_word_set(e, 0x10002);
      e->think_sub = 2;
      return;
    default:
      if (e->busy == 0) think_state(e, 0, 0);
      return;
  }
}

// Mode 10 is never stored; its entry does nothing.
void mode_none(EnemyObject*) {}

constexpr KindStep kThinkForm0[12] = {mode0, mode_wait, mode_wait, mode3, mode4,     mode5,
                                      mode6, mode7,     mode8,     mode9, mode_none, mode11};

}  // namespace

// A mode of 12 or more falls back to mode0() instead of reading past the table.
void em1a_think_form0(EnemyObject* e) { kThinkForm0[e->think_mode < 12 ? e->think_mode : 0](e); }

void em1a_think_form1(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  if (e->busy != 0) return;
  if (w->frames_in_form > 300) {
    w->frames_in_form = 0;
    return enemy_state_word_set(e, (rand_int32() & 1) ? 0x205 : 0x305);
  }
  // The line runs 800 units from the enemy along its yaw; the player counts as in line when closer
  // than 100 to it.
  Vec4 ahead_point = e->position;
  obj_offset_rotated(ahead_point, Vec4{0.0f, 0.0f, 800.0f, 1.0f}, e->angles.y);
  GameObject* pl = obj_player();
  const bool in_line =
      pl != nullptr && em1a_line_distance(pl->position, e->position, ahead_point) < 100.0f;
  const uint32_t r = rand_int32() & 3;
  // Standing is the rarer choice up to distance 550, one in four, and the usual one beyond, three
  // in four. Player state 7 always makes it stand.
  const bool stand = (w->sense_flags & 0x8) || (w->dist_band < 2 ? r == 0 : r != 0);
  enemy_state_word_set(e, stand ? 0x10000 : in_line ? 0x502 : 0xa02);
}

void em1a_think_form2(EnemyObject* e) {
  Em1aWork* w = em1a_work(e);
  // The age test comes before the busy test, so a form that has lasted over 300 frames can end
  // during an action whose window is open.
  if (w->frames_in_form > 300) {
    w->frames_in_form = 0;
    return enemy_state_word_set(e, (rand_int32() & 3) ? 0x405 : 0x702);
  }
  if (e->busy != 0) return;
  if (!(w->sense_flags & 0x40000)) return enemy_state_word_set(e, 0x801);
  if (em1a_player_held_by_shot(e)) return enemy_state_word_set(e, 0x702);
  enemy_state_word_set(e, (rand_int32() & 3) ? 0x602 : 0x20000);
}
