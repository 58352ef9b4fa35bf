// The stage scene's set-up once an area's stage models exist: the screen drops' packets, the
// receiver models and the caster-target packets in one block of the work heap, and the water
// grids. Every need is counted before anything is laid: a receiver that does not fit stays
// disabled, and without room for the caster targets the cast-shadow items draw nothing.
#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "game/stage/view.h"
#include "game/stage/water.h"

namespace {

constexpr uint32_t kBlockMargin = 128;
constexpr uint32_t kQw = 16;
constexpr uint32_t kPartBytes = 400, kPartsSlack = 32, kPairBytes = 8;
constexpr uint32_t kCasterTargetBytes = 8 * 40 * kQw + kQw;  // eight packets, aligned
constexpr const char* kModule = "c_scrfx";
constexpr int kLineNoRoom = 9204;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }

// The bytes a receiver of the model lays out (its parts, two shared quadwords, its descriptor
// pairs, then per buffer and part a material reference, per packet a texture reference and the
// batches, and the return tag), alignment included.
uint32_t receiver_need(const Model* twin) {
  uint32_t need = kQw + twin->part_count * kPartBytes + kPartsSlack + 2 * kQw;
  uint32_t chains = 0;
  for (uint32_t p = 0; p < twin->part_count; ++p) {
    const ModelPart* part = model_part(twin, p);
    const ModelPartRecord* r = model_part_record(part);
    need += r->strip_count * kPairBytes;
    const auto* d = emu::to_ptr<const StripDescriptor>(r->strips);
    chains += 2 * kQw;
    for (uint32_t s = 0; d != nullptr && s < r->strip_count; ++s)
      chains += kQw + scr_batch_count(d[s].vertex_count) * stage_words::kBatchQw * kQw;
  }
  return align16(need) + 2 * chains;
}

// Areas that draw no receivers, or none for stage model 1.
bool receiver_excluded(uint16_t area, uint32_t i) {
  switch (area) {
    case 0x054:
    case 0x103:
    case 0x504:
    case 0x700:
    case 0x710:
      return true;
    case 0x910:
      return i == 1;
    default:
      return false;
  }
}

// Areas whose receivers lie at the resident top instead of the work heap.
bool receiver_resident(uint16_t area) { return area == 0x70b || area == 0x80b || area == 0x911; }

}  // namespace

void scrfx_setup() {
  StageScene* s = stage_scene();
  if (s == nullptr) return;
  for (SceneReceiverModel& r : s->receivers) receiver_disable(&r);
  s->caster_room = 0;
  // 1. The screen drops.
  scrfx_drops_setup(&s->screen);
  // 2. The block: the work heap's largest free block less a margin.
  HeapAllocator* heap = scrfx_heap();
  const uint32_t largest = heap ? heap_largest_free(heap) : 0;
  const uint32_t size = largest > kBlockMargin ? (largest - kBlockMargin) & ~15u : 0;
  void* block = size != 0 ? heap_alloc(heap, size, 16) : nullptr;
  const uint32_t start = emu::to_addr(block), end = block ? start + size : 0;
  uint32_t at = start;
  // 3. The receivers.
  const uint16_t area = g_AreaState.area;
  for (uint32_t i = 0; i < kStageSlotCount; ++i) {
    const StageModel* sm = scr_slot_model(i);
    // A stage model without its model data has no parts to receive the casters' images.
    if (sm == nullptr || sm->base.chunk == 0 || s->items == 0 || receiver_excluded(area, i))
      continue;
    const Model* twin = &sm->base;
    const uint32_t need = receiver_need(twin);
    auto* textures = emu::to_ptr<TextureRecord>(twin->texture_set);
    if (receiver_resident(area)) {
      const uint32_t top = align16(g_System.resident_top);
      if (top == 0 || !emu::mem_range_ok(top, need)) {
        DbgReportOnce(kModule, kLineNoRoom);
        continue;
      }
      sys_set_resident_top(
          receiver_construct(&s->receivers[i], twin, twin->chunk, textures, top, &s->restricted));
      continue;
    }
    if (block == nullptr || align16(at) + need > end) {
      DbgReportOnce(kModule, kLineNoRoom);
      continue;
    }
    at = receiver_construct(&s->receivers[i], twin, twin->chunk, textures, align16(at),
                            &s->restricted);
  }
  // 4. The caster targets behind them; the rest of the block goes back to the heap.
  const ViewObject* view = view_object();
  if (block != nullptr && view != nullptr && at + kCasterTargetBytes <= end) {
    const uint32_t packets[2] = {emu::to_addr(&view->packets[0]), emu::to_addr(&view->packets[1])};
    at = caster_target_packets_build(&s->casters, at, packets);
    s->caster_room = 1;
  } else {
    s->casters = CasterTargetPackets{};
    if (s->items != 0) DbgReportOnce(kModule, kLineNoRoom);
  }
  if (block != nullptr) heap_trim(heap, block, end - align16(at));
  // 5. The water grids.
  water_surface_list_set(emu::to_ptr<WaterSurface>(s->waters));
  water_surfaces_setup();
}
