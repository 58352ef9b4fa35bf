// The per-type routines the generic player code calls, one row per character type 0-4 (type 4
// runs type 0's code but has its own row). Each character type's code fills its row.
#include "game/player/pl00_setup.h"
#include "game/player/player_services.h"

namespace {

constexpr CharacterTypeRoutines hero_row() {
  CharacterTypeRoutines r{};
  r.form_release = pl00_form_release;
  return r;
}

constexpr CharacterTypeRoutines kTypeRoutines[5] = {hero_row(), {}, {}, {}, hero_row()};

}  // namespace

const CharacterTypeRoutines* pl_type_routines(int32_t type) {
  return type >= 0 && type < 5 ? &kTypeRoutines[type] : nullptr;
}
