// One game frame (sys_frame and sys_frame_end, as the host runs them after the first) with the
// game layer's hooks installed and the root task sleeping: the system object's own cost per
// frame, the packets, the layer markers, the 2D lists and the task hand-over included.
#include <benchmark/benchmark.h>

#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_task.h"
#include "emu/memory/console_memory.h"
#include "shell/system_hooks.h"

namespace {

void stopper(void*) { task_exit(); }

void BM_IdleGameFrame(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  AppInstallSystemHooks();
  // No data folder here: the resident file is not loaded.
  SysGameHooks hooks = sys_game_hooks();
  hooks.res_load_resident = nullptr;
  sys_set_game_hooks(hooks);
  sys_init();
  sys_frame_end();
  for (auto _ : state) {
    g_System.buffer_index ^= 1;
    sys_frame();
    sys_frame_end();
  }
  for (int s = 0; s < kTaskSlots; ++s) task_start(s, stopper);
  task_dispatch();
  task_init();
}
BENCHMARK(BM_IdleGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
