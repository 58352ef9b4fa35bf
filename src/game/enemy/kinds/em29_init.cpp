// em29's set-up with its bow sequence, its main, its draw callback and its think: the wake test
// by spawn mode, the take-aim-shoot cycle and the shot test, and the aiming overlay's weight.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em02_data.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/targeting.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {
// The body lies behind the kind's own work block at the front of the extra work, the bow's
// sequence player behind the body.
constexpr uint32_t kBodyOffset = 0x40;
constexpr uint32_t kExtraWorkBytes = 368;
// Adding 15 and clearing the low four bits rounds up to a multiple of 16: a sum of 0x101 gives
// 0x110, and 0x110 stays as it is.
constexpr uint32_t kBowOffset = (kBodyOffset + uint32_t(sizeof(CollisionBody)) + 15) & ~15u;
// The two asserts keep the three blocks apart and inside the extra work. A larger CollisionBody
// moves the bow's player back and may need more than 368 bytes.
static_assert(kBowOffset + sizeof(SequencePlayer) <= kExtraWorkBytes);
static_assert(sizeof(Em29KindWork) <= kBodyOffset);

constexpr uint32_t kCollisionMask = 0x1f001100;
constexpr float kRadius = 45.0f, kHeight = 170.0f, kLieRadius = 5.0f, kLieHeight = 50.0f;
constexpr uint16_t kShown = 0x42;
constexpr uint16_t kAreaOneHit = 0x0a02, kAreaNoShadow = 0x0100;
constexpr uint16_t kCastsShadow = 0x40;
constexpr uint32_t kStringSound = 0x2e000202;
constexpr uint32_t kStringJoint = 24;
constexpr uint32_t kSoundRefresh = 0x4;

constexpr KindVolume kVolumes[2] = {
    {11, {0.0f, 12.0f, 0.0f, 1.0f}, 25.0f, 0},
    {0, {0.0f, -26.0f, 0.0f, 1.0f}, 25.0f, 0x80000000},
};

// Wake distances by spawn mode 3, 4 and 5.
constexpr float kWake[3] = {1000.0f, 2000.0f, 2500.0f};
// One mask per difficulty, with 8, 12, 16 and 24 of its 32 bits set. A random bit index therefore
// shoots in 25, 37.5, 50 or 75 percent of the tests.
constexpr uint32_t kShotMask[4] = {0x000000ff, 0x00000fff, 0x0000ffff, 0x00ffffff};
constexpr float kShotNear = 500.0f, kShotFar = 1000.0f, kViewRadius = 200.0f;
constexpr int32_t kFacingStep = 512;

constexpr uint32_t kAimJoint = 19;
constexpr float kDegrees = 180.0f * 0.31830987f;
// kPerDegree is 1 / 39.086, so the range from kSteepest to 0 degrees covers a weight of exactly
// one unit.
constexpr float kSteepest = -39.086f, kPerDegree = 0.02558461f;

KindFxCache g_fx;
Em29KindWork g_none{};

// Binds a sequence player, placed in the archer's extra work, to the model of child 0. Each early
// return leaves bow_seq at 0, so em29_bow gives null and the callers skip the bow.
void bow_setup(EnemyObject* e) {
  GameObject* bow = e->children[0].get();
  uint8_t* extra = e->extra_work.get();
  if (bow == nullptr || extra == nullptr || bow->model.get() == nullptr) return;
  const uint32_t data = seqreg_find_ssq(bow->class_id, bow->kind, bow->sub);
  if (data == 0) return;
  auto* p = reinterpret_cast<SequencePlayer*>(extra + kBowOffset);
  seq_init(p);
  if (!seq_bind(p, data, bow->model.get())) return;
  seq_set(p, 0);
  em29_kw(e).bow_seq = emu::to_addr(p);
}


// Only modes 3 to 5 wait for the target: mode 4 reads kWake[1] and wakes once the horizontal
// distance is below 2000. Other modes wake at the first call.
void think_wake(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint8_t mode = e->spawn_mode & 15;
  if (mode >= 3 && mode <= 5 && e->target_hdist >= kWake[mode - 3]) return;
  enemy_think_set(e, 1);
}

void think_wakeful(GameObject* o) { enemy_think_set(enemy_of(o), 1); }
void think_appear(GameObject* o) { enemy_state_set(o, 4, enemy_of(o)->spawn_mode & 15, 0); }

constexpr EnemyStep kThinkSub[] = {think_wakeful, think_wake,   think_appear,
                                   think_appear,  think_appear, think_appear};
constexpr EnemyStep kThink[] = {em29_think_mode0, em29_think, em29_think, em29_think,
                                em29_think,       em29_think, em29_think, em29_think};

// sub_state picks between aiming (0) and taking an arrow (any other value); em29_think writes it.
void state_archer(GameObject* o) {
  if (o->sub_state == 0)
    em29_aim(o);
  else
    em29_take_arrow(o);
}
void state_shoot(GameObject* o) { em29_shoot(o); }
constexpr EnemyStep kStates[] = {state_archer, state_archer, state_shoot, em29_state_react,
                                 em29_state_appear, nullptr};

}  // namespace

Em29KindWork& em29_kw(GameObject* o) {
  if (o != nullptr && o->extra_work.get() != nullptr)
    return *reinterpret_cast<Em29KindWork*>(o->extra_work.get());
  DbgReportOnce("em29 without kind work", o != nullptr ? o->kind : 0);
  g_none = Em29KindWork{};
  return g_none;
}

SequencePlayer* em29_bow(GameObject* o) {
  const uint32_t at = em29_kw(o).bow_seq;
  return at != 0 ? emu::to_ptr<SequencePlayer>(at) : nullptr;
}

void em29_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjCameraTest;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em29_draw_cb);
  kind_bind_motion(e, KindMotionBinding{0xffe0f, 0x1ff, 0, uint32_t(-0x1ff), 3});
  // The layer assignment needs the layered type, so it is made only for a controller of kind 1.
  if (MotionController* c = act::controller(e); c != nullptr && c->kind == 1)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 1, 2, 3);
  kind_body_setup(e, KindBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, kCollisionMask,
                              kRadius, kHeight});
  enemy_shapes_set(e->kind, kRadius, kHeight, kLieRadius, kLieHeight);
  kind_volumes_setup(e, kVolumes, 2);
  if (Model* m = e->model.get()) model_show_only_group(m, 0);
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= uint16_t(~kShown);
  // em29's hit effects are em02's: the same points, lists and sparks.
  kind_hit_fx_set(e, Em02HitFx, g_fx);
  e->busy = 0;
  enemy_think_set(e, 0, 2);
  // The work must be cleared before bow_setup, which stores the player's address in it. The other
  // way round the address would be lost and the bow would stand still.
  em29_kw(e) = Em29KindWork{};
  bow_setup(e);
  if (area_current_code() == kAreaOneHit) e->hp = 1;
}

// The hit step comes first: when it has written a reaction, thinking is skipped so that the
// reaction is not replaced. Otherwise an idle archer thinks, and the state it chooses runs in the
// same call.
void em29_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em29_hit_step(e) == 0) {
    if (e->busy == 0) kind_call(kThink, e->think_mode, e);
    const auto* t = static_cast<const ActorObject*>(e->target.get());
    if (t != nullptr && t->hp <= 0) target_update(e);
  }
  kind_call(kStates, e->state, e);
  Em29KindWork& w = em29_kw(e);
  // em29_take_arrow raises this flag at its hold frame and em29_shoot lowers it. While it is up
  // the request is repeated on each call, with the joint's present position.
  if (w.string_sound != 0) {
    const Vec4 at = kind_joint_at(e, kStringJoint);
    se_request(kStringSound, 0, &at, kSoundRefresh, 0, 0, 0);
  }
  if (SequencePlayer* bow = em29_bow(e)) {
    // em29_hit_step sets bow_reset to 2, so the bow is put back to frame 0 on the call of the hit
    // and on the next one. This has to come before seq_apply, which puts the frame on the model.
    if (w.bow_reset != 0) {
      seq_set_frame(bow, 0);
      --w.bow_reset;
    }
    seq_apply(bow);
  }
  if (area_current_code() == kAreaNoShadow) e->flags &= uint16_t(~kCastsShadow);
}

void em29_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

void em29_think_mode0(GameObject* o) { kind_call(kThinkSub, enemy_of(o)->think_sub, o); }

// Turns toward the target first and considers a shot only when no turn is left and the aim is at
// stage 2. In all other cases it goes on with the aim, or fetches an arrow when neither aim nor
// shot is under way.
void em29_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em29KindWork& w = em29_kw(o);
  const bool facing = obj_turn_step(e, e->target_angle, kFacingStep) == 0;
  if (facing && w.aim_stage == 2) {
    if (w.shooting != 0) {
      enemy_state_set(e, 0, 0, 0);
      return;
    }
    if (em29_shot_test(e)) {
      enemy_state_set(e, 2, 0, 0);
      return;
    }
  }
  if (w.shooting != 0 || w.aim_stage != 0)
    enemy_state_set(e, 0, 0, 0);
  else
    enemy_state_set(e, 0, 1, 0);
}

// A target nearer than 500 is shot at without a roll. Beyond 1000 the archer holds its shot if the
// sphere of 200 around it fails the clip-plane test. What remains, including an archer without a
// target, is left to chance.
int32_t em29_shot_test(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->target.get() != nullptr) {
    if (e->target_distance < kShotNear) return 1;
    const Vec4 sphere{e->position.x, e->position.y, e->position.z, kViewRadius};
    if (e->target_distance > kShotFar && Vu0SphereNotInsideClipPlanes(sphere)) return 0;
  }
  const uint32_t v = frand_step(g_System.fast_random[0]);
  const uint32_t mask = kShotMask[std::min<uint32_t>(game_record().difficulty, 3)];
  // Bits 8 to 12 of the random value choose the mask bit. At difficulty 1, v = 0x0534 gives index
  // 5, which is set in 0xfff, and shoots; v = 0x1234 gives index 18 and does not.
  return int32_t((mask >> ((v >> 8) & 31)) & 1);
}

float em29_aim_weight_between(const Vec4& e, const Vec4& t) {
  const float d = calc_vec_distance(e, t);
  // Target and archer on one point have no elevation: the level aim.
  if (!(d > 0.0f)) return 0.0f;
  // Rounding can push the quotient just past 1 or -1, where asin has no result, hence the clamp.
  const float a = std::asin(std::clamp((t.y - e.y) / d, -1.0f, 1.0f)) * kDegrees;
  // A target with a greater y than the archer's point gets weight 0, the same as a level one.
  if (a > 0.0f) return 0.0f;
  // The weight grows from 0 at 0 degrees to 1 at -39.086 and stays at 1 beyond. With t.y 50 below
  // e.y at distance 100, a is -30 and the weight is 1 - 9.086 * 0.02558461, about 0.77.
  return 1.0f - (std::max(a, kSteepest) - kSteepest) * kPerDegree;
}

float em29_aim_weight(GameObject* o) {
  GameObject* t = enemy_of(o)->target.get();
  if (t == nullptr) return 0.0f;
  return em29_aim_weight_between(kind_joint_at(o, kAimJoint), kind_joint_at(t, 0));
}
