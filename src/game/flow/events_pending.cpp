#include "game/flow/progress.h"

// The counts are kept (the resource manager's selection relies on them); the blocks themselves
// are not stored yet.
void event_add_e_block(uint32_t) { ++progress().e_block_count; }
void event_add_t_block(uint32_t) { ++progress().t_block_count; }
void trigger_list_register(TriggerList*, uint32_t) {}
