// libFuzzer target over light sets (resource type 26) and an event block's list of alternative
// sets. The bytes are placed so that they end where the console address space has a gap: any
// read past their end faults. Byte 0 picks the reader: bit 0 clear, the rest is the area's set,
// loaded as the resource manager does; set, the rest is an event's light list (32 offsets, then
// the sets they name) installed over the bytes, at any alignment, and each of its sets selected.
// Every set in use then lights an object at the records' own positions, flickers and moves its
// lights and takes the scripts' parameter changes.
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/stage/light.h"
#include "game/stage/lighting.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxBytes = 0x2000;

struct World {
  Model* model = nullptr;
  Vec4* root = nullptr;
};

// A model whose light matrices and root position lie in console memory, as an object's do.
World& world() {
  static World w = [] {
    World made;
    made.model = emu::console_static<Model>(1);
    made.root = emu::console_static<Vec4>(1);
    auto* matrices = emu::console_static<Mat4>(4);
    if (!made.model || !made.root || !matrices) return made;
    *made.model = Model{};
    for (uint32_t b = 0; b < 2; ++b) {
      made.model->buffer[b].light_colour = emu::to_addr(&matrices[2 * b]);
      made.model->buffer[b].light_direction = emu::to_addr(&matrices[2 * b + 1]);
    }
    made.model->bound_centre = emu::to_addr(made.root);
    made.model->bound_radius = 20.0f;
    return made;
  }();
  return w;
}

void light_at(World& w, const Vec4& p) {
  *w.root = p;
  light_apply_to_object(w.model);
}

// The object at every light of the set in use, and between them.
void light_the_set(World& w) {
  const LightManager& m = g_LightManager;
  light_at(w, Vec4{0, 0, 0, 1});
  for (uint32_t i = 0; i < m.zone_count; ++i) {
    LightZoneRecord z;
    std::memcpy(&z, emu::to_ptr<uint8_t>(m.zones + i * uint32_t(sizeof z)), sizeof z);
    light_at(w, Vec4{z.cx, z.cy, z.cz, 1});
  }
  for (uint32_t i = 0; i < m.point_count; ++i) {
    LightPointRecord l;
    std::memcpy(&l, emu::to_ptr<uint8_t>(m.points + i * uint32_t(sizeof l)), sizeof l);
    light_at(w, Vec4{l.x, l.y + 1, l.z, 1});
  }
  light_flicker_step();
  light_point_step();
  light_at(w, Vec4{10, 10, 10, 1});
  for (uint32_t type : {1u, 2u, 3u, 5u, 9u}) {
    light_set_param(type, 0, 1);
    light_set_param(type, 300, 0);
    light_add_param(type, 0, 5.0f);
    light_add_param(type, 255, 5.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxBytes) return 0;
  World& w = world();
  if (!w.model) __builtin_trap();
  const bool event_list = data[0] & 1;
  ++data;
  --size;
  // A set must lie 4-aligned; an event's list lies wherever its block puts it.
  const uint32_t at = event_list ? kRegionEnd - uint32_t(size) : (kRegionEnd - uint32_t(size)) & ~3u;
  const uint32_t length = kRegionEnd - at;
  uint8_t* bytes = emu::to_ptr<uint8_t>(at);
  std::memset(bytes, 0, length);
  std::memcpy(bytes, data, size);
  g_System = SystemObject{};
  g_LightManager = LightManager{};
  light_manager_clear();
  if (!event_list) {
    light_set_load(at, length);
    light_the_set(w);
    return 0;
  }
  light_set_list_install(at, kRegionEnd);
  for (int n = -1; n <= kLightSetListSize; ++n) {
    if (light_set_select(int8_t(n)) != uint8_t(n)) continue;
    light_the_set(w);
  }
  light_set_default();
  return 0;
}
