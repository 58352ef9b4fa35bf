// libFuzzer target over camera data chunks (resource type 25). The chunk is placed so that it
// ends where the console address space has a gap: any read past its end faults. Accepted chunks
// are registered and run through the zone selection and the follow at a few player positions.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

// The main stack region is followed by unmapped addresses.
constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x4000;

struct World {
  CharacterObject* player;
  CameraController* ctrl;
};

World& world() {
  static World w = [] {
    World x{};
    x.player = emu::console_static<CharacterObject>(1);
    x.ctrl = emu::console_static<CameraController>(1);
    obj_player_set(x.player);
    return x;
  }();
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxChunk) return 0;
  World& w = world();
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~3u;
  const uint32_t length = kRegionEnd - at;
  if (length != 0) {  // an empty input names no chunk: its address would lie past the region
    uint8_t* chunk = emu::to_ptr<uint8_t>(at);
    std::memset(chunk, 0, length);
    std::memcpy(chunk, data, size);
  }
  g_System = SystemObject{};
  *w.ctrl = CameraController{};
  cam_setup_area(w.ctrl, cam_game_camera(), length ? at : 0, length);
  cam_ctrl_reset(w.ctrl);
  const float positions[][3] = {{0, 0, 0}, {100, 0, -50}, {200, 40, -150}, {-300, 10, 400}};
  for (const auto& p : positions) {
    w.player->prev_position = w.player->position;
    w.player->position = Vec4{p[0], p[1], p[2], 1};
    cam_update(w.ctrl);
    (void)cam_current_zone(w.ctrl);
  }
  cam_zones_set_active(w.ctrl, 0);
  cam_select_data_set(w.ctrl, 1);
  cam_zones_set_active(w.ctrl, 1);
  cam_update(w.ctrl);
  return 0;
}
