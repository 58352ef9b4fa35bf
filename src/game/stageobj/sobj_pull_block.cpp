// The pull-down block (class-5 kind 0x1a): a heavy block on a ledge that the player's chain grabs
// and pulls; at a fixed frame of the pull it drops, falls to the floor found under it, crushing
// what it lands on with its damage part, and shakes the screen and the pad as it lands.
#include "class/c_model.h"
#include "class/c_pad.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stageobj/pull_block_kinds.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr uint8_t kDamagePart = 0x70;
constexpr float kBlockRadius = 80.0f;
constexpr uint32_t kBlockVolumeFlags = 0x40000000;
constexpr uint8_t kGuardFrames = 8;
constexpr uint8_t kGrabKind = 1;
constexpr uint8_t kGrabPoints = 4;
constexpr float kFloorReach = 1000.0f;
constexpr float kGravity = 1.2f, kFallBias = 0.6f;
constexpr uint16_t kShakeY = 1024;
constexpr int16_t kShakeFrames = 24;
constexpr int kRampFrom = 255, kRampTo = 64, kRampFrames = 24;
constexpr uint8_t kLockable = 3;
enum : uint8_t { kResting = 0, kReleased = 1, kFalling = 2, kLanded = 3 };

// The grab points in the block's frame: set A when the turn toward the player is 0 or positive,
// set B (mirrored) when it is negative.
struct GrabSet {
  Vec4 points[kGrabPoints];
};
SobjConsoleCopy<GrabSet> g_grab_a{
    GrabSet{{{-13, 32, 12, 1}, {13, 32, 12, 1}, {13, 12, 12, 1}, {-13, 12, 12, 1}}}};
SobjConsoleCopy<GrabSet> g_grab_b{
    GrabSet{{{13, 32, 12, 1}, {-13, 32, 12, 1}, {-13, 12, 12, 1}, {13, 12, 12, 1}}}};

PullBlockWork* work_of(GameObject* o) {
  return reinterpret_cast<PullBlockWork*>(o->extra_work.get());
}

void block_hit(GameObject* o) {
  if (obj_hit_receive(o) == 0) return;
  o->countdown = kGuardFrames;
  GameObject* player = &game_player();
  if (!pl_grab_allowed(player, o, true)) return;
  const int32_t s = obj_turn_step_to_point(o, player->position.x, player->position.z, 1);
  GrabSet* set = s < 0 ? g_grab_b.get() : g_grab_a.get();
  Model* m = o->model.get();
  Mat4* frame = m != nullptr ? &m->root : nullptr;
  if (set != nullptr) pl_grab_start(player, o, kGrabKind, 0, frame, set->points, kGrabPoints, 0);
}

void init_1a(GameObject* o) {
  PullBlockWork* w = work_of(o);
  if (w == nullptr) {
    sobj_end(o);
    return;
  }
  sobj_standard_init(o);
  const Vec4 origin{0, 0, 0, 1};
  hit_volume_setup(o, 0, 1, 1, nullptr, kBlockRadius, &origin, kBlockRadius, &origin, 0,
                   kBlockVolumeFlags);
  o->hit_reaction = obj_code_register(block_hit);
  o->state = kResting;
  o->sub_state = 1;
  o->countdown = 0;
  PartObject* p = part_create_linked(o, kDamagePart, 0, 0, 0, 0);
  if (p == nullptr) {
    sobj_end(o);
    return;
  }
  p->part_key = 0;
  o->children[0] = p;
  float floor = 0.0f;
  w->floor = collision_floor_in_reach(collision_world(), o->position, 0.0f, kFloorReach, &floor,
                                      nullptr) == 0
                 ? floor
                 : 0.0f;
}

void land(GameObject* o, const PullBlockWork* w) {
  o->position.y = w->floor;
  screfc_shake_request(0, 0, kShakeY, kShakeFrames);
  const CharacterBlock* b = pl_block_of(&game_player());
  pad_vibrate_ramp(b != nullptr ? b->pad_port : 0, kRampFrom, kRampTo, kRampFrames);
  o->state = kLanded;
  o->sub_state = 0;
}

void main_1a(GameObject* o) {
  PullBlockWork* w = work_of(o);
  if (w == nullptr) return;
  switch (o->state) {
    case kReleased:
      w->fall = 0.0f;
      o->state = kFalling;
      break;
    case kFalling:
      w->fall -= kGravity;
      o->position.y += w->fall + kFallBias;
      if (w->floor > o->position.y) land(o, w);
      break;
    default:
      break;
  }
  HitVolume* v = o->hit_volumes[0].get();
  if (o->sub_state != 0) {
    if (o->countdown != 0) {
      --o->countdown;
      if (v != nullptr) v->active = 0;
    } else if (v != nullptr) {
      v->active = 1;
    }
    o->target_class = kLockable;
  } else {
    if (v != nullptr) v->active = 0;
    o->target_class = 0;
  }
  hit_volume_update(o);
}

}  // namespace

void sobj5_1a_run(GameObject* o) { sobj_kind_run(o, init_1a, main_1a); }
