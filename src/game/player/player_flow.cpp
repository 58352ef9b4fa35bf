// The player's set-up from its character record, for a loaded or continued game.
#include "game/player/player_flow.h"
#include "diag/dbg_output.h"
#include "game/player/character_records.h"

void pl_object_init_from_record(GameObject* player, int32_t type) {
  const CharacterRecord* r = pl_char_record(type);
  if (r == nullptr) {
    // A save naming no character type: the player starts as type 0 from its own record.
    DbgReportOnce("pl_object_init_from_record", __LINE__);
    type = 0;
    r = pl_char_record(type);
    if (r == nullptr) return;
  }
  pl_object_init(player, type, r->variant, r->weapon_kind, r->weapon_level, r->charge_rank);
}
