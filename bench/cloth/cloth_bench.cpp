// One step of a 32 x 32 cloth grid under the solver of the player's garment, with the scene's
// wind blowing and the top rows held to a moving skin.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00400000;
constexpr uint32_t kBufferAt = 0x00500000;
constexpr uint32_t kSetAt = 0x00700000;
constexpr int kSide = 32;

Model* build() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return nullptr;
  sys_arena_select();
  ot_begin_frame(0);
  fixture::ModelStripSpec strip;
  strip.vertices = kSide * kSide;
  strip.morph_targets = 1;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      strip.positions.insert(strip.positions.end(), {10.0f * c, 10.0f * (kSide - 1 - r), 0.0f});
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips = {strip};
  spec.parts[0].flags = kClothPartRecordFlag;
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  return m;
}

void BM_ClothUpdateSolverB32x32(benchmark::State& state) {
  Model* m = build();
  if (!m) {
    state.SkipWithError("console memory full");
    return;
  }
  ClothSet* set = emu::to_ptr<ClothSet>(kSetAt);
  cloth_setup(set, kSetAt + 16, m, 0, 0, 0);  // class 0 kind 0: the player's garment
  ClothGrid* grid = emu::to_ptr<ClothGrid>(model_part(m, 0)->cloth_grid);
  scene_sway.output_a = Vec4{0.3f, 0.0f, 0.2f, 0.0f};
  cloth_write_vertices(grid);  // initialised and settled by its first frame
  Mat4* skin = emu::to_ptr<Mat4>(m->buffer[0].skinning);
  float t = 0.0f;
  for (auto _ : state) {
    skin[0].row[3].x = (t += 0.01f);
    cloth_update(grid);
    benchmark::ClobberMemory();
  }
  scene_sway = SwayOscillator{};
}
BENCHMARK(BM_ClothUpdateSolverB32x32)->Unit(benchmark::kMicrosecond);

}  // namespace
