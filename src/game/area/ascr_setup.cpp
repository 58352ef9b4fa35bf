/*
 * Turns the constant tables of area scripts into blocks of console memory and hands their
 * addresses to the services. These blocks are remembered in one list keyed by source address, so a
 * repeated set-up gets the same block until the console generation changes. The water lists follow
 * the same generation rule but are cached in a structure the caller owns. When memory runs out, 0
 * or null is passed on. Ambient sounds are started by one call and then requested again by another
 * to keep them going.
 */
#include "game/area/ascr_setup.h"

#include <cstring>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/area_control/area_mode_view.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "game/trigger/triggers.h"
#include "sdk/vu0_types.h"

namespace {

constexpr uint32_t kAmbientUnplaced = 0x20, kAmbientPlaced = 0, kAmbientKeep = 4;

struct Copy {
  const void* data;
  uint32_t addr;
};
// One entry per constant table of the scripts ever handed over: their number is fixed by the
// program, but a long game visits areas enough to hold a few hundred, so the list is not capped.
std::vector<Copy> g_copies;
uint32_t g_generation = ~0u;

const AreaEntryPoint kNoEntry{};

void ambient_request(const AreaAmbientSound& s, uint32_t flags) {
  // The sound layer reads a placed source as a position vector.
  Vec4 at{s.position[0], s.position[1], s.position[2], s.range};
  se_request(s.id, ascr_ambient_param(s), s.placed ? &at : nullptr, flags, 0, 0, 0);
}

}  // namespace

int32_t ascr_ambient_param(const AreaAmbientSound& s) {
  // Area code 0x102 with index 3 gives 0x1023; an index above 15 would run into the area's digits.
  return int32_t(uint32_t(g_AreaState.area) << 4) + s.index;
}

uint8_t ascr_current_door() { return g_AreaState.door; }

namespace {

// The console block made for `key` in this console generation; a fresh one of `bytes` (zeroed,
// for `fill` to write) the first time. 0 when console memory is full.
template <typename Fill>
uint32_t console_block(const void* key, uint32_t bytes, Fill fill) {
  // Addresses noted under an earlier generation no longer stand for these copies, so the whole
  // list is dropped before the search.
  if (g_generation != emu::console_static_generation()) {
    g_copies.clear();
    g_generation = emu::console_static_generation();
  }
  // The source address alone is the key: neither size nor contents are compared, so the source
  // must be a lasting constant.
  for (const Copy& c : g_copies)
    if (c.data == key) return c.addr;
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
  // Nothing is noted on failure, so the next call tries again.
  if (!block) return 0;
  std::memset(block, 0, bytes);
  fill(block);
  g_copies.push_back(Copy{key, emu::to_addr(block)});
  return g_copies.back().addr;
}

}  // namespace

uint32_t ascr_console_copy(const void* data, uint32_t bytes) {
  return console_block(data, bytes, [&](uint8_t* block) { std::memcpy(block, data, bytes); });
}

void ascr_setup_begin() {
  g_AreaState.step = 1;
  for (uint8_t& b : g_AreaState.script_bytes) b = 0;
}

const AreaEntryPoint* ascr_entry(const AreaEntryPoint* entries, size_t count, uint8_t door) {
  return door < count ? &entries[door] : &kNoEntry;
}

void ascr_register_triggers(const TriggerRecord* list, uint32_t bytes) {
  trigger_list_register(&g_MapTriggers, ascr_console_copy(list, bytes));
}

void ascr_install_controllers(const ControllerDescriptor* list, uint32_t bytes, uint32_t count) {
  const uint32_t addr = ascr_console_copy(list, bytes);
  // An address of 0 goes with a count of 0, so the installer is not told of descriptors that have
  // no block.
  controllers_install(addr, addr ? count : 0);
}

void ascr_set_exit_hooks(const AreaExitHookTable& table) {
  g_AreaState.exit_hooks = ascr_console_copy(&table, sizeof(table));
}

void ascr_set_view(const TriggerView& view) {
  // The record the area hands over is its trigger view table: a blank entry 0, then the view.
  constexpr uint32_t kBytes = kAreaViewEntries * sizeof(TriggerView);
  // The view is copied into the second entry and the others stay zero. Its address is the key here
  // too, so the same object must not also go through ascr_console_copy: whichever ran first would
  // decide the layout both get.
  area_mode_view_set(console_block(&view, kBytes, [&](uint8_t* block) {
    std::memcpy(block + sizeof(TriggerView), &view, sizeof(view));
  }));
}

void ascr_ambient_start(const AreaAmbientSound* sounds, size_t count) {
  for (size_t i = 0; i < count; ++i)
    ambient_request(sounds[i], sounds[i].placed ? kAmbientPlaced : kAmbientUnplaced);
}

void ascr_ambient_keep(const AreaAmbientSound* sounds, size_t count) {
  for (size_t i = 0; i < count; ++i) ambient_request(sounds[i], kAmbientKeep);
}

WaterSurface* ascr_water_list(AscrWaterList& cache, const AscrWaterBox* boxes, uint32_t count,
                              uint32_t kind) {
  // A cached list is returned as it stands, without looking at the boxes. A failed attempt leaves
  // the list null, so the next call tries again.
  if (cache.list && cache.generation == emu::console_static_generation()) return cache.list;
  // Three boxes make four records; the fourth stays zero from the memset and ends the list.
  const uint32_t bytes = uint32_t(sizeof(WaterSurface) * (count + 1));
  auto* list = static_cast<WaterSurface*>(emu::console_static_bytes(bytes, 16));
  cache.generation = emu::console_static_generation();
  cache.list = list;
  if (!list) return nullptr;
  std::memset(list, 0, bytes);
  for (uint32_t i = 0; i < count; ++i) {
    // Draw mode, grid and wave values are not set in this form and stay 0.
    list[i].kind = kind;
    std::memcpy(list[i].min, boxes[i].min, sizeof list[i].min);
    std::memcpy(list[i].max, boxes[i].max, sizeof list[i].max);
  }
  return list;
}

WaterSurface* ascr_water_list(AscrWaterList& cache, const AscrWaterRecord* records,
                              uint32_t count) {
  if (cache.list && cache.generation == emu::console_static_generation()) return cache.list;
  const uint32_t bytes = uint32_t(sizeof(WaterSurface) * (count + 1));
  auto* list = static_cast<WaterSurface*>(emu::console_static_bytes(bytes, 16));
  cache.generation = emu::console_static_generation();
  cache.list = list;
  if (!list) return nullptr;
  std::memset(list, 0, bytes);
  for (uint32_t i = 0; i < count; ++i) {
    const AscrWaterRecord& r = records[i];
    WaterSurface& w = list[i];
    w.kind = r.kind;
    w.draw_mode = r.draw_mode;
    std::memcpy(w.min, r.min, sizeof w.min);
    std::memcpy(w.max, r.max, sizeof w.max);
    w.columns = r.columns;
    w.rows = r.rows;
    w.speed = r.speed;
    w.param_a = r.param_a;
    w.param_b = r.param_b;
    w.damping = r.damping;
    w.param_c = r.param_c;
    w.param_d = r.param_d;
  }
  return list;
}

int32_t ascr_message_sound_if(bool pass) {
  constexpr uint32_t kMessageSound = 0x6080f;
  // Each passing call requests the sound again; nothing here remembers an earlier one.
  if (pass) se_request(kMessageSound, 0, nullptr, 0, 0, 0, 0);
  return pass ? 1 : 0;
}
