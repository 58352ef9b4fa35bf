// Apart from the block store so that the resource manager's tests can record the store alone.
#include "game/flow/progress.h"

void event_blocks_clear() {
  ProgressRecord& p = progress();
  p.e_block_count = p.t_block_count = 0;
  for (uint32_t i = 0; i < kEventBlockSlots; ++i)
    p.e_blocks[i] = p.t_blocks[i] = p.e_block_sizes[i] = p.t_block_sizes[i] = 0;
}
