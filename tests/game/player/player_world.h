#pragma once
// The player for the state machine's tests: the program's start-up, then a type-0 player with its
// records, model and layered motion controller in its main routine, pad words injected per frame,
// the motion's frame flags and track-0 events scripted per frame, every motion start logged, a
// collision double with scripted floor and segment answers, and the recording doubles of
// player_doubles.h.
#include <gtest/gtest.h>

#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pad.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "player_doubles.h"
#include "program_startup.h"
#include "scripted_routines.h"
#include "switch_world.h"

namespace pltest {

// What the collision double answers, and how often it was asked.
struct CollisionScript {
  int32_t floor_result = -1;  // 1 with floor_height, -1 none
  float floor_height = 0.0f;
  int32_t segment_result = 0;  // non-zero: blocked at segment_hit
  Vec4 segment_hit{};
  int32_t floor_calls = 0;
  int32_t segment_calls = 0;
};
inline CollisionScript g_collision;
inline CollisionWorld* g_collision_world = nullptr;  // in console memory, made by the set-up

inline int32_t scripted_floor(CollisionBody*, CollisionWorld*, float* height, Vec4* plane) {
  ++g_collision.floor_calls;
  if (g_collision.floor_result == 1) {
    if (height) *height = g_collision.floor_height;
    if (plane) *plane = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  }
  return g_collision.floor_result;
}
inline int32_t scripted_segment(CollisionBody*, CollisionWorld*, Vec4* hit, Vec4* plane,
                                uint32_t*) {
  ++g_collision.segment_calls;
  if (g_collision.segment_result != 0) {
    if (hit) *hit = g_collision.segment_hit;
    if (plane) *plane = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  }
  return g_collision.segment_result;
}
inline CollisionWorld* scripted_world() { return g_collision_world; }
inline constexpr CollisionQueryHooks kScriptedCollision = {scripted_floor, scripted_segment,
                                                           scripted_world};

// Every motion start the player's states make, in order.
struct MotionStart {
  uint32_t motion_id;  // bank << 8 | motion
  uint32_t blend, frame, flags;
  bool operator==(const MotionStart&) const = default;
};
inline std::vector<MotionStart> g_motion_starts;
inline uint32_t logged_motion_start(GameObject* player, uint32_t id, uint32_t blend, uint32_t frame,
                                    uint32_t flags) {
  g_motion_starts.push_back({id, blend, frame, flags});
  return pl_motion_start_direct(player, id, blend, frame, flags);
}

class PlayerWorld : public switchtest::SwitchWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    SwitchWorld::SetUp();
    saved_hooks_ = collision_query_hooks();
    g_motion_starts.clear();
    saved_start_ = pl_motion_start_swap(logged_motion_start);
    collision_set_query_hooks(&kScriptedCollision);
    g_collision = {};
    g_collision_world = emu::console_static<CollisionWorld>(1);
    ASSERT_NE(g_collision_world, nullptr);
    hit_volume_pool_init();
    g_calls = {};
    g_Pad = PadSystem{};
    for (PadInput& v : g_Pad.views) v.right_x = v.right_y = v.left_x = v.left_y = 128;
    DbgReportOnceForgetAll();
    start(0);
    player->routine = kRoutineMain;
    pl_actor(player)->hp = pl_actor(player)->hp_max = 100;
    b = pl_block_of(player);
  }
  void TearDown() override {
    collision_set_query_hooks(saved_hooks_);
    pl_motion_start_swap(saved_start_);
    SwitchWorld::TearDown();
  }

  // This frame's pad words, in the pad view the player step copies and in the player's copy.
  void pad(uint32_t held, uint32_t pressed = 0, uint32_t released = 0) {
    PadInput& v = g_Pad.views[b->pad_port];
    v.buttons = held;
    v.pressed = pressed;
    v.released = released;
    b->input_held = held;
    b->input_pressed = pressed;
    b->input_released = released;
  }

  MotionControllerLayers* motion() {
    return static_cast<MotionControllerLayers*>(player->motion_links.motion.get());
  }
  // This frame's frame flags of the motion (the word the foot phase and the lock-on read).
  void motion_frame_flags(uint32_t flags) { motion()->event = flags; }
  // This frame of track 0's motion: its whole frame, whether it has ended (what the keep
  // operation answers) and its events; the tracks need their layers (motion_layers_assign).
  void motion_script(int32_t frame, bool ended, uint32_t events) {
    MotionLayer* l = motion_track_layer(motion(), 0);
    if (l == nullptr) return;
    l->position = frame << 8;
    l->state = ended ? kLayerLastStep : 0;
    l->event = events;
  }
  // This frame's events of track 0's layer.
  void track_events(uint32_t events) {
    if (MotionLayer* l = motion_track_layer(motion(), 0)) l->event = events;
  }

  // A sphere body of radius 50 following the player, as the type's initialisation makes.
  void give_body() {
    auto* body = emu::console_static<CollisionBody>(1);
    ASSERT_NE(body, nullptr);
    collision_probe_set_sphere(body, 50.0f, &player->position, Vec4{}, 0);
    pl_actor(player)->body = body;
  }

  // One run of the frame routine of the player's character type.
  void frame() { pl_type_frame(player); }

  // A listed actor of the class and kind at the point with one hit volume of the attribute word,
  // placed in the frame's active list with its centre at the point.
  GameObject* add_target(uint8_t cls, uint8_t kind, const Vec4& at, uint32_t attributes,
                         uint8_t priority = 3) {
    // An enemy is a whole enemy record: the program's links read its kind flags.
    const size_t bytes = cls == 2 ? sizeof(EnemyObject) : sizeof(ActorObject);
    auto* node =
        static_cast<ObjectNode*>(emu::console_static_bytes(sizeof(ObjectNode) + bytes, 16));
    if (node == nullptr) return nullptr;
    ActorObject* o = cls == 2 ? new (node + 1) EnemyObject() : new (node + 1) ActorObject();
    node->object = o;
    o->alive = 1;
    o->class_id = cls;
    o->kind = kind;
    o->routine = kRoutineMain;
    o->flags = kObjActive | kObjVisible | kObjCameraTest;
    o->target_class = priority;
    o->position = at;
    obj_list_append(uint32_t(obj_list_of(cls)), node);
    if (hit_volume_attach(o, 1) != 0) return nullptr;
    HitVolume* v = o->hit_volumes[0].get();
    v->flags = attributes;
    v->owner = o;
    v->world_start = at;
    HitVolumePool* pool = hit_volume_pool();
    pool->active[pool->active_count++] = v;
    return o;
  }

  // Action resets seen through the power sound: each reset stops it once when it plays, so a
  // routine that marks it playing lets a test count the resets that follow.
  void mark_power_sound() { b->sound_flags |= 0x1; }
  size_t power_sound_stops() const {
    size_t n = 0;
    for (const SoundCall& s : g_calls.sounds) n += s.stop && s.id == 1295;
    return n;
  }

  CharacterBlock* b = nullptr;

 private:
  const CollisionQueryHooks* saved_hooks_ = nullptr;
  PlMotionStartFn saved_start_ = nullptr;
};

}  // namespace pltest
