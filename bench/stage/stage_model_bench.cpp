// One frame of a 500-part stage model slot: lights, culling, program modes and the part chains
// into the slot's list, with all parts opaque or with a tenth of them sorted into draw list 1
// and two stage lights.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/draw_lists.h"
#include "game/stage/light.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

// Fixed console addresses, written directly and not allocated: the chunk has 0x01600000 bytes
// before it would run into the slots.
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kLightsAt = 0x00100000;
constexpr uint32_t kSlotsAt = 0x01800000;
constexpr int kParts = 500;

// At file scope because slots() hands out its address, which has to outlive the call.
uint8_t g_count = 0;
StageSlotTable slots() { return {emu::to_ptr<StageSlot>(kSlotsAt), &g_count}; }

// Returns null once the state has been marked as skipped, so the caller only has to return.
StageModel* build(benchmark::State& state, bool mixed) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init() || view_object() == nullptr) {
    state.SkipWithError("console memory full");
    return nullptr;
  }
  sys_arena_select();
  g_count = 0;
  stage_slots_set_source(slots);
  Vu0ClipPlaneMatrix = Mat4{};
  fixture::ModelChunkSpec spec;
  spec.parts.resize(kParts);
  for (int i = 0; i < kParts; ++i) {
    spec.parts[size_t(i)].strips = {fixture::strip_spec(24), fixture::strip_spec(24)};
    // Parts 0, 10, 20 and so on, 50 of the 500.
    if (mixed && i % 10 == 0) spec.parts[size_t(i)].flags = 0x1 | 0x1000;
  }
  const fixture::Bytes b = fixture::stage_model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), b.data(), b.size());
  if (!model_chunk_check(kChunkAt, uint32_t(b.size())) ||
      scr_model_build(0, kChunkAt, 0, kChunkAt + uint32_t(b.size())) == 0) {
    state.SkipWithError("chunk refused");
    return nullptr;
  }
  StageModel* m = scr_slot_model(0);
  for (int i = 0; i < kParts; ++i) {
    // The built model's own records are overwritten, hence the cast. The parts end up in a row at
    // z 500 with x from 0 to 4990; at radius 8 and 10 units apart, neighbours overlap.
    auto* r = const_cast<ModelPartRecord*>(model_part_record(model_part(&m->base, uint32_t(i))));
    r->centre[0] = float(i * 10);
    r->centre[2] = 500.0f;
    r->radius = 8.0f;
  }
  g_LightManager = LightManager{};
  light_manager_clear();
  // The set that is loaded is four zero bytes, so the lights that differ between the two runs are
  // the dynamic ones added below.
  std::memset(emu::to_ptr<uint8_t>(kLightsAt), 0, 4);
  light_set_load(kLightsAt, 4);
  if (mixed) {
    // Both lights stand at the z of the row of parts, one near its start and one at x 3000, beside
    // part 300.
    light_dynamic_add(100, 0, 500, 0xffffff, 50, 100, 60000, kDynamicLightsStage);
    light_dynamic_add(3000, 0, 500, 0xff8040, 80, 100, 60000, kDynamicLightsStage);
  }
  return m;
}

void BM_StageSlotDraw(benchmark::State& state) {
  const bool mixed = state.range(0) != 0;
  if (build(state, mixed) == nullptr) return;
  ViewObject* view = view_object();
  for (auto _ : state) {
    // The arena and the chains are set up again on every pass, so a frame starts from fresh lists
    // and does not append to the tags of the one before.
    sys_arena_select();
    ot_begin_frame(0);
    for (uint32_t k = 0; k < 3; ++k)
      sys_dma_chain_init(draw_list(&view->draw_lists, k, 0), kDrawListTags);
    sys_dma_chain_init(reinterpret_cast<DmaTag*>(stage_slot(0)->tags[0]), kStageSlotTags);
    scr_slot_draw(0);
    benchmark::ClobberMemory();
  }
  // The source is a function of this benchmark over its own count, so it is taken out again when
  // the run is done.
  stage_slots_set_source(nullptr);
}
BENCHMARK(BM_StageSlotDraw)->Arg(0)->Arg(1)->ArgName("mixed")->Unit(benchmark::kMicrosecond);

}  // namespace
