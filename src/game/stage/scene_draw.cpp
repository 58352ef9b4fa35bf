// The stage scene's frame: the area rules, then the screen chain, the wave step, the effect
// items and the water surfaces.
#include "class/c_pause.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "game/stage/area_state.h"
#include "game/stage/scene_passes.h"
#include "game/stage/stage_frame.h"
#include "game/stage/water.h"

namespace {

constexpr uint32_t kAEventRuns = 0x40000000;  // state word A
constexpr uint32_t kANoScene = 0x4;
constexpr uint32_t kCNoScene = 0x2000000;  // state word C
constexpr uint32_t kCWaterOnTop = 0x1000000;
constexpr uint32_t kCNoWater = 0x20000;
constexpr uint32_t kC001Set = 0x200000, kC001Clear = 0x40000;
constexpr uint16_t kFrameFrom = 2580, kFrameTo = 3030;
constexpr uint32_t kItemLimit = 4096;

uint32_t item_count(const SceneEffectItem* items) {
  uint32_t n = 0;
  while (n < kItemLimit && items[n].type != kSceneItemEnd) ++n;
  return n;
}

// Area 0x203 switches its first two items by the event and its frame.
void area_203_items(StageScene* s) {
  auto* items = emu::to_ptr<SceneEffectItem>(s->items);
  // A list shorter than two items would lose its end item.
  if (items == nullptr || item_count(items) < 2) return;
  if (!(state_word_a() & kAEventRuns)) {
    items[0].type = items[1].type = kSceneItemOff;
    return;
  }
  const EventClock e = scene_event_clock();
  if (e.list != 0 || e.number != 0) return;
  items[0].type = 3;
  items[1].type = (e.frame >= kFrameFrom && e.frame <= kFrameTo) ? 7 : kSceneItemOff;
}

uint32_t water_layer(uint16_t area) {
  if (area == 0x110) return kSceneWaterLayerLow;
  if (area == 0x711 && (state_word_a() & kAEventRuns)) return kSceneWaterLayerLow;
  return kSceneWaterLayer;
}

}  // namespace

uint64_t scene_display_frame(uint32_t buffer) {
  return (buffer & 1 ? 0x80008ull : 0x80000ull) | (uint64_t(0xff000000u) << 32);
}

void scrfx_draw() {
  StageScene* s = stage_scene();
  if (s == nullptr) return;
  const uint16_t area = g_AreaState.area;
  if (area == 0x203) area_203_items(s);
  if ((sys_state_c() & kCNoScene) || (state_word_a() & kANoScene)) return;
  if (area == 0x001) {
    sys_state_c() = (sys_state_c() | kC001Set) & ~kC001Clear;
    s->cast_shadows_off = 0;
  }
  uint32_t layer = water_layer(area);
  const uint32_t b = g_System.buffer_index & 1;
  scene_screen_chain(s, b);
  if ((sys_state_c() & kCWaterOnTop) && layer == kSceneWaterLayer) layer = kSceneWaterLayerTop;
  water_surfaces_step();
  scene_items_draw(s, b);
  if (s->waters != 0 && !(sys_state_c() & kCNoWater)) scene_waters_draw(s, b, layer);
}
