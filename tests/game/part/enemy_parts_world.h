#pragma once
// The part world for the ordinary enemies' parts: the trap world's effects and sounds, a floor
// at height 0 with a wall at x = kWallX, the asset sets the free parts build from, a packet arena
// and the main primitive list.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "../object/collision_probe_world.h"
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_asset.h"
#include "class/c_prim_list.h"
#include "game/stage/area_state.h"
#include "trap_world.h"

namespace parttest {

// Off the 25-unit steps of the waves and arrows, so that no step ends on it.
inline constexpr float kWallX = 610.0f;

class EnemyParts : public TrapWorld {
 protected:
  void SetUp() override {
    TrapWorld::SetUp();
    saved_heap_ = g_System.system_heap.get();
    auto* h = emu::console_static<HeapAllocator>(1);
    void* buffer = emu::console_static_bytes(0x1000, 16);
    ASSERT_TRUE(h != nullptr && buffer != nullptr);
    heap_init(h, buffer, 0x1000);
    g_System.system_heap = h;
    for (uint8_t k : {0xab, 0xac, 0xb2}) ASSERT_NE(asset_new(4, k, 0, 0), nullptr);
    ASSERT_NE(asset_new(4, 0xac, 0, 1), nullptr);
    saved_area_ = g_AreaState.area;
    g_AreaState.area = 0x101;
    auto* arena = static_cast<uint8_t*>(emu::console_static_bytes(kArenaBytes, 16));
    auto* buckets = static_cast<uint8_t*>(emu::console_static_bytes(8 * 1024, 16));
    ASSERT_TRUE(arena != nullptr && buckets != nullptr);
    arena_ = g_System.packet_cursor = emu::to_addr(arena);
    g_System.packet_end = arena_ + kArenaBytes;
    prim_list_init(&g_PrimLists[kPrimListMain], emu::to_addr(buckets), 1024);
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }
  void TearDown() override {
    g_PrimLists[kPrimListMain] = PrimList{};
    collision_world_reset();
    g_AreaState.area = saved_area_;
    asset_init();
    g_System.system_heap = saved_heap_;
    TrapWorld::TearDown();
  }
  // The floor at height 0 over the grid and the wall across it.
  static void stage(uint32_t wall_flags = 0x10000) {
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, 0);
    probetest::add_wall_x(spec, kWallX, 0, 2048, -100, 500, wall_flags);
    probetest::load_chunk(spec);
    ASSERT_NE(collision_world(), nullptr);
  }
  // The records listed in bucket 0 of the main list, the last listed first.
  std::vector<const uint8_t*> listed() const {
    std::vector<const uint8_t*> out;
    const PrimList& l = g_PrimLists[kPrimListMain];
    uint32_t at = *emu::to_ptr<uint32_t>(l.current);
    while (at >= arena_ && at < arena_ + kArenaBytes) {
      const auto* r = emu::to_ptr<uint8_t>(at);
      out.push_back(r);
      std::memcpy(&at, r, 4);
      at &= ~kPrimLinkFlag;
    }
    return out;
  }
  // The main generator's word set so that its next step gives a value whose bits 8-9 are n.
  static void next_random_bits89(uint32_t n) {
    const uint32_t want = n << 8;
    const uint32_t before = (want ^ kFastRandXor) - 1;
    g_System.fast_random[0] = before >> 1 | before << 31;
  }
  // Emptied effect tables with a four-list blob registered in entry 0 of each bank, as an area's
  // start lays them (the persistent banks first).
  static void effect_banks(std::initializer_list<uint8_t> banks) {
    effect_tables_reset();
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(4, {fixture::EffectFrame{0, 200}}));
    for (uint8_t bank : banks) {
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
  }
  // Frames of p until it leaves its main routine, at most limit.
  static int run_out(PartObject* p, int limit) {
    int n = 0;
    while (p->routine == kRoutineMain && n < limit) {
      part_dispatch(p);
      ++n;
    }
    return n;
  }

 private:
  static constexpr uint32_t kArenaBytes = 0x1000;
  uint32_t arena_ = 0;
  uint16_t saved_area_ = 0;
  HeapAllocator* saved_heap_ = nullptr;
};

}  // namespace parttest
