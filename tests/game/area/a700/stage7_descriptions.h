#pragma once
// The area's described effects as its file would give them: `count` descriptions of bank 9,
// entry 3 (each at x = its number), registered in console memory; the caller may change them in
// place.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"

namespace areatest {

inline EffectDescription* area_descriptions(uint32_t count) {
  const uint32_t size = sizeof(EffectDescriptionBlock) + count * sizeof(EffectDescription);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(size, 16));
  if (!block) return nullptr;
  std::memset(block, 0, size);
  *reinterpret_cast<EffectDescriptionBlock*>(block) = EffectDescriptionBlock{count, 0, 0, 0};
  auto* d = reinterpret_cast<EffectDescription*>(block + sizeof(EffectDescriptionBlock));
  for (uint32_t i = 0; i < count; ++i) {
    d[i].bank = 9;
    d[i].entry = 3;
    d[i].position = Vec4{float(i), 0, 0, 1};
  }
  effect_register_descriptions(emu::to_addr(block), size);
  return d;
}

}  // namespace areatest
