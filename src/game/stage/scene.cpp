// The stage scene's record, its stage data, reset, variant, cast-shadows word and the pass
// queries the object and player steps read.
#include "game/stage/scene.h"

#include <cstring>

#include "class/c_cloth.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

constexpr uint16_t kAreaBuiltinList = 0x00f;
constexpr uint32_t kItemLimit = 4096;  // a list without its end item stops here
constexpr int kLineNoScene = 9201;
constexpr int kLineCallbacksFull = 9202;
constexpr const char* kModule = "c_scrfx";

StageScene* g_scene = nullptr;
uint32_t g_generation = 0;
ReceiverPartCallback g_callbacks[kSceneCallbackMax] = {};

// The answer of a pass query over the item types first..first+3.
uint32_t pass_mode(uint32_t first) {
  const StageScene* s = stage_scene();
  // No scene, no item list or shadows switched off all answer 0.
  if (s == nullptr || s->items == 0 || s->cast_shadows_off != 0) return 0;
  const auto* item = emu::to_ptr<const SceneEffectItem>(s->items);
  uint32_t mode = 0;
  for (uint32_t n = 0; n < kItemLimit && item[n].type != kSceneItemEnd; ++n) {
    const uint32_t t = item[n].type;
    // The last matching item wins. With first = 3, types 3 and 5 give 4 while 4 and 6 give 2, so a
    // list of 3 then 4 answers 2.
    if (t == first || t == first + 2) mode = 4;
    if (t == first + 1 || t == first + 3) mode = 2;
  }
  return mode;
}

}  // namespace

// Creates the record on first use and again whenever the console static generation changes, since
// the old pointer belongs to the earlier generation. A new record is zeroed before its variant is
// set. Callers must handle null.
StageScene* stage_scene() {
  if (g_scene != nullptr && g_generation == emu::console_static_generation()) return g_scene;
  g_scene = static_cast<StageScene*>(emu::console_static_bytes(sizeof(StageScene), 16));
  g_generation = emu::console_static_generation();
  if (g_scene == nullptr) {
    DbgReportOnce(kModule, kLineNoScene);
    return nullptr;
  }
  std::memset(static_cast<void*>(g_scene), 0, sizeof(StageScene));
  g_scene->variant = kSceneVariantReset;
  return g_scene;
}

SceneEffectItem scene_caster_item(uint32_t type, uint32_t key) {
  SceneEffectItem i{};
  i.type = type;
  i.key = key;
  i.pos[0] = 384.0f;
  i.pos[1] = 768.0f;
  i.pos[2] = 384.0f;
  i.fov = 1.0f;
  i.colour = 0x60808080;
  return i;
}

// Returns a 1-based index, leaving 0 to mean no callback. Registering the same function again
// gives back its first index.
uint32_t scrfx_callback_register(ReceiverPartCallback fn) {
  if (fn == nullptr) return 0;
  for (uint32_t i = 0; i < kSceneCallbackMax; ++i) {
    if (g_callbacks[i] == fn) return i + 1;
    // Slots fill in order and are not freed, so the first empty one proves that fn is not stored
    // further on.
    if (g_callbacks[i] == nullptr) {
      g_callbacks[i] = fn;
      return i + 1;
    }
  }
  DbgReportOnce(kModule, kLineCallbacksFull);
  return 0;
}

ReceiverPartCallback scrfx_callback(uint32_t index) {
  return index >= 1 && index <= kSceneCallbackMax ? g_callbacks[index - 1] : nullptr;
}

void scrfx_set_stage_data(uint32_t items, uint32_t waters, uint32_t callback) {
  StageScene* s = stage_scene();
  if (s == nullptr) return;
  s->items = items;
  s->waters = waters;
  s->callback = callback;
  // The water code keeps its own list, so it is set together with the scene's copy.
  water_surface_list_set(emu::to_ptr<WaterSurface>(waters));
}

// Returns the scene to its state before any stage data, so stage data must be set after this call,
// not before.
void scr_scene_reset() {
  StageScene* s = stage_scene();
  if (s == nullptr) return;
  s->items = s->waters = s->callback = 0;
  water_surface_list_set(nullptr);
  s->restricted = 0;
  s->band = 0;
  s->cast_shadows_off = 0;
  cloth_set_wind_strength(1.0f);
  s->variant = kSceneVariantReset;
  // The receivers and caster targets lay in the last area's work heap.
  s->receivers[0].enabled = s->receivers[1].enabled = 0;
  s->caster_room = 0;
  // Comes after items is cleared, or the built-in list would be lost. Its types 4 and 8 are ones
  // pass_mode answers with 2, for pass A and pass B respectively.
  if (g_AreaState.area == kAreaBuiltinList) {
    s->builtin[0] = scene_caster_item(4, 1);
    s->builtin[1] = scene_caster_item(8, 1);
    s->builtin[2] = SceneEffectItem{};
    s->items = emu::to_addr(s->builtin);
  }
}

void scrfx_reset() { scr_scene_reset(); }

void scrfx_select_variant(uint32_t v) {
  // Only the low byte is kept: 0x102 selects variant 2.
  if (StageScene* s = stage_scene()) s->variant = v & 0xff;
}

void scrfx_cast_shadows_off(uint32_t v) {
  if (StageScene* s = stage_scene()) s->cast_shadows_off = v;
}

// Pass A covers item types 3 to 6, and pass B below covers 7 to 10.
uint32_t scrfx_pass_a_mode() { return pass_mode(3); }
uint32_t scrfx_pass_b_mode() { return pass_mode(7); }
