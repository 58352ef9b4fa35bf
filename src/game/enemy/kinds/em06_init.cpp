// em06's set-up, its work block and draw hook, and the shake, rumble and sound its steps share.
#include <cstring>

#include "class/c_model.h"
#include "class/c_pad.h"
#include "diag/dbg_output.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em06_internal.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// The kind's block and the collision body, in the enemy's extra work.
constexpr uint32_t kBodyOffset = 176;
// The work block starts at offset 0 and the body at 176. Growing Em06Work past 176 bytes would
// make the two overlap, and the second check bounds the total at 368.
static_assert(sizeof(Em06Work) <= kBodyOffset);
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds both");

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjShown = kObjVisible | kObjCastsShadow;
constexpr uint8_t kHitFx[4] = {30, 12, 13, 10};
constexpr int32_t kHp101 = 2500;
constexpr uint32_t kVolumeFlag = 0x80000;
constexpr Vec4 kSphereCentre{0.0f, 0.0f, 45.0f, 1.0f};

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, 0x7ffe01, 0};
constexpr KindBody kBody{kBodyOffset, 70.0f, 190.0f, -50.0f, 190.0f, -200.0f, 0x1f001100,
                         90.0f, 190.0f};
constexpr KindVolume kVolumes[3] = {{0, {0.0f, -35.0f, 0.0f, 1.0f}, 60.0f, kVolumeFlag},
                                    {10, {0.0f, 0.0f, 0.0f, 1.0f}, 60.0f, 0x80080000},
                                    {12, {0.0f, 0.0f, 0.0f, 1.0f}, 60.0f, kVolumeFlag}};

// Shared by all enemies without a work block. It is cleared on each use, so nothing written to it
// lasts until the next call of em06::work.
Em06Work g_none{};

}  // namespace

// Can return null, for a null object, another class or an enemy whose kind_work is not set;
// em06::work is the variant that always yields a block.
Em06Work* em06_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2) return nullptr;
  return emu::cptr<Em06Work>(enemy_of(o)->kind_work).get();
}

// Binds motion, body, volumes and work block, and ends by setting think and state to 0. The sphere
// is adjusted after kind_body_setup, which is given the body's place in the extra work.
void em06_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= ~kObjShown;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em06_draw);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  if (e->sphere_count > 0) {
    // Its centre sits ahead of the position, in the model's frame.
    CollisionSphere* sphere = e->spheres.get();
    const Model* m = e->model.get();
    // The sphere follows the matrix of joint 0 if there is a model; otherwise its joint is null.
    sphere->joint = emu::cptr<Mat4>(m != nullptr ? model_world_matrix(e->model.get(), 0) : nullptr);
    sphere->base_offset = sphere->offset = kSphereCentre;
  }
  enemy_shapes_set(e->kind, 90.0f, 190.0f, 10.0f, 190.0f);
  kind_volumes_setup(e, kVolumes, 3);
  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  // Area 0x101 gives this enemy its own health, and the maximum is set with it so that the two
  // stay equal at the start.
  if (area_current_code() == em06::kArea101) e->hp = e->hp_max = kHp101;
  if (uint8_t* extra = e->extra_work.get()) {
    // Must come before em06_work, which reads this very field and would return null otherwise.
    e->kind_work = emu::to_addr(extra);
    Em06Work* w = em06_work(e);
    *w = Em06Work{};
    // The charge compares with the trail from its first frame on.
    for (Vec4& p : w->trail) p = e->position;
  }
  e->busy = 0;
  enemy_think_set(e, 0);
  enemy_state_set(e, 0);
}

void em06_draw(GameObject* o) { kind_volumes_refresh(o); }

namespace em06 {

// The reference is always valid, but on the fallback path writes are lost and the next caller
// clears the same block, so don't keep it across calls.
Em06Work& work(GameObject* o) {
  if (Em06Work* w = em06_work(o)) return *w;
  DbgReportOnce("em06 without kind work", o->kind);
  g_none = Em06Work{};
  return g_none;
}

bool strong(const GameObject* o) { return o->kind == kEm06KindStrong; }
uint8_t club_kind(const GameObject* o) { return strong(o) ? kClubPartStrong : kClubPart; }

void shake(int32_t x, int32_t y, int32_t frames) { enemy_shake_request(0, x, y, frames); }

void rumble(int32_t ramp, int32_t small) {
  pad_vibrate_ramp(0, 255, 64, ramp);
  pad_vibrate(0, small);
}

// The position is copied first so that the sound has a place even without a model.
void sound_at_joint13(GameObject* o, uint32_t id) {
  Vec4 at = o->position;
  if (o->model.get() != nullptr) joint_world_position(o, kJoint13, &at);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

void stand(GameObject* o) { enemy_state_set(o, kStateStand); }
void walk(GameObject* o, uint8_t n) { enemy_state_set(o, kStateWalk, 0, n); }
// Only the plain attacks go through here; grab, charge, chain and stomp have sub-states of their
// own and are set directly.
void attack(GameObject* o, uint8_t n) { enemy_state_set(o, kStateAttack, kSubAttack, n); }

}  // namespace em06
