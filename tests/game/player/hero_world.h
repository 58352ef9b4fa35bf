#pragma once
// The hero for the action tests: the player world's type-0 player after its own set-up, with the
// game heap and object pools the set-up's parts and objects come from, and one frame of an
// action run with a scripted motion.
#include <gtest/gtest.h>

#include "base/heap.h"
#include "game/flow/heap.h"
#include "game/object/object_pool.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_spawns.h"
#include "game/player/pl00_state.h"
#include "game/player/player_actions.h"
#include "player_world.h"

namespace herotest {

class HeroWorld : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
    // The hero's own set-up again, now with somewhere to make its parts and objects.
    obj_manager_init();
    obj_pools_init();
    pl00_state() = {};
    start(0);
    player->routine = kRoutineMain;
    pl_actor(player)->hp = pl_actor(player)->hp_max = 100;
  }

  // The action from its first frame, under the current weapon.
  void begin(uint8_t action, uint8_t combo_step = 0) {
    pl_action_start(player, action, combo_step);
    pltest::g_motion_starts.clear();
  }
  // One frame of the action: track 0 at the frame, ended or not, with the events.
  int32_t frame_at(int32_t frame, bool ended = false, uint32_t events = 0) {
    motion_script(frame, ended, events);
    return pl00_action_step(player);
  }
  uint8_t hit_kind() const { return pl_actor(player)->action_code; }
  uint32_t starts_of(uint32_t motion_id) const {
    uint32_t n = 0;
    for (const pltest::MotionStart& s : pltest::g_motion_starts) n += s.motion_id == motion_id;
    return n;
  }

  static constexpr uint32_t kHeapBytes = 0x100000;
};

}  // namespace herotest
