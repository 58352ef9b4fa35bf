// The generic routines of room characters around their kind code: init, main (motion, the kind's
// per-frame callback, collision and floor), end and the two-frame free.
#include <cmath>

#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/player_services.h"
#include "game/record/player_variant.h"
#include "game/sound/sound_services.h"
#include "game/stage/shadow.h"
#include "game/stageobj/room_characters.h"
#include "game/trigger/triggers.h"

namespace {
constexpr uint32_t kFrameFirst = 0x80000000;
constexpr uint32_t kNoFloor = 0x1;     // actor flags and actor flag word
constexpr uint32_t kNoWallPush = 0x2;  // actor flag word
constexpr uint32_t kAirborne2 = 0x2;   // actor flags
constexpr float kNoFloorHeight = 10000.0f;
constexpr uint8_t kAttackLevel = 100;
constexpr uint32_t kMotionSoundKey = 0x8;
// The motion's events of the two joint sets' steps.
constexpr uint32_t kMotionSurface0 = 0x200, kMotionSurface1 = 0x100;
// The room characters' list of the motion-key sound table and their joint surface table (by
// kind, joint set).
constexpr uint32_t kRoomKeyList = 3;
constexpr int32_t kRoomFeet = 1;
// This radius goes with a centre that npc_init takes from the root joint, so it has to cover the
// whole figure around that joint.
constexpr float kCullRadius = 100.0f;
// Kind 26 keeps the plane of the ground under it, found by a deeper second probe.
constexpr uint8_t kKindGroundPlane = 26;
constexpr float kGroundPlaneDepth = -500.0f;

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

// These four fields together choose and track an action, so they are zeroed as a set; a leftover
// step would start the next action halfway through.
void clear_state(GameObject* o) {
  o->state = 0;
  o->sub_state = 0;
  o->parameter = 0;
  o->step = 0;
}

// The plane equation (normal x, 1 / normal y, normal z, d) of the floor a probe reaching 500
// below finds; none (or a wall-steep floor, whose inverse y would be infinite): plane invalid.
void ground_plane(const GameObject* o, CollisionBody* body, MotionController* c) {
  // The probe takes its reach from the body itself, so the usual bottom is saved here and put back
  // before either way out. Leaving the deep value in place would make the next frame's floor_probe
  // find floors as far as 500 below.
  const float bottom = body->bottom;
  body->bottom = kGroundPlaneDepth;
  float height = 0.0f;
  Vec4 n{};
  const bool found = collision_probe_floor(body, collision_world(), &height, &n) == 1;
  body->bottom = bottom;
  // The y test also protects the division below. plane_valid is -1 for no plane and 0 for a usable
  // one, so it can't be read as a boolean.
  if (!found || n.y == 0.0f) {
    c->plane_valid = -1;
    return;
  }
  const Vec4& p = o->position;
  c->plane[0] = n.x;
  c->plane[1] = 1.0f / n.y;
  c->plane[2] = n.z;
  // d makes the plane pass through the object's position, which floor_probe has just set on the
  // floor. On level ground with normal (0, 1, 0) and y = 120 the result is (0, 1, 0, -120).
  c->plane[3] = -(n.x * p.x + n.y * p.y + n.z * p.z);
  c->plane_valid = 0;
}

// Settles kNoFloor for motion_after, so it has to run first. Switching the probe off in the flag
// word clears kNoFloor, which makes the character count as standing, while a probe that finds
// nothing sets it and leaves the height as it was.
void floor_probe(GameObject* o, ActorObject* a, MotionController* c) {
  if ((a->actor_flag_word & kNoFloor) || c == nullptr) {
    a->actor_flags &= ~kNoFloor;
    o->floor_body = nullptr;
    return;
  }
  float height = kNoFloorHeight;
  Vec4 plane{};
  CollisionBody* body = a->body.get();
  if (body == nullptr || collision_probe_floor(body, collision_world(), &height, &plane) != 1) {
    a->actor_flags |= kNoFloor;
    return;
  }
  a->actor_flags &= ~kNoFloor;
  motion_set_ground_plane_point(c, o->position.x, height, o->position.z);
  // The character is put exactly on the floor found, whether it lies above or below the present
  // height.
  o->position.y = height;
  if (o->kind == kKindGroundPlane) ground_plane(o, body, c);
}

void motion_after(GameObject* o, ActorObject* a, MotionController* c) {
  // Either bit is enough to stop the character from being adapted to the ground as a standing one.
  const bool standing = !(a->actor_flags & (kNoFloor | kAirborne2));
  motion_adapt_to_ground(c, standing ? 1 : 0, o->position.y, &o->position, &o->prev_position);
  // Only a controller of kind 1 is a MotionControllerLayers, so each cast in this function sits
  // behind this test.
  if (c->kind == 1) {
    auto* layers = static_cast<MotionControllerLayers*>(c);
    motion_layers_mix_overlays(layers);
    motion_layers_write_pose(layers);
    motion_layers_blend(layers);
    motion_layers_sample(layers, &o->position);
  }
  motion_ops(c).blend_step(c);
  motion_foot_ik_update(c, &o->position);
  if (c->kind != 1) return;
  auto* layers = static_cast<MotionControllerLayers*>(c);
  if (!(motion_get_track_flags(layers, 0) & kMotionSoundKey)) return;
  const uint32_t events = motion_get_event(layers, 0);
  const auto owner = int32_t(emu::to_addr(o));
  const Model* model = o->model.get();
  // Kind goes in the top byte and sub in the next, leaving the low 16 bits zero: kind 0x01 with
  // sub 0x82 gives 0x01820000.
  const uint32_t set = (uint32_t(o->kind) << 8 | o->sub) << 16;
  se_request_motion_key(kRoomKeyList, int32_t(events), int32_t(set), owner, model, events,
                        int32_t(motion_get_track_motion(layers, 0)));
  // The two event bits are tested separately, so one frame can sound both joint sets.
  if (events & kMotionSurface0) se_request_joint_surface(kRoomFeet, o->kind, 0, owner, model);
  if (events & kMotionSurface1) se_request_joint_surface(kRoomFeet, o->kind, 1, owner, model);
}

}  // namespace

// Sets the common defaults first and then runs the kind's own init through first_call, so a value
// the kind writes there, such as target_class, replaces the one given here.
void npc_init(GameObject* o) {
  ActorObject* a = actor_of(o);
  o->frame_flags = kFrameFirst;
  o->target_class = 0;
  if (ShadowRecord* r = o->shadow_records.get()) {
    shadow_off(r);
    shadow_set_mode(r, kShadowJoints);
  }
  if (Model* m = o->model.get()) model_hide_group(m, 1);
  target_update(o);
  // The player is only the fallback for when target_update leaves no target. target_point keeps
  // the address of the player's position, so it follows him without being refreshed.
  if (!a->target) {
    if (GameObject* p = obj_player()) {
      a->target = p;
      a->target_point = &p->position;
    }
  }
  if (Model* m = o->model.get()) {
    // The model gets the address of the root matrix's translation row rather than a copy, so the
    // bound moves along with the figure.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    m->bound_radius = kCullRadius;
    m->flags |= kModelFlagViewTest;
  }
  o->hit_reaction = obj_code_register(npc_hit_reaction);
  a->attack_level = kAttackLevel;
  obj_code_call(a->first_call, o);
  // Tested after first_call, so a character held from the start loses whatever action its kind's
  // init had chosen.
  if (o->flags & kObjEventHeld) {
    o->routine = kRoutinePassive;
    clear_state(o);
    obj_model_step(o);
  } else {
    o->routine = kRoutineMain;
  }
}

// Runs one frame in a fixed order: measure the target, run the kind's code, step the motion, push
// out of objects and walls, find the floor, then finish the pose. Each stage works on the position
// left by the one before.
void npc_main(GameObject* o) {
  ActorObject* a = actor_of(o);
  if (o->flags & kObjEventHeld) {
    o->routine = kRoutinePassive;
    clear_state(o);
    a->target = nullptr;
    a->target_point = nullptr;
    obj_model_step(o);
    return;
  }
  MotionController* c = o->motion_links.motion_current.get();
  if (c) motion_ops(c).begin_frame(c);
  // Taken before anything moves the character, because the wall push and the ground adaptation
  // both compare the new position with this one.
  o->prev_position = o->position;
  hit_volume_save_previous(o);
  if (const Vec4* t = a->target_point.get()) {
    const float dx = t->x - o->position.x, dy = t->y - o->position.y, dz = t->z - o->position.z;
    // The distance includes height, while the angle below uses only x and z. Offsets of 300, 0 and
    // 400 give a distance of 500.
    a->target_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    a->target_angle = uint16_t(obj_angle_to_point(o, t->x, t->z));
  }
  o->hit_stop_prev = o->hit_stop;
  if (a->countdown) --a->countdown;  // the hit guard
  // The damage total fades by one a frame, also during hit stop, so only blows that follow each
  // other quickly add up. The test for zero keeps the unsigned value from wrapping.
  if (a->damage_sum) --a->damage_sum;
  // While hit stop lasts the kind's callback isn't called, so its thinking and its action wait,
  // but the motion step, collision and floor below still run.
  if (o->hit_stop)
    --o->hit_stop;
  else
    obj_code_call(a->per_frame, o);
  // Saved before floor_probe rewrites the floor bit, so the old and new flags can be compared.
  a->prev_actor_flags = a->actor_flags;
  if (c) motion_ops(c).step(c, &o->position);
  if (o->sphere_count) collision_object_resolve(o);
  if (!(a->actor_flag_word & kNoWallPush) && a->body)
    collision_sphere_push(a->body.get(), collision_world(), &o->position, o->prev_position);
  floor_probe(o, a, c);
  if (c) motion_after(o, a, c);
}

// Clearing state matters because npc_free uses it to tell its first frame from its second.
void npc_end(GameObject* o) {
  o->routine = kRoutineFree;
  o->state = 0;
}

void npc_free(GameObject* o) {
  if (o->state == 0) {
    // Still stepped, so that the next frame gives the volumes back and destroys it.
    o->flags = (o->flags & kObjActive) | kObjTakenAway | kObjHidden;
    o->state = 1;
    return;
  }
  // The volumes and the trigger node are reached through the object, so they are given back before
  // it is destroyed.
  npc_release(o);
  obj_destroy(o);
}

void npc_release(GameObject* o) {
  hit_volume_detach_all(o);
  auto* actor = static_cast<ActorObject*>(o);
  if (TriggerNode* node = actor->interaction_point.get()) {
    trigger_remove(&g_MapTriggers, node);
    // With the pointer cleared, a second call finds no node and doesn't remove it from the list
    // twice.
    actor->interaction_point = nullptr;
  }
}

void npc_hit_reaction(GameObject* o) { obj_hit_receive(o); }

void npc_dispatch(GameObject* o) {
  if (o == nullptr) return;
  switch (o->routine) {
    case kRoutineInit:
      npc_init(o);
      break;
    case kRoutineMain:
      npc_main(o);
      break;
    case kRoutineEnd:
      npc_end(o);
      break;
    case kRoutineFree:
      npc_free(o);
      break;
    case kRoutinePassive:
      obj_model_step(o);
      break;
    default:
      return;
  }
  // Reads the routine as the call above left it, so a character that has just gone from init to
  // main is already included in the same frame.
  if (o->kind == 28 && (o->routine == kRoutineMain || o->routine == kRoutinePassive)) {
    GameObject* p = obj_player();
    if (p != nullptr && pl_variant_get(p, 0) == 2) pl00_idle_motion_update(o);
  }
}
