// A game-side frame as a busy area makes it: 30 objects with 48-joint models posed and drawn, 10
// of them with point chains, one cloth, the ordering table sent through the DMA and VIF
// interpreters and the micro-program draws to a device that only counts what it is handed.
// Beside it a plain memcpy of the bytes the chain moves: the GS side's share against it is the
// figure to watch, with the frame's CPU time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../tests/emu/render/gs_chain_builder.h"
#include "../support/counting_device.h"
#include "base/calc.h"
#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_pchain.h"
#include "class/c_prim_list.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/vertex_manager.h"
#include "emu/memory/console_loads.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/vertex/vertex_manager_impl.h"
#include "emu/vif/vif1.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace {

constexpr int kKinds = 5;  // models of five kinds, six objects each
constexpr int kObjects = 30;
constexpr int kChained = 10;
constexpr int kJoints = 48;
constexpr int kParts = 32;
constexpr int kClothSide = 32;

using bench::thread_cpu_seconds;

// Hands out console memory from a start address, 16-byte aligned, zero-filled.
class Carver {
 public:
  explicit Carver(uint32_t at) : at_(at) {}
  uint32_t take(uint32_t bytes) {
    const uint32_t at = at_;
    at_ = (at_ + bytes + 15) & ~15u;
    std::memset(emu::to_ptr<uint8_t>(at), 0, bytes);
    return at;
  }

 private:
  uint32_t at_;
};

fixture::ModelChunkSpec kind_spec(int kind) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(kParts);
  for (int p = 0; p < kParts; ++p) {
    spec.parts[p].strips = {fixture::strip_spec(uint16_t(20 + 4 * kind)),
                            fixture::strip_spec(uint16_t(12 + 2 * (p % 4))),
                            fixture::strip_spec(uint16_t(8 + kind))};
  }
  for (int j = 0; j < kJoints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 1.5f, -4.0f, 0.5f});
  return spec;
}

Model* place(Carver& mem, const fixture::Bytes& chunk_bytes) {
  const uint32_t chunk = mem.take(uint32_t(chunk_bytes.size()));
  std::memcpy(emu::to_ptr<uint8_t>(chunk), chunk_bytes.data(), chunk_bytes.size());
  Model* m = emu::to_ptr<Model>(mem.take(sizeof(Model)));
  const uint32_t buffer = mem.take(model_buffer_size(chunk));
  model_init(m, chunk, nullptr, buffer, 0);
  return m;
}

// Tags and bytes a walk of the chain from first moves (tags, their data and the data of ref
// tags), following next, call and ret as the channel does.
struct ChainSize {
  uint64_t tags = 0, bytes = 0;
};
ChainSize measure_chain(uint32_t first) {
  ChainSize size;
  uint32_t at = first, calls[8] = {};
  int depth = 0;
  while (at != 0 && size.tags < 10'000'000) {
    const DmaTag tag{EmuLoad64(at), EmuLoad64(at + 8)};
    ++size.tags;
    size.bytes += 16 + uint64_t(tag.qwc()) * 16;
    const uint32_t after_data = at + 16 + tag.qwc() * 16;
    switch (tag.id()) {
      case DmaTagId::Cnt:
        at = after_data;
        break;
      case DmaTagId::Next:
        at = EmuDmaResolveAddress(tag.addr());
        break;
      case DmaTagId::Ref:
      case DmaTagId::Refe:
        at += 16;  // the data lie elsewhere
        break;
      case DmaTagId::Call:
        if (depth < 8) calls[depth++] = after_data;
        at = EmuDmaResolveAddress(tag.addr());
        break;
      case DmaTagId::Ret:
        at = depth > 0 ? calls[--depth] : 0;
        break;
      default:
        at = 0;
        break;
    }
  }
  return size;
}

struct Scene {
  std::vector<Model*> objects;
  std::vector<PointChain*> chains;
  ClothGrid* cloth = nullptr;
  int16_t turn = 0;

  // The game side: posing, secondary motion and the packets of every object.
  void game_step() {
    sys_arena_select();
    ot_begin_frame(0);
    prim_lists_init();
    turn = int16_t((turn + 5) & 0xfff);
    for (size_t i = 0; i < objects.size(); ++i) {
      const Vec4 at{float(i % 6) * 40.0f, 0.0f, float(i / 6) * 40.0f + 100.0f, 1.0f};
      model_compute_world_matrices(objects[i], at, AngleVec{0, int16_t(turn + 100 * i), 0});
    }
    for (PointChain* c : chains) pchain_simulate(c, 0);
    if (cloth) cloth_update(cloth);
    for (Model* m : objects) {
      model_select_frame_buffer(m);
      model_draw(m, nullptr);
    }
  }
};

void BM_BusyAreaFrame(benchmark::State& state) {
  emu::mem_clear_all();
  EmuGsReset();
  EmuVu1Reset();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory full");
    return;
  }
  EmuInitMicroProgramTags();
  Vu0IdentityMatrix(CameraScreenMatrix);
  Vu0IdentityMatrix(CameraClipMatrix);
  scene_sway.output_a = Vec4{0.2f, 0.0f, 0.1f, 0.0f};

  bench::CountingRig rig;
  if (const char* failed = rig.open(640, 480)) {
    state.SkipWithError(failed);
    return;
  }
  bench::CountingDevice* device = rig.device.get();
  GsRenderer* rm = rig.rm.get();
  VertexManagerImpl vertices;
  if (vertices.OnDeviceCreated(device) != 0) {
    state.SkipWithError("vertex manager not created");
    return;
  }
  g_vertex_manager = &vertices;

  Carver mem(0x00200000);
  Scene scene;
  sys_arena_select();
  ot_begin_frame(0);
  std::vector<fixture::Bytes> kinds;
  for (int k = 0; k < kKinds; ++k) kinds.push_back(fixture::model_chunk(kind_spec(k)));
  for (int i = 0; i < kObjects; ++i) scene.objects.push_back(place(mem, kinds[i % kKinds]));
  for (int i = 0; i < kChained; ++i) {
    auto* chain = emu::to_ptr<PointChain>(mem.take(sizeof(PointChain)));
    const uint32_t buffer = mem.take(uint32_t(pchain_buffer_size(0, 3)));
    pchain_setup(chain, buffer, scene.objects[size_t(i)], 0, 3, 0);
    scene.chains.push_back(chain);
  }
  {
    fixture::ModelStripSpec strip;
    strip.vertices = kClothSide * kClothSide;
    strip.morph_targets = 1;
    for (int r = 0; r < kClothSide; ++r)
      for (int c = 0; c < kClothSide; ++c)
        strip.positions.insert(strip.positions.end(),
                               {10.0f * c, 10.0f * (kClothSide - 1 - r), 0.0f});
    fixture::ModelChunkSpec spec;
    spec.parts[0].strips = {strip};
    spec.parts[0].flags = kClothPartRecordFlag;
    Model* garment = place(mem, fixture::model_chunk(spec));
    auto* set = emu::to_ptr<ClothSet>(mem.take(sizeof(ClothSet)));
    const uint32_t grids = mem.take(uint32_t(cloth_measure_parts(garment)) + 64);
    cloth_setup(set, grids, garment, 0, 0, 0);
    scene.cloth = emu::to_ptr<ClothGrid>(model_part(garment, 0)->cloth_grid);
    cloth_write_vertices(scene.cloth);
  }
  // The frame's drawing context, as the system's packets set it before the models: it stays.
  {
    test::GsChainBuilder c(mem.take(4096));
    c.ad({{gsreg::kFrame_1, 10ull << 16},
          {gsreg::kZbuf_1, 88ull | 1ull << 24},
          {gsreg::kXyoffset_1, 0x8000ull | 0x8000ull << 32},
          {gsreg::kScissor_1, 639ull << 16 | 479ull << 48},
          {gsreg::kTest_1, 0x50000}});
    c.end();
    test::walk_vif1_chain(c.start());
  }
  // The view packet of the frame sets the vertex buffer base before any model, and it stays.
  const uint32_t view = mem.take(16);
  const uint32_t base_code = VifCode::make(VifCmd::Base, 648).raw;
  std::memcpy(emu::to_ptr<uint8_t>(view), &base_code, 4);
  EmuVif1Process(view, 1, 0, 0);
  // The area's load queued its models' vertex types: they are prepared by the first frame sent.
  auto gs_step = [&] {
    device->begin_scene();
    rm->RenderBeginFrame();
    sys_ot_send(0);
    rm->RenderEndFrame();
    device->end_scene();
  };
  gs_step();
  scene.game_step();
  const ChainSize size = measure_chain(emu::to_addr(ot_table(0)));
  gs_step();
  const uint64_t draws_before = device->draws;

  double game = 0, gs = 0;
  for (auto _ : state) {
    const double t0 = thread_cpu_seconds();
    scene.game_step();
    const double t1 = thread_cpu_seconds();
    gs_step();
    const double t2 = thread_cpu_seconds();
    game += t1 - t0;
    gs += t2 - t1;
  }
  g_vertex_manager = nullptr;

  // The reference: the same bytes copied once, as often.
  std::vector<uint8_t> from(size.bytes), to(size.bytes);
  const int rounds = 200;
  const double c0 = thread_cpu_seconds();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  const double copy = (thread_cpu_seconds() - c0) / rounds;

  const double frames = double(state.iterations());
  state.counters["cpu_ms_per_frame"] = (game + gs) / frames * 1e3;
  state.counters["game_side_ms"] = game / frames * 1e3;
  state.counters["gs_side_ms"] = gs / frames * 1e3;
  state.counters["gs_share"] = gs / (game + gs);
  state.counters["chain_tags"] = double(size.tags);
  state.counters["chain_MB"] = double(size.bytes) / 1e6;
  state.counters["gs_in_memcpys"] = gs / frames / copy;
  state.counters["draws_per_frame"] = double(device->draws - draws_before) / frames;
  state.counters["prepared_strips"] = double(vertices.registry().size());
}
BENCHMARK(BM_BusyAreaFrame)->Unit(benchmark::kMillisecond);

}  // namespace
