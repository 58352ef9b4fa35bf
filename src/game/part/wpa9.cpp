// Kind 0xa9: a piece hung on an enemy's joint that breaks away when its owner's hit points fall
// (key 0 below half, other keys below 0), drops spinning to the ground, lies a while and fades.
#include <array>

#include "base/rand.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/object/object_descriptor.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpa_parts.h"
#include "game/part/wpab.h"
#include "game/sound/sound_services.h"

namespace {

static_assert(sizeof(PieceWork) == kPiecePartWork);

// States run in this order; the main step takes a value other than the first two as lying.
constexpr uint8_t kAttached = 0, kFalling = 1, kLying = 2;
constexpr uint32_t kFarSq = 360000;  // 600 squared
constexpr uint8_t kBoneKey0 = 0, kBoneOther = 25;
constexpr float kRiseKey0 = 12.0f, kRiseOther = 7.5f, kGravity = -0.49f;
constexpr int16_t kSpin = 0x80;
constexpr float kLandBelow = 10.0f, kRestAbove = 10.0f, kCullRadius = 50.0f;
constexpr int32_t kLieStep = 30;
constexpr uint32_t kLandSound = 0x20000202;

// The mesh parts shown by key, near and far; -1 ends a list.
constexpr std::array<std::array<int32_t, 3>, 2> kNearParts{{{11, -1, -1}, {1, 0, -1}}};
constexpr std::array<std::array<int32_t, 3>, 2> kFarParts{{{5, -1, -1}, {7, 6, -1}}};

PieceWork* work(PartObject* p) { return wpen::work_of<PieceWork>(p, "game\\part\\wpa9"); }

// Gives null for a missing owner, for class 4, and for a piece that owns itself, as it does after
// breaking away. The class test must come before the cast, because callers read hit points and
// camera fields through it.
ActorObject* actor_owner(PartObject* p) {
  GameObject* o = part_owner_checked(p);
  return o != nullptr && o != p && o->class_id != 4 ? static_cast<ActorObject*>(o) : nullptr;
}

// Hides the whole mesh first so that a switch between near and far leaves no part of the old set
// showing. Key 1 near shows parts 1 and 0, key 0 far shows part 5, and a key above 1 shows
// nothing.
void show_parts(Model* m, uint32_t far, uint32_t key) {
  wpen::hide_all_parts(m);
  if (key > 1) return;
  for (int32_t i : (far != 0 ? kFarParts : kNearParts)[key]) {
    if (i < 0) break;
    wpen::show_part(m, i);
  }
}

uint8_t bone_of(const PartObject* p) { return p->part_key == 0 ? kBoneKey0 : kBoneOther; }

void init(PartObject* p) {
  p->flags |= kObjCameraTest;
  ActorObject* owner = actor_owner(p);
  Model* pm = p->model.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  MotionController* c = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  if (c != nullptr && om != nullptr && pm != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, bone_of(p), 0, 0, 0, 0, 0, 0);
  p->number = 0;
  if (owner != nullptr) {
    const Camera* cam = cam_game_camera();
    const Vec4 eye = cam != nullptr ? cam->eye : Vec4{0, 0, 0, 1};
    const float d = wpen::distance(owner->position, eye);
    // The owner's field holds the squared distance, which is why it is compared with kFarSq: at
    // 700 units 490000 exceeds 360000 and the far set is chosen.
    owner->cam_distance = d * d;
    p->number = owner->cam_distance > float(kFarSq) ? 1 : 0;
  }
  show_parts(pm, p->number, p->part_key);
  p->routine = kRoutineMain;
  p->state = kAttached;
}

// Turns the hanging piece into a free one. Its model is rooted on itself instead of the owner's
// joint, and its position is taken from that joint so the fall starts where it hung.
void break_away(PartObject* p, ActorObject* owner) {
  PieceWork* w = work(p);
  p->state = kFalling;
  Model* m = p->model.get();
  if (m != nullptr) model_joint_attach(m, 0, m, kModelBoneRoot, 0, 0, 0);
  p->position = wpen::joint_point(owner, bone_of(p));
  if (m != nullptr) {
    m->flags |= kModelFlagViewTest;
    if (const Mat4* j0 = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j0->row[3]);
    m->bound_radius = kCullRadius;
  }
  w->velocity = Vec4{0, p->part_key != 0 ? kRiseOther : kRiseKey0, 0, 0};
  w->accel = Vec4{0, kGravity, 0, 0};
  // The link is cut on both sides: the owner's child slots drop the piece, and the piece becomes
  // its own owner, so later steps don't depend on the actor.
  for (auto& slot : owner->children)
    if (slot.get() == p) slot = nullptr;
  p->owner = p;
}

void attached(PartObject* p) {
  ActorObject* owner = actor_owner(p);
  if (owner == nullptr || wpen::ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (uint8_t(owner->lod) != p->number) {
    p->number = uint8_t(owner->lod);
    show_parts(p->model.get(), p->number, p->part_key);
  }
  PieceWork* w = work(p);
  // Only the low 16 bits are kept: the first frame always looks.
  if (uint16_t(w->hp_seen) == uint16_t(owner->hp)) return;
  // Stored without sign, so -1 is kept as 65535; the comparison above still matches because it
  // cuts both sides to 16 bits.
  w->hp_seen = uint16_t(owner->hp);
  // The half is a whole-number division: with a maximum of 101, key 0 breaks at 49 and holds at
  // 50. Other keys hold at 0 and break at -1.
  const bool falls = p->part_key != 0 ? owner->hp < 0 : owner->hp < owner->hp_max / 2;
  if (falls) break_away(p, owner);
}

// True once the piece is on the ground.
bool fall(PartObject* p) {
  PieceWork* w = work(p);
  float h = 0.0f;
  if (!wpen::ground_height(p->position, &h)) {
    // Over no ground the piece falls on; its fade still comes with its owner's end.
    DbgReportOnce("game\\part\\wpa9", __LINE__);
  } else if (p->position.y < h - kLandBelow) {
    // Landing needs the piece more than 10 below the ground, and it is then set 10 above it: with
    // ground at 0, a piece at -11 comes to rest at 10.
    p->position.y = h + kRestAbove;
    p->angles.z = 0;
    return true;
  }
  p->angles.z = int16_t((p->angles.z + kSpin) & kAngleMask);
  // Speed changes before position, so a piece starting at 7.5 rises 7.01 in its first step, still
  // rises in the 15th and sinks from the 16th.
  w->velocity.y += w->accel.y;
  p->position.y += w->velocity.y;
  return false;
}

void main_step(PartObject* p) {
  switch (p->state) {
    case kAttached:
      attached(p);
      break;
    case kFalling:
      if (!fall(p)) break;
      p->state = kLying;
      // Two random bits give a wait of 0, 30, 60 or 90 steps, so pieces don't all vanish together.
      work(p)->wait = kLieStep * int32_t((frand_step(g_System.fast_random[0]) >> 8) & 3);
      if (p->part_key == 0) {
        const Vec4 at = wpen::joint_point(p, 0);
        se_request(kLandSound, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
      }
      break;
    default:
      // Tested before counting down: a wait of 30 ends on the 31st lying step, a wait of 0 on the
      // first.
      if (work(p)->wait == 0) {
        part_go_routine(p, kRoutineEnd);
      } else {
        --work(p)->wait;
      }
      break;
  }
}

}  // namespace

void wpa9_run(GameObject* part) { part_kind_step(part, init, main_step); }
