#pragma once
// The world of the type-2 character's ranged weapons: the player with its weapon code as the
// start-up installs it, a wall across the stage to fly into and the sound requests made.
#include <gtest/gtest.h>

#include <vector>

#include "../object/collision_probe_world.h"
#include "game/player/character_records.h"
#include "game/sound/sound_manager.h"
#include "part_world.h"

namespace parttest {

inline constexpr uint32_t kFireKey = 0x80000000;
inline constexpr float kWallZ = 600.0f;

class RangedWorld : public PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    motion_of(player);
    sound_manager().request_count = 0;
  }
  void TearDown() override {
    collision_world_reset();
    PartWorld::TearDown();
  }
  // A wall across z = kWallZ facing -z, of the polygon class given.
  static void stage(uint32_t polygon_class) {
    fixture::CollisionChunkSpec spec;
    spec.vertices = {
        {0, -100, kWallZ}, {2048, 500, kWallZ}, {0, 500, kWallZ}, {2048, -100, kWallZ}};
    spec.triangles = {probetest::tri(0, 2, 1, polygon_class),
                      probetest::tri(0, 1, 3, polygon_class)};
    probetest::load_chunk(spec);
    ASSERT_NE(collision_world(), nullptr);
  }
  // The player's action with the motion keys of this frame.
  void act(uint8_t action, uint32_t keys) {
    static_cast<ActorObject*>(static_cast<GameObject*>(player))->action_code = action;
    motion_of(player)->prev_event = keys;
  }
  static std::vector<uint32_t> sounds() {
    std::vector<uint32_t> ids;
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.request_count; ++i) ids.push_back(m.requests[i].id);
    return ids;
  }
  static bool sounded(uint32_t id) {
    for (uint32_t s : sounds())
      if (s == id) return true;
    return false;
  }
};

}  // namespace parttest
