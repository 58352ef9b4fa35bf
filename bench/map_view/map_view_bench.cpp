// One frame of the map view's models: 12 areas of 200 edges and 100 faces (50 triangles, 50
// quads) over a 10 x 10 grid of vertices each, projected through the map camera into the
// depth-sorted list with the player's marker, in microseconds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../../tests/game/menu/map_chunk.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/camera/camera.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/map_view.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kChunkAt = 0x01000000;

map_test::AreaModel grid_area(uint16_t code, float x0) {
  map_test::AreaModel a;
  a.code = code;
  a.offset[0] = x0;
  for (int z = 0; z < 10; ++z)
    for (int x = 0; x < 10; ++x) a.vertices.push_back({x * 100.0f, 0, z * 100.0f, 1});
  // Matches the order in which the vertices were pushed, row by row: x = 3, z = 2 is vertex 23.
  auto at = [](int x, int z) { return uint16_t(z * 10 + x); };
  // The grid has 90 edges along x and 90 along z, so these loops run out at 180 and the last 20
  // are filled with the diagonal from vertex 0 to vertex 99.
  for (int z = 0; z < 10 && a.edges.size() < 200; ++z)
    for (int x = 0; x < 10 && a.edges.size() < 200; ++x) {
      if (x < 9) a.edges.push_back({at(x, z), at(x + 1, z)});
      if (z < 9) a.edges.push_back({at(x, z), at(x, z + 1)});
    }
  while (a.edges.size() < 200) a.edges.push_back({0, 99});
  // x stays within 0 to 8 and z reaches 5 at i = 49, so x + 1 and z + 1 never leave the 10 x 10
  // grid.
  for (int i = 0; i < 50; ++i) {
    const int x = i % 9, z = i / 9;
    a.triangles.push_back({at(x, z), at(x + 1, z), at(x, z + 1)});
    // The corners go row by row, with the last two in the same x order as the first two, not
    // around the outline.
    a.quads.push_back({at(x, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
  }
  return a;
}

void BM_MapViewFrame(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  if (!sys_static_blocks_init()) {
    state.SkipWithError("no static blocks");
    return;
  }
  sys_arena_select();
  prim_lists_init();
  MapViewWorld world;
  world.cam_set_mode = cam_set_mode;
  world.player_position = [] { return Vec4{300, 0, 300, 1}; };
  map_view_world_install(world);
  map_test::Chunk c;
  // The offsets run from -6000 to 5000 in steps of 1000, while a grid spans 900.
  for (uint16_t j = 0; j < 12; ++j)
    c.areas.push_back(grid_area(uint16_t(0x200 + j), -6000.0f + 1000 * j));
  c.scale = 0.02f;
  const std::vector<uint8_t> bytes = map_test::build(c);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
  g_IngameMenu.item = 0;
  ingame_menu_bind_data(kChunkAt, uint32_t(bytes.size()));
  // A chunk that was not taken in whole would leave the loop timing a smaller map, so the run
  // stops here.
  if (g_IngameMenu.map_area_count != 12) {
    state.SkipWithError("the chunk was refused");
    return;
  }
  // The code of the sixth area built above; it has to be one of 0x200 to 0x20b for the current
  // area to be on the map.
  g_AreaState.area = 0x205;
  for (auto _ : state) {
    // The arena is selected anew and the list emptied before each draw, so that primitives do not
    // pile up over the passes.
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    map_model_draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MapViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
