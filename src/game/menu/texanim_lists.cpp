/*
 * Prepares a draw-list set by storing its three head values and initialising every list as a DMA
 * chain.
 */
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/menu_services.h"
#include "game/stage/draw_lists.h"

void texanim_lists_init(DrawListSet* set) {
  if (!set) {
    DbgPrintf("texanim_lists_init: no draw-list set\n");
    return;
  }
  set->head[0] = 4000;
  set->head[1] = 3000;
  set->head[2] = 122;
  for (auto& list : set->lists) sys_dma_chain_init(list, kDrawListTags);
}
