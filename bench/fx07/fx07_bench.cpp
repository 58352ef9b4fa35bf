// 64 weapon trails of 17 points, 32 on each of two carriers' parts, stepped by the effect update
// pass and drawn, in microseconds per frame over 300 frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/state/fx07_world_link.h"

namespace {

// The scene is built once and never reset, so the iterations are successive frames of the same
// trails. Each side links a carrier, a part owned by it, and the weapon model and trail points the
// part refers to; the trails are spawned from the part. A frame then runs set-up, update and draw
// in that order, with the packet space rewound before the draw and the main list emptied after it.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapBase = 0x200000;
constexpr uint32_t kHeapBytes = 1u << 20;
constexpr uint32_t kBuckets = 0x1F00000;
constexpr uint32_t kArenaBase = 0x2000000;
constexpr uint32_t kJoints = 8;
constexpr uint8_t kMembers = 32;
constexpr uint8_t kRow = 4;  // a kind-1 row of 17 points
constexpr int kFrames = 300;

// Lives in console memory because the model stores its joints as a console address. The carrier
// and part are aligned raw bytes, into which the objects are constructed in place. There are two
// points for every member.
struct Side {
  alignas(16) uint8_t carrier[sizeof(CharacterObject)];
  alignas(16) uint8_t part[sizeof(PartObject)];
  Model weapon;
  Mat4 joints[kJoints];
  Vec4 points[2 * kMembers];
};

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  g_EffectManager = EffectManager{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  prim_list_init(&g_PrimLists[kPrimListMain], kBuckets, 1024);
  effect_register_families();
  effect_pool_build(256);
  const auto blob = fixture::effect_blob(
      std::vector<std::vector<fixture::EffectFrame>>(8, {{0, 2, false}, {0, 2, true}}));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  effect_register_data(kChunkBase, 7, 0, uint32_t(blob.size()));
  fx07_world_link_install();
  Side* sides = emu::console_static<Side>(2);
  if (!sides) return false;
  for (int k = 0; k < 2; ++k) {
    Side& s = sides[k];
    for (uint32_t j = 0; j < kJoints; ++j) {
      s.joints[j] = Mat4{};
      s.joints[j].row[0] = Vec4{1, 0, 0, 0};
      s.joints[j].row[1] = Vec4{0, 1, 0, 0};
      // The side index moves the whole weapon along x and the joint index climbs y: joint 3 of
      // side 1 stands at (100, 30, 0).
      s.joints[j].row[2] = Vec4{0, 0, 1, 0};
      s.joints[j].row[3] = Vec4{100.0f * float(k), 10.0f * float(j), 0, 1};
    }
    std::memset(static_cast<void*>(&s.weapon), 0, sizeof s.weapon);
    s.weapon.joint_count = kJoints;
    s.weapon.world = emu::to_addr(s.joints);
    for (uint32_t i = 0; i < kMembers; ++i) {
      // Member i owns slots 2i and 2i + 1, the two ends of a segment 30 long in z. Member 5 uses
      // slots 10 and 11, at (5, 0, 0) and (5, 0, 30).
      s.points[2 * i] = Vec4{float(i), 0, 0, 1};
      s.points[2 * i + 1] = Vec4{float(i), 0, 30, 0};
    }
    auto* c = new (s.carrier) CharacterObject();
    c->alive = 1;
    c->class_id = 2;
    c->flags = kObjActive | kObjVisible;
    auto* p = new (s.part) PartObject();
    p->alive = 1;
    p->class_id = 4;
    p->flags = kObjActive | kObjVisible;
    p->model = &s.weapon;
    p->owner = c;
    p->trail_points = s.points;
    // The part's model, owner and points are filled in before it is handed over. Fewer trails than
    // asked for fails the whole set-up, as the timing would otherwise cover a smaller load.
    if (fx07_spawn_part_trails(p, kRow, kMembers, 1) != kMembers) return false;
    p->trail_mask = 0xff;
  }
  return true;
}

void BM_PartTrails(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("scene");
    return;
  }
  for (auto _ : state) {
    effect_frame_setup();
    effect_update_all(0);
    // Every frame writes from the same base with 1 MiB of room, so the space used does not grow
    // over the run.
    g_System.packet_cursor = kArenaBase;
    g_System.packet_end = kArenaBase + 0x100000;
    effect_draw_all();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }
  int live = 0;
  // Counted after the loop, so the walk is not timed; it shows how many instances are still active
  // at the end.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++live;
  state.counters["instances"] = live;
}
// An iteration is one frame of a continuing scene, so the count is fixed instead of being left to
// the library, which would time a different span of the trails' lives on each run.
BENCHMARK(BM_PartTrails)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
