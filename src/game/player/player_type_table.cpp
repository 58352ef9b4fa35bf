// The per-type routines the generic player code calls, one row per character type 0-4 (type 4
// runs type 0's code but has its own row). Each character type's code fills its row.
#include "game/player/pl00_setup.h"
#include "game/player/pl01_state.h"
#include "game/player/player_services.h"

namespace {

constexpr CharacterTypeRoutines hero_row() {
  CharacterTypeRoutines r{};
  r.form_release = pl00_form_release;
  return r;
}

// damage, special timer and end, weapon release, grab test, variant-2 set-up, form release, frame
// input, frame tail, action reset.
constexpr CharacterTypeRoutines chain_row() {
  return {nullptr, nullptr, nullptr, pl_weapon_chain_release, nullptr, nullptr, pl01_form_release,
          nullptr, nullptr, pl01_chain_reset};
}

constexpr CharacterTypeRoutines kTypeRoutines[5] = {hero_row(), chain_row(), {}, {}, hero_row()};

}  // namespace

const CharacterTypeRoutines* pl_type_routines(int32_t type) {
  return type >= 0 && type < 5 ? &kTypeRoutines[type] : nullptr;
}
