// em19's frame: its data, init, main, think, hit handling, shell, glare and the area hook of its
// passive routine.
#include "game/special/em19.h"

#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_model_ops_words.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_vram.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/kind_setup.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/joint_block.h"
#include "game/special/kind_program.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kArea = 0x80b;
constexpr int32_t kHp[4] = {2400, 3400, 4000, 5000};
constexpr uint8_t kRestingKind = 192, kOrbKind = 193, kBoltKind = 209;
constexpr uint8_t kWarriorKind = 0x2e;
constexpr uint8_t kWarriorInPieces = 2;
constexpr uint8_t kLockOff = 0, kLockOn = 3;
constexpr uint16_t kObjShown = 0x2, kObjInit = 0x46;
constexpr uint32_t kControllerStatus = 0x12, kControllerDeflect = 0x2000000;
constexpr uint32_t kVolumeClosed = 0x20;
constexpr int16_t kShellOpen = 682;
constexpr int16_t kOpenStep = 45, kCloseStep = 68;
// The factor is 45 divided by 682, so the glare reaches its full size just as the shell reaches
// kShellOpen.
constexpr float kGlareFull = 45.0f, kGlarePerAngle = 0.0659824f;
constexpr uint32_t kGlareKind = 13;
constexpr uint32_t kDeflectSound = 0x45001902;
constexpr uint32_t kBeatenFlag = 3075;
constexpr uint32_t kHookFlagA = 3073, kHookFlagB = 3074, kHookFlagC = 3076;
constexpr uint8_t kShellJointA = 30, kShellJointB = 31;
constexpr uint8_t kGlareJoint = 10;
constexpr uint8_t kOrbBone = 16, kOrbBoneLeft = 20;
constexpr uint8_t kTranslucentPart = 12;
constexpr uint32_t kVoiceJoint = 12;
constexpr uint32_t kGlowTextureParts = 0x2001, kGlowTexture = 0x80000d;
constexpr uint32_t kTex0Word = 4;  // of a strip's texture packet

// Packs a size above a joint index, with 0x8000 marking a single joint: joint(14, 0) is 0xe8000.
// mid leaves that bit clear and puts a second joint from bit 8 up, so mid(11, 0, 32) is 0xb2000; b
// must stay below 0x80 or it would set the mark.
constexpr uint32_t joint(uint32_t size, uint32_t j) { return size << 16 | 0x8000 | j; }
constexpr uint32_t mid(uint32_t size, uint32_t a, uint32_t b) { return size << 16 | b << 8 | a; }

// Markers inside the byte lists: 0x40 stands between two groups and 0x80 closes a list. The other
// bytes index Em19JointPoints, 0 to 34 for joints and 35 to 41 for midpoints, and must stay below
// 0x40 to be told apart.
constexpr uint8_t G = 0x40, E = 0x80;
constexpr uint8_t kList0[] = {0,  35, 32, 36, 33, 37, 34, 10, 11, 12, 13, 14, 38, 15,
                              39, 16, 26, 27, 17, 18, 40, 19, 41, 20, 28, 29, E};
constexpr uint8_t kList2[] = {0, G,  35, 10, G, 32, 11, 13, 17, G,  36, 12, 14, 18, G,  33, 38, 40,
                              G, 37, 15, 19, G, 34, 39, 41, G,  16, 20, G,  26, 27, 28, 29, E};
constexpr uint8_t kList3[] = {34, 26, 27, 28, 29, G,  37, 16, 20, G, 33, 39, 41, G,  36, 15, 19,
                              G,  32, 38, 40, G,  35, 12, 14, 18, G, 0,  11, 13, 17, G,  10, E};
constexpr uint8_t kList4[] = {14, 38, 15, 39, 16, E};
constexpr uint8_t kList5[] = {18, 40, 19, 41, 20, E};
constexpr uint8_t kList6[] = {35, 32, 36, 33, 37, 34, E};
static_assert(sizeof kList0 + sizeof kList2 + sizeof kList3 + sizeof kList4 + sizeof kList5 +
                  sizeof kList6 <=
              kEm19ListBytes);

// Indexed by joint number: J(n) reads the size at n, so the 35 entries must stay in joint order.
constexpr uint8_t kJointSize[35] = {14, 0, 0,  0, 0, 0, 0, 0, 0, 0, 16, 10, 12, 8, 8, 8, 10, 8,
                                    8,  8, 10, 0, 0, 0, 0, 0, 8, 6, 8,  6,  0,  0, 8, 6, 4};

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, 0xfffffe01, 1};

bool area_is(uint16_t area) { return area_current_code() == area; }
uint8_t difficulty() { return uint8_t(game_record().difficulty & 3); }

LightGlareModule* glare_of(const Em19Work* w) {
  return w->glare != 0 ? light_glare_of(emu::to_ptr<ScreenEffectModule>(w->glare)) : nullptr;
}
void glare_enable(const Em19Work* w, uint8_t on) {
  if (LightGlareModule* g = glare_of(w)) g->enable = on;
}

// The two joints turn by opposite angles, so the halves open as mirror images. A model too short
// to hold joint 31 is left alone.
void shell_pose(EnemyObject* e, int32_t angle) {
  Model* m = e->model.get();
  if (m == nullptr || m->joint_count <= kShellJointB) return;
  calc_rot_matrix3_y(model_joint(m, kShellJointA)->local, -angle);
  calc_rot_matrix3_y(model_joint(m, kShellJointB)->local, angle);
}

void groups_step(EnemyObject* e) {
  Model* m = e->model.get();
  if (m == nullptr) return;
  model_hide_group(m, 0);
  model_show_group(m, 2);
  model_show_group(m, 3);
  if (ModelPart* p = model_part(m, kTranslucentPart)) p->flags &= ~kPartMaskTranslucent;
}

int32_t counters(EnemyObject* e) {
  groups_step(e);
  return 0;
}

// In states 3 and 5, or while em19 is hidden, the last lock level stays. Otherwise a bolt found in
// class 4 takes the lock off, and it returns when none is found.
void lock_step(EnemyObject* e) {
  if (e->state == 3 || e->state == 5 || !(e->flags & kObjShown)) return;
  e->target_level = obj_find(4, kBoltKind, 0) != nullptr ? kLockOff : kLockOn;
}

void hit_sound(EnemyObject* e) {
  // An id of -1 means silent. The sound comes from the start of the volume in the hit record, or
  // from em19's position when the record holds none.
  const int32_t id = int32_t(e->last_hit.param20);
  if (id == -1) return;
  const HitVolume* v = e->last_hit.own_volume.get();
  const Vec4 at = v != nullptr ? v->world_start : e->position;
  se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
}

constexpr KindStep kThinks[] = {em19_think_start, em19_think, em19_think, em19_think};
constexpr KindStep kThinkSub[] = {em19_decide};
constexpr KindStep kIdle[] = {em19_act_hover};
// The order is relied on by number: em19_decide asks for 6 to warp and reads sub-states from 6 up
// as a warp.
constexpr KindStep kMoves[] = {em19_act_glide, em19_act_glide, em19_act_glide, em19_act_glide,
                               em19_act_move,  em19_act_move,  em19_act_warp,  em19_act_warp,
                               em19_act_warp,  em19_act_warp};
constexpr KindStep kThrows[] = {em19_act_throw_a, em19_act_throw_b, em19_act_throw_c,
                                em19_act_throw_double};
constexpr KindStep A = em19_act_flinch_a, B = em19_act_flinch_b;
// Indexed by what hit_reaction returns, so it needs an entry for each value that can give; 1 to 4
// and 9 use the second flinch.
constexpr KindStep kActions[32] = {A, B, B, B, B, A, A, A, A, B, A, A, A, A, A, A,
                                   A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A};
constexpr KindStep kFinale[] = {em19_act_beam, em19_act_defeat};

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kEm19Kind;
  p.think = kThinks;
  p.think_sub = kThinkSub;
  // States without acts of their own share the hover table, which has one entry, so their
  // sub-state must be 0.
  for (uint32_t s : {0u, 4u, 6u, 7u, 8u}) p.sub_states[s] = kIdle;
  p.sub_states[1] = kMoves;
  p.sub_states[2] = kThrows;
  p.sub_states[3] = kActions;
  p.sub_states[5] = kFinale;
  p.voice_stride = 8;
  p.counters = counters;
  p.hit_handler = em19_hit_handler;
  p.after_push = lock_step;
  return p;
}();

void shell_hook_cb(GameObject* o) { em19_shell_hook(o); }

// The parts drawn with the glow texture take it from VRAM area 1 into each strip's packet; a
// texture not found ends that part's fix-up.
void texture_fix(Model* m) {
  for (uint32_t i = 0; i < m->part_count; ++i) {
    ModelPart* part = model_part(m, i);
    const ModelPartRecord* r = part != nullptr ? model_part_record(part) : nullptr;
    if (r == nullptr || (r->flags & kGlowTextureParts) != kGlowTextureParts) continue;
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const TextureRecord* t = vram_find_texture(1, kGlowTexture);
      if (t == nullptr) break;
      uint32_t* packet = model_ops::strip_packet(part, s);
      // The 64-bit TEX0 value goes in as two 32-bit words, low half first.
      packet[kTex0Word] = uint32_t(t->tex0);
      packet[kTex0Word + 1] = uint32_t(t->tex0 >> 32);
    }
  }
}

// The warrior keeps its form in its kind byte, not in its number: it is the one in pieces.
GameObject* warrior_in_pieces() {
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (o->class_id == 2 && o->kind == kWarriorKind && o->sub == 0 &&
        enemy_of(o)->kind_bits == kWarriorInPieces)
      return o;
  return nullptr;
}

}  // namespace

// The byte lists index these words by place: joints 0 to 34 first, then the seven midpoints as 35
// to 41. A word inserted here would shift the meaning of the list entries after it.
const uint32_t Em19JointPoints[kEm19JointWords] = {
#define J(n) joint(kJointSize[n], n)
    J(0),           J(1),           J(2),           J(3),           J(4),           J(5),
    J(6),           J(7),           J(8),           J(9),           J(10),          J(11),
    J(12),          J(13),          J(14),          J(15),          J(16),          J(17),
    J(18),          J(19),          J(20),          J(21),          J(22),          J(23),
    J(24),          J(25),          J(26),          J(27),          J(28),          J(29),
    J(30),          J(31),          J(32),          J(33),          J(34),
#undef J
    mid(11, 0, 32), mid(7, 32, 33), mid(5, 33, 34), mid(8, 14, 15), mid(9, 15, 16), mid(8, 18, 19),
    mid(9, 19, 20),
};

const Em19Point Em19WarpPoints[8] = {{350, 700},  {1600, 1000}, {1100, 1600}, {700, 1000},
                                     {350, 1300}, {1600, 1000}, {1100, 400},  {700, 1000}};

Em19Layout* em19_layout(GameObject* enemy) {
  return reinterpret_cast<Em19Layout*>(enemy->extra_work.get());
}

Em19Work* em19_work(GameObject* enemy) {
  Em19Layout* l = em19_layout(enemy);
  return l != nullptr ? &l->work : nullptr;
}

PartObject* em19_resting_part(GameObject* e) { return part_find(e, kRestingKind, 0); }
PartObject* em19_held_orb(GameObject* e) { return part_find(e, kOrbKind, 1); }

void em19_part_show(PartObject* p, bool shown) {
  if (p == nullptr) return;
  if (shown)
    p->flags |= kObjShown;
  else
    p->flags &= ~kObjShown;
}

// Attaches the orb's model to em19's hand bone through em19's own controller; the left hand
// mirrors the side offset. Without an orb, a model or a controller nothing changes, so callers
// need not check.
void em19_orb_to_hand(EnemyObject* e, bool left) {
  PartObject* orb = em19_held_orb(e);
  Model* om = e->model.get();
  Model* pm = orb != nullptr ? orb->model.get() : nullptr;
  MotionController* c = e->motion_links.motion.get();
  if (om == nullptr || pm == nullptr || c == nullptr) return;
  motion_attach_to_bone(c, pm, om->joint_count, 0, om, left ? kOrbBoneLeft : kOrbBone,
                        left ? 10.0f : -10.0f, -3.0f, 3.0f, 0x400, 0, 0);
}

// Positive when em19's y is the larger. A missing target gives 0, which em19_decide treats as too
// low.
float em19_dy(const EnemyObject* e, const GameObject* target) {
  return target != nullptr ? e->position.y - target->position.y : 0.0f;
}

// Resets shell_step as well, because the open and close steps set up their angle and glare at step
// 0.
void em19_shell_set(EnemyObject* e, uint8_t state) {
  if (Em19Work* w = em19_work(e)) {
    w->shell_state = state;
    w->shell_step = 0;
  }
}

// The glare starts switched off, and opening the shell enables it. If no module is granted, glare
// stays 0 and the later glare code does nothing.
void em19_glare_setup(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  ScreenEffectModule* m = screfc_add_module(kGlareKind, 1);
  w->glare = m != nullptr ? emu::to_addr(m) : 0;
  LightGlareModule* g = glare_of(w);
  if (g == nullptr) return;
  g->enable = 0;
  g->position = joint_world_point(e, kGlareJoint);
  g->colour = 0xff7073cf;
  g->colour2 = 0x000e003f;
  g->size = kGlareFull;
  g->ray_a = 80;
  g->ray_b = 128;
  g->fade_a = 0;
  g->fade_b = 255;
  g->word54 = 2;
  g->rays = 34;
  g->word60 = 16;
  g->blend[0] = 0.25f;
  g->blend[1] = 0.45f;
  g->blend[2] = 0.07f;
  g->blend[3] = 0.35f;
}

void em19_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em19Layout* l = em19_layout(e);
  if (l == nullptr) return;
  Em19Work* w = &l->work;
  *w = Em19Work{};
  e->kind_work = emu::to_addr(w);
  Model* model = e->model.get();

  // 1.
  e->flags |= kObjInit;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em19_body_callback);
  e->extra_cb = obj_code_register(shell_hook_cb);

  // 2.
  if (MotionController* c = e->motion_links.motion_current.get()) {
    if (model != nullptr) motion_bind_model(c, model, kBinding.bind_mask);
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 0x80, 0x80, 0x80);
    motion_set_joint_masks(c, kBinding.mask_a_low, kBinding.mask_a_high, kBinding.mask_b_low,
                           kBinding.mask_b_high);
    c->flags |= kControllerStatus;
  }

  // 3.
  CollisionBody* body = &l->body;
  collision_body_init(body, 70.0f, 25.0f, -150.0f, &e->position);
  body->top = 100.0f;
  body->bottom = -1.0f;
  collision_set_mask(body, 0x10001100);
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_radius_change(body, 1, 70.0f);
  e->body = body;
  Vec4 size{30, 60, 0, 1};
  const Vec4 centre{0, 60, 0, 1};
  collision_sphere_add(e, &size, model != nullptr ? &model->root : nullptr, &centre);
  enemy_shapes_set(e->kind, 30.0f, 60.0f, 7.0f, 60.0f);

  // 4.
  if (e->hit_volume_count > 0) {
    const Vec4 origin{0, 0, 0, 1};
    hit_volume_setup(e, 0, 1, 1, model_world_matrix(model, 0), 50.0f, &origin, 50.0f, &origin, 0,
                     0x80000000);
    if (HitVolume* v = e->hit_volumes[0].get()) v->active = 1;
  }

  // 5.
  std::memcpy(l->joint_points, Em19JointPoints, sizeof Em19JointPoints);
  joint_lists_place(l->lists, l->list_bytes,
                    {{kList0, sizeof kList0},
                     {kList0, sizeof kList0},
                     {kList2, sizeof kList2},
                     {kList3, sizeof kList3},
                     {kList4, sizeof kList4},
                     {kList5, sizeof kList5},
                     {kList6, sizeof kList6},
                     {kList6, sizeof kList6}});
  joint_block_set(e, {26, 12, 12, 10}, l->joint_points, l->lists);

  // 6.
  if (PartObject* orb = em19_held_orb(e))
    if (Model* m = orb->model.get())
      for (uint32_t i = 0; i < 4 && i < m->part_count; ++i)
        if (ModelPart* p = model_part(m, i)) p->flags |= kPartHidden;

  // 7.
  e->hp = e->hp_max = kHp[difficulty()];

  // 8.
  e->busy = 0;
  enemy_think_set(e, 0, 1, 0, 0);
  enemy_state_word_set(e, 0);
  e->kind_bits = kEm19Fighting;

  // 9.
  em19_glare_setup(e);

  // 10.
  if (model != nullptr) texture_fix(model);
}

void em19_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em19_work(e) == nullptr) return;
  kind_program_run(e, kProgram);
}

void em19_think_start(EnemyObject* e) { enemy_think_set(e, 1, 0, 0, 0); }

void em19_think(EnemyObject* e) {
  e->actor_flag_word &= ~kActorNotInTable;
  target_set(e, obj_player());
  const Em19Work* w = em19_work(e);
  if (w->open_hits != 0) {
    GameObject* other = warrior_in_pieces();
    // The beam needs an open hit first, then a warrior in pieces, and either its defeat_id at 1 or
    // em19 at half health or less, 1200 of 2400. The return skips em19_decide, which could replace
    // the state.
    if (other != nullptr && (enemy_of(other)->defeat_id == 1 || e->hp <= (e->hp_max >> 1))) {
      target_set(e, other);
      enemy_state_word_set(e, 5);
      e->kind_bits = kEm19Beam;
      return;
    }
  }
  kind_think_sub_run(e, kProgram);
}

void em19_decide(EnemyObject* e) {
  const Em19Work* w = em19_work(e);
  const float dy = em19_dy(e, e->target.get());
  const float d = e->target_hdist;
  const auto go = [e](uint8_t state, uint8_t sub, uint8_t param) {
    enemy_state_set(e, state, sub, param);
  };
  const auto warp = [&] { go(1, 6, 0); };
  // Marks the follow-up before throwing, so that the next decision comes from the
  // kEm19ThrowPending case.
  const auto fast_throw = [&] {
    e->kind_bits = kEm19ThrowPending;
    go(2, 1, 1);
  };
  switch (e->kind_bits) {
    case kEm19Fighting: {
      // Straight after a warp em19 makes a move and leaves the throw to the next decision.
      if (e->state == 1 && e->sub_state >= 6) {
        e->kind_bits = kEm19ThrowPending;
        go(1, 5, 1);
      } else if (dy < 140.0f) {
        // The working height is 140 to 240 over the target: below it em19 moves, above it hovers.
        go(1, 4, 0);
      } else if (dy > 240.0f) {
        go(0, 0, 1);
      } else if (obj_turn_step(e, e->target_angle, 910) != 0 || d < 150.0f) {
        // 910 of 4096 units is about 80 degrees: a target farther to the side than that, or nearer
        // than 150 across the ground, is answered with a warp.
        warp();
      } else if (w->open_hits != 0 && d >= 1000.0f) {
        // Far away after an open hit, a quarter of the draws hover, a quarter warp and half glide
        // with sub-state 0.
        const uint32_t r = rand_int32() & 3;
        if (r == 0)
          go(0, 0, 1);
        else if (r == 1)
          warp();
        else
          go(1, 0, 1);
      } else if (e->hp <= (e->hp_max >> 1)) {
        // At half health or less the warp takes one draw in four and the fast throw three.
        if ((rand_int32() & 3) == 0)
          warp();
        else
          fast_throw();
      } else {
        // Above half health a quarter of the draws glide to one side, chosen by the sign of the
        // turn, a quarter warp and half throw.
        const uint32_t r = rand_int32() & 3;
        if (r == 0)
          go(1, obj_turn_step(e, e->target_angle, 1) >= 0 ? 2 : 3, 1);
        else if (r == 1)
          warp();
        else
          fast_throw();
      }
      break;
    }
    case kEm19ThrowPending:
      // Half the draws give throw a. The rest split evenly between throw c and the double when the
      // target is under 500 away, and go to the double from 500 on.
      if (rand_int32() & 1)
        go(2, 0, 0);
      else if (d < 500.0f && (rand_int32() & 1))
        go(2, 2, 0);
      else
        go(2, 3, 0);
      break;
    default:
      break;
  }
}

int32_t em19_hit_handler(EnemyObject* e) {
  if (e->hits_taken == 0) return 0;
  Em19Work* w = em19_work(e);
  // A hit from an orb or a bolt forces the shell open, so it passes the closed test below and
  // counts as an open hit.
  if (const GameObject* src = hit_attacker(e);
      src != nullptr && (src->kind == kOrbKind || src->kind == kBoltKind)) {
    glare_enable(w, 1);
    w->glare_size = kGlareFull;
    w->shell_state = 2;
  }
  // Only a fully closed shell deflects; one that is opening or closing takes the hit. A deflected
  // hit leaves open_hits and the fight's phase as they were.
  if (w->shell_state == 0) {
    if (MotionController* c = e->motion_links.motion_current.get()) c->flags |= kControllerDeflect;
    enemy_take_hit(e, 0);
    obj_push_start(e, 15.0f, 30, 0);
    se_request(kDeflectSound, 0, &e->position, 0, 0, 0, 0);
    return 0;
  }
  hit_sound(e);
  // An open hit takes the orb out of em19's hand: the resting one is shown, the held one is hidden
  // and attached to the bone that is not the left, and the shell starts to close.
  em19_part_show(em19_resting_part(e), true);
  em19_part_show(em19_held_orb(e), false);
  em19_orb_to_hand(e, false);
  em19_shell_set(e, 3);
  enemy_take_hit(e, 1);
  ++w->open_hits;
  // In the last stand one open hit ends the fight, whatever health is left.
  if (e->kind_bits == kEm19LastStand) {
    e->kind_bits = kEm19Beaten;
    game_flag_set(kBeatenFlag);
    glare_enable(w, 0);
    se_set_voice_stride(6);
  } else if (e->hp < 0) {
    // Health under zero is put back to 1, so em19 goes on into the finale. The state word holds 5
    // in its low byte and sub-state 1 in the next, which selects em19_act_defeat; after a revival
    // it also carries 10 in the top byte.
    e->hp = 1;
    target_set(e, obj_player());
    if (w->revivals == 0) {
      e->kind_bits = kEm19Ring;
      enemy_state_word_set(e, 5u | 1u << 8);
    } else {
      e->kind_bits = kEm19LastStand;
      enemy_state_word_set(e, 5u | 1u << 8 | 10u << 24);
    }
  } else {
    e->kind_bits = kEm19Fighting;
    enemy_state_set(e, 3, hit_reaction(e), 0);
    // Written after enemy_state_set, which is passed 0 for the same parameter.
    if (em19_dy(e, e->target.get()) < 140.0f) e->parameter = 1;
  }
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  return 1;
}

void em19_shell_hook(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em19Work* w = em19_work(e);
  if (w == nullptr) return;
  switch (w->shell_state) {
    case 0:
      shell_pose(e, 0);
      hit_volume_set_flags(e, kVolumeClosed);
      // The closed state returns early to keep its flag; the others clear it below. When closing
      // ends, the state becomes 0 at once but the flag follows on the next call.
      return;
    case 1:
      em19_shell_open_step(e);
      break;
    case 2:
      shell_pose(e, kShellOpen);
      break;
    case 3:
      em19_shell_close_step(e);
      break;
    default:
      break;
  }
  hit_volume_clear_flags(e, kVolumeClosed);
}

void em19_shell_open_step(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  // Step 0 runs on into step 1, so opening starts in the same call. The angle goes 0, 45, 90 and
  // so on; call 16 takes it from 675 to 720, and call 17 settles it at 682 and hands over to state
  // 2.
  if (w->shell_step == 0) {
    glare_enable(w, 1);
    w->glare_size = 0.0f;
    w->shell_angle = 0;
    w->shell_step = 1;
  }
  if (w->shell_step == 1) {
    if (w->shell_angle < kShellOpen) {
      w->glare_size = float(w->shell_angle) * kGlarePerAngle;
      w->shell_angle = int16_t(w->shell_angle + kOpenStep);
    } else {
      w->shell_angle = kShellOpen;
      w->glare_size = kGlareFull;
      w->shell_step = 2;
      w->shell_state = 2;
    }
  }
  shell_pose(e, w->shell_angle);
}

void em19_shell_close_step(EnemyObject* e) {
  Em19Work* w = em19_work(e);
  // The first call just loads the open pose. Then 682 falls by 68 a call, to 2 after ten and -66
  // after eleven, and the call after that sets 0, turns the glare off and closes the shell.
  if (w->shell_step == 0) {
    w->shell_angle = kShellOpen;
    w->glare_size = kGlareFull;
    w->shell_step = 1;
  } else if (w->shell_step == 1) {
    if (w->shell_angle > 0) {
      w->glare_size = float(w->shell_angle) * kGlarePerAngle;
      w->shell_angle = int16_t(w->shell_angle - kCloseStep);
    } else {
      glare_enable(w, 0);
      w->glare_size = 0.0f;
      w->shell_angle = 0;
      w->shell_step = 2;
      w->shell_state = 0;
    }
  }
  shell_pose(e, w->shell_angle);
}

void em19_body_callback(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The volumes are refreshed even when there is no glare to move, so this stays ahead of the
  // early return.
  kind_volumes_refresh(e);
  const Em19Work* w = em19_work(e);
  LightGlareModule* g = w != nullptr ? glare_of(w) : nullptr;
  if (g == nullptr || g->enable != 1) return;
  if (const Mat4* m = model_world_matrix(e->model.get(), kGlareJoint)) {
    // The glare sits 20 units along the joint's own z axis, so it follows the joint's rotation as
    // well as its place.
    const Vec4 local{0, 0, 20, 1};
    Vu0ApplyMatrix(g->position, *m, local);
  }
  g->size = w->glare_size;
}

void em19_area_hook(GameObject* o) {
  if (!area_is(kArea) || !(state_word_a() & kSAEventRuns)) return;
  Model* m = o->model.get();
  const auto groups = [m](uint32_t hide, uint32_t show) {
    if (m == nullptr) return;
    model_hide_group(m, hide);
    model_show_group(m, show);
  };
  const uint8_t letter = progress().event_letter;
  if (letter == 0) {
    if (game_flag_test(kHookFlagA)) {
      // Cleared on use, so this change is made once each time the flag is raised; kHookFlagB is
      // left set and its swap repeats.
      game_flag_clear(kHookFlagA);
      em19_part_show(em19_held_orb(o), false);
      groups(3, 0);
    }
    if (game_flag_test(kHookFlagB)) groups(0, 3);
  } else if (letter == 1 && game_flag_test(kHookFlagC)) {
    game_flag_clear(kHookFlagC);
    em19_part_show(em19_held_orb(o), false);
    groups(0, 3);
  }
}
