#pragma once
// The drop pool's record, shared by the pool and the drop drawing.
#include <cstdint>

#include "game/stage/drops.h"

struct DropPool {
  uint32_t free_count;
  uint32_t live_count;
  uint32_t spare[2];
  uint32_t free_stack[kScreenDropMax];  // ScreenDrop addresses
  ScreenDrop records[kScreenDropMax];
  uint32_t live[kScreenDropMax];
};

DropPool* drops_pool();
bool drops_pool_setup();
// Forgets the pool (console memory emptied under it).
void drops_pool_forget();

// The drop texture: texture 523 of VRAM area 0.
inline constexpr uint32_t kDropTextureId = 523;
