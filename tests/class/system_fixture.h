#pragma once
// A started system object over cleared console memory, with only the hooks a test installs.
#include <gtest/gtest.h>

#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_task.h"
#include "emu/memory/console_memory.h"

namespace test {

inline void system_task_exit(void*) { task_exit(); }

class SystemTest : public ::testing::Test {
 protected:
  // Starts the system with these hooks (nothing else of the game layer is called).
  void start(const SysGameHooks& hooks = {}) {
    emu::mem_clear_all();
    g_System = SystemObject{};
    sys_set_game_hooks(hooks);
    sys_set_skip_draw_hook(nullptr);
    sys_init();
  }
  // One host frame after the first: the buffer index toggles, then the frame and its end.
  void host_frame() {
    g_System.buffer_index ^= 1;
    sys_frame();
    sys_frame_end();
  }
  void TearDown() override {
    // Restarting every slot ends whatever thread it still holds.
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, system_task_exit);
    task_dispatch();
    task_init();
    sys_set_game_hooks({});
    sys_set_skip_draw_hook(nullptr);
  }
};

}  // namespace test
