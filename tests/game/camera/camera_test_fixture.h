#pragma once
// A player in console memory, the game camera and a controller, with a camera data chunk placed
// in console memory.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/camera_data_builder.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace cam_test {

inline constexpr uint32_t kChunkAt = 0x00500000;

class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    cam_follow() = CamFollow{};
    player = emu::console_static<CharacterObject>(1);
    player->routine = 1;
    obj_player_set(player);
    ctrl = emu::console_static<CameraController>(1);
    camera = cam_game_camera();
  }
  void TearDown() override {
    obj_player_set(nullptr);
    g_System = SystemObject{};
    g_AreaState = AreaState{};
  }

  // Moves the player; the previous position is where he stood.
  void place(float x, float y, float z) {
    player->prev_position = player->position;
    player->position = Vec4{x, y, z, 1};
  }
  void stand(float x, float y, float z) {
    place(x, y, z);
    player->prev_position = player->position;
  }
  void load(const fixture::Bytes& chunk, uint32_t size = 0) {
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
    cam_setup_area(ctrl, camera, kChunkAt, size ? size : uint32_t(chunk.size()));
    cam_ctrl_reset(ctrl);
  }
  void load_none() {
    cam_setup_area(ctrl, camera, 0, 0);
    cam_ctrl_reset(ctrl);
  }
  bool cut_this_frame() {
    const bool cut = state_word_a() & kCamStateCutA;
    state_word_a() &= ~kCamStateCutA;
    return cut;
  }

  CharacterObject* player = nullptr;
  CameraController* ctrl = nullptr;
  Camera* camera = nullptr;
};

// A square rail of walls around (0..side, 0..side) on x and z, interior inside.
inline fixture::CamEntrySpec square_rail(float side, uint16_t distance = 500) {
  fixture::CamEntrySpec e;
  e.kind = kCamKindRail;
  e.points = {{0, 0, 0, 1}, {0, 0, side, 1}, {side, 0, side, 1}, {side, 0, 0, 1}};
  e.rail_distance = distance;
  e.rail_eye_height = 300;
  e.rail_target_height = 80;
  e.rail_fov = 55;
  return e;
}

// An enemy in the class-2 list (a pool-less object: node and record in console memory); the
// object manager must be set up.
inline ActorObject* listed_enemy(uint8_t kind, Vec4 at,
                                 uint16_t flags = kObjActive | kObjCameraTest) {
  auto* bytes = static_cast<uint8_t*>(
      emu::console_static_bytes(sizeof(ObjectNode) + sizeof(ActorObject), 16));
  auto* node = reinterpret_cast<ObjectNode*>(bytes);
  auto* o = reinterpret_cast<ActorObject*>(bytes + sizeof(ObjectNode));
  node->object = o;
  o->alive = 1;
  o->class_id = 2;
  o->kind = kind;
  o->routine = 1;
  o->flags = flags;
  o->position = at;
  obj_list_append(1, node);
  return o;
}

inline float horizontal(const Vec4& a, const Vec4& b) { return cam_horizontal_distance(a, b); }

inline float distance3(const Vec4& a, const Vec4& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace cam_test
