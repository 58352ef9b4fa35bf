#pragma once
// What the effect tests share: a clean console with resident memory above the test data, empty
// effect tables and a place in main memory for chunk bytes.
#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/stage/area_state.h"

inline constexpr uint32_t kChunkBase = 0x100000;      // where the tests put chunk bytes
inline constexpr uint32_t kResidentBase = 0x1000000;  // the pool is carved from here

inline void effect_test_reset() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  effect_set_hooks({});
  effect_tables_reset();
}

// Copies bytes to console memory after the last copy; returns their address.
class ChunkPlace {
 public:
  uint32_t put(const std::vector<uint8_t>& bytes) {
    const uint32_t at = next_;
    std::memcpy(emu::to_ptr<uint8_t>(at), bytes.data(), bytes.size());
    next_ += (uint32_t(bytes.size()) + 15) & ~15u;
    return at;
  }
  // Registers bytes as effect data of bank and entry; returns where they were put.
  uint32_t reg(uint8_t bank, uint8_t entry, const std::vector<uint8_t>& bytes) {
    const uint32_t at = put(bytes);
    effect_register_data(at, bank, entry, uint32_t(bytes.size()));
    return at;
  }

 private:
  uint32_t next_ = kChunkBase;
};

inline std::vector<EffectInstance*> active_list() {
  std::vector<EffectInstance*> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) v.push_back(e);
  return v;
}
