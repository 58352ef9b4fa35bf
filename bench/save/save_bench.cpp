// One slot save into a whole save file on the disk: the block, header and directory written to
// a copy of the file, the file before it kept as the previous save, the copy flushed and renamed
// over the file, in milliseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/menu/mc_layer.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"

namespace fs = std::filesystem;

namespace {

int32_t run(int32_t (*sequence)()) {
  int32_t done = 0;
  for (int k = 0; !done && k < 100; ++k) done = sequence();
  return g_SaveLoad.error_mode == 0;
}

int32_t write_slot_3() { return save_write_slot(3); }

void BM_SaveOneSlot(benchmark::State& state) {
  char pattern[] = "/tmp/vdr3_save_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  fs::create_directories(dir / "SAVE");
  setenv("VDR3_SAVE", dir.c_str(), 1);
  emu::mem_clear_all();
  mc_init();
  while (mc_op_call(kMcOpGetInfo, 0, 0) == 1) {
  }
  g_SaveLoad = SaveLoadRecord{};
  save_buffers_clear();
  if (!run(save_file_create) || !run(save_read_header) || !run(save_read_directory)) {
    state.SkipWithError("no save file");
    return;
  }
  for (auto _ : state) {
    if (!run(write_slot_3)) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  unsetenv("VDR3_SAVE");
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveOneSlot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
