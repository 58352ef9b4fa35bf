#pragma once
// Described effects in the program's effect system after its start-up: a fresh pool, a game
// heap, effect data in bank 1 entry 0 (frame lists of long records) and descriptions written
// field by field into console memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace fx03test {

inline constexpr uint32_t kResidentBase = 0x1000000;
inline constexpr uint32_t kChunkBase = 0x100000;
inline constexpr uint32_t kHeapBytes = 0x100000;
inline constexpr uint8_t kBank = 1;
inline constexpr uint32_t kTableBytes = 1032;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }

// A 112-byte description in console memory, written little-endian at its offsets.
struct Desc {
  uint8_t* p;
  EffectDescription* get() const { return reinterpret_cast<EffectDescription*>(p); }
  operator const EffectDescription*() const { return get(); }  // NOLINT
  Desc& u8(uint32_t at, uint8_t v) {
    p[at] = v;
    return *this;
  }
  Desc& u16(uint32_t at, uint16_t v) {
    p[at] = uint8_t(v);
    p[at + 1] = uint8_t(v >> 8);
    return *this;
  }
  Desc& u32(uint32_t at, uint32_t v) {
    u16(at, uint16_t(v));
    return u16(at + 2, uint16_t(v >> 16));
  }
  Desc& f32(uint32_t at, float v) {
    std::memcpy(p + at, &v, 4);
    return *this;
  }
  Desc& pos(float x, float y, float z) { return f32(16, x).f32(20, y).f32(24, z).f32(28, 1); }
};

class Fx03Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    uint32_t families[kEffectFamilies];
    std::memcpy(families, g_EffectManager.families, sizeof families);
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_System.resident_top = kResidentBase;
    g_AreaState = AreaState{};
    g_AreaState.area = 0x100;
    g_EffectManager = EffectManager{};
    effect_tables_reset();
    std::memcpy(g_EffectManager.families, families, sizeof families);
    DbgReportOnceForgetAll();
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
    // Lists 0-3 of three records of 200 frames (list 3 of one), then the end.
    const std::vector<fixture::EffectFrame> three = {{0, 200}, {1, 200}, {2, 200}, {0, 0}};
    register_blob(fixture::effect_blob({three, three, three, {{3, 200}, {0, 0}}}));
    effect_area_start();
    g_System.fast_random[0] = 0x12345678;
    g_System.fast_random[1] = 0x0badf00d;
    g_System.fast_random[2] = 0x873ca9e4;
  }

  void register_blob(const std::vector<uint8_t>& blob) {
    effect_register_data(put(blob), kBank, 0, uint32_t(blob.size()));
  }

  uint32_t put(const std::vector<uint8_t>& bytes) {
    const uint32_t at = next_;
    std::memcpy(emu::to_ptr<uint8_t>(at), bytes.data(), bytes.size());
    next_ += (uint32_t(bytes.size()) + 15) & ~15u;
    return at;
  }

  // A zeroed description of that kind on bank 1 entry 0, alpha 0x80.
  Desc desc(uint8_t kind) {
    auto* p = static_cast<uint8_t*>(emu::console_static_bytes(112, 16));
    std::memset(p, 0, 112);
    Desc d{p};
    d.u8(0, kBank).u8(2, kind).u32(8, 0x80302010);
    return d;
  }

  // The area's description block with `tables` colour tables: table k loops when loops[k], and
  // its colour n is n | k << 16.
  void area_tables(const std::vector<bool>& loops) {
    std::vector<uint8_t> block = fixture::effect_description_block({}, uint32_t(loops.size()));
    uint32_t offset;
    std::memcpy(&offset, block.data() + 8, 4);
    for (size_t k = 0; k < loops.size(); ++k) {
      uint8_t* t = block.data() + offset + k * kTableBytes;
      t[1] = loops[k] ? 1 : 0;
      for (uint32_t n = 0; n < 256; ++n) {
        const uint32_t c = n | uint32_t(k) << 16 | 0xff000000u;
        std::memcpy(t + 4 + 4 * n, &c, 4);
      }
    }
    effect_register_descriptions(put(block), uint32_t(block.size()));
  }

  static void update(int passes = 1) {
    for (int i = 0; i < passes; ++i) effect_update_all(0);
  }
  static std::vector<EffectInstance*> live(int kind = -1) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (kind < 0 || kind_of(e) == kind) v.push_back(e);
    return v;
  }
  static bool alive(const EffectInstance* e) {
    for (EffectInstance* a = g_EffectManager.active_head.get(); a; a = a->next.get())
      if (a == e) return true;
    return false;
  }
  // The frame record's index in list n of the bank's data.
  static int32_t frame_in_list(const EffectInstance* e, uint32_t n) {
    uint32_t slot;
    std::memcpy(&slot, e->data.get() + 8 + 4 * n, 4);
    return (int32_t(e->frame.addr) - int32_t(e->data.addr + 4 * slot)) / 4;
  }

 private:
  uint32_t next_ = kChunkBase;
};

}  // namespace fx03test
