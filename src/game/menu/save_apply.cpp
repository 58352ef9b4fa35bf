/*
 * Applies a loaded save: the profile is merged both ways before the block is restored.
 */
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"

void save_load_apply(SaveLoadRecord* record) {
  (void)record;  // the one record
  save_mark_block_loaded();
  save_header_build();
  save_profile_merge();
  save_profile_apply();
  save_block_restore();
}
