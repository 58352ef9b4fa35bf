// Registering a 64-texture set with its palettes and uploading it at once through the image
// transfer, then releasing it: the cost an area load pays per set.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kSetAt = 0x00200000;

void BM_RegisterAndUpload64(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory");
    return;
  }
  vram_init();
  vram_clut_area_define(1, 0xf80, 0x180);
  vram_tex_area_define(1, 0x2480, 0x1b80, 1);
  fixture::TexSetSpec spec;
  for (int i = 0; i < 64; ++i) spec.textures.push_back({5, 5, 19, 0, 1});  // 32 x 32, 8-bit
  const fixture::Bytes set = fixture::texture_set(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kSetAt), set.data(), set.size());
  for (auto _ : state) {
    TextureRecord* r = vram_register_set(emu::to_ptr<uint8_t>(kSetAt), 1, 0x10, kVramUploadNow);
    benchmark::DoNotOptimize(r);
    vram_unregister_set(r);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RegisterAndUpload64)->Unit(benchmark::kMicrosecond);

}  // namespace
