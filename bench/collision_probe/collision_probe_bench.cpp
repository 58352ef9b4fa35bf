// Floor probes and wall pushes on a synthetic stage of about 20,000 triangles: a rolling
// terrain of 70 x 70 squares and 5,000 short wall pieces over a 2048 x 2048 grid (256-unit
// cells). One iteration is one frame of 50 actors, each doing three floor probes and one wall
// push.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/heap.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"

namespace {

// Generates a stage as a collision chunk, loads it with the game's own loader and times floor
// probes and sphere pushes against the resulting world. The terrain carries flag 0x1 and the walls
// 0x100, which is also the mask of the push bodies. Both random generators have fixed seeds, so
// repeated runs meet the same walls and actor positions. Bodies and positions live in console
// memory and are reused by every timed frame.
constexpr uint8_t kGridExp = 8;
constexpr int kSquares = 70;
constexpr int kWalls = 5000;
constexpr int kActors = 50;

fixture::CollisionTriSpec tri(int a, int b, int c, uint32_t flags) {
  fixture::CollisionTriSpec t;
  // Indices are narrowed to 16 bits. The stage has 71 x 71 terrain vertices and 4 for each of
  // 5,000 walls, 25,041 in all, so the highest index, 25,040, fits below 32,767; a much larger
  // stage would wrap.
  t.v[0] = int16_t(a);
  t.v[1] = int16_t(b);
  t.v[2] = int16_t(c);
  t.flags = flags;
  return t;
}

fixture::Bytes synthetic_stage() {
  fixture::CollisionChunkSpec spec;
  spec.grid_exp = kGridExp;
  const float step = 2048.0f / kSquares;
  auto height = [](float x, float z) {
    return 40.0f * std::sin(x / 300.0f) * std::cos(z / 250.0f);
  };
  for (int j = 0; j <= kSquares; ++j)
    for (int i = 0; i <= kSquares; ++i) {
      const float x = i * step, z = j * step;
      spec.vertices.push_back({x, height(x, z), z});
    }
  // Rows hold one vertex more than there are squares: at(2, 3) is 3 * 71 + 2 = 215.
  auto at = [](int i, int j) { return j * (kSquares + 1) + i; };
  for (int j = 0; j < kSquares; ++j)
    for (int i = 0; i < kSquares; ++i) {
      // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and wind the same way, so
      // their normals point to the same side.
      spec.triangles.push_back(tri(at(i, j), at(i, j + 1), at(i + 1, j + 1), 0x1));
      spec.triangles.push_back(tri(at(i, j), at(i + 1, j + 1), at(i + 1, j), 0x1));
    }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0.0f, 2000.0f);
  for (int w = 0; w < kWalls; ++w) {
    const float x = pos(rng), z = pos(rng);
    const int b = int(spec.vertices.size());
    // Each wall is an upright rectangle at constant x, 40 wide and 200 tall, split along the
    // diagonal from b to b + 1. With z at most 2000, its far edge stays within the 2048-unit
    // terrain.
    spec.vertices.push_back({x, -50, z});
    spec.vertices.push_back({x, 150, z + 40});
    spec.vertices.push_back({x, 150, z});
    spec.vertices.push_back({x, -50, z + 40});
    spec.triangles.push_back(tri(b, b + 1, b + 2, 0x100));
    spec.triangles.push_back(tri(b, b + 3, b + 1, 0x100));
  }
  return fixture::collision_chunk(spec);
}

void BM_FiftyActorsProbeAndPush(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_AreaState = AreaState{};
  g_AreaState.grid_exp = kGridExp;
  // Size and exponent must agree, here 1 << 8 = 256, and the chunk is built with the same
  // exponent.
  g_AreaState.grid_size = 1u << kGridExp;
  constexpr uint32_t kHeapBytes = 0x800000;
  void* heap = emu::console_static_bytes(kHeapBytes, 16);
  heap_init(game_heap(), heap, kHeapBytes);
  const fixture::Bytes chunk = synthetic_stage();
  void* data = emu::console_static_bytes(chunk.size(), 16);
  std::memcpy(data, chunk.data(), chunk.size());
  collision_world_reset();
  collision_data_load(emu::to_addr(data), uint32_t(chunk.size()));
  collision_queries_install();
  CollisionWorld* world = collision_world();
  if (!world || world->vertex_count == 0) {
    state.SkipWithError("the synthetic stage was refused");
    return;
  }

  // Actor a owns two bodies: 2a for the floor probes, set anew for each one, and 2a + 1 for the
  // push, set once. Actor 49 thus uses 98 and 99.
  CollisionBody* bodies = emu::console_static<CollisionBody>(2 * kActors);
  Vec4* positions = emu::console_static<Vec4>(kActors);
  Vec4* foot = emu::console_static<Vec4>(1);  // probes keep their position's console address
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(100.0f, 1900.0f);
  for (int a = 0; a < kActors; ++a) {
    positions[a] = Vec4{pos(rng), 0.0f, pos(rng), 1.0f};
    collision_probe_set_sphere(&bodies[2 * a + 1], 30.0f, &positions[a], Vec4{}, 0);
    collision_set_mask(&bodies[2 * a + 1], 0x100);
  }
  int64_t found = 0;
  for (auto _ : state) {
    for (int a = 0; a < kActors; ++a) {
      Vec4& p = positions[a];
      for (float dx : {-20.0f, 0.0f, 20.0f}) {
        *foot = Vec4{p.x + dx, p.y, p.z, 1.0f};
        collision_probe_set_vertical(&bodies[2 * a], 100.0f, -200.0f, foot);
        float h;
        Vec4 plane;
        found += collision_probe_floor(&bodies[2 * a], world, &h, &plane) > 0;
      }
      // The push works on a local copy that is not stored back, so actors do not drift and later
      // frames repeat the same moves.
      Vec4 next{p.x + 25.0f, p.y, p.z + 10.0f, 1.0f};
      found += collision_sphere_push(&bodies[2 * a + 1], world, &next, p);
      benchmark::DoNotOptimize(next);
    }
  }
  // The sum runs over all iterations, hence the division. Floor probes add at most 3 x 50 = 150
  // per frame, and the pushes add whatever they return.
  state.counters["hits_per_frame"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_FiftyActorsProbeAndPush)->Unit(benchmark::kMicrosecond);

}  // namespace
