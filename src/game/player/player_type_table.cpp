// The per-type routines the generic player code calls, one row per character type 0-4 (type 4
// runs type 0's code but has its own row). Each character type's code fills its row.
#include "game/player/pl00_anim.h"
#include "game/player/pl00_boost.h"
#include "game/player/pl00_setup.h"
#include "game/player/pl01_state.h"
#include "game/player/pl02_setup.h"
#include "game/player/pl03_setup.h"
#include "game/player/player_services.h"

namespace {

// damage, special timer and end, weapon release, grab test, variant-2 set-up, form release, frame
// input, frame tail, action reset.
constexpr CharacterTypeRoutines hero_row() {
  return {nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          pl00_hinge_mesh_select,
          pl00_form_release,
          nullptr,
          pl00_hinge_toggle_check,
          pl00_action_reset_hook};
}
// Type 4 has no hinge; its end-of-frame work is the boost gauge.
constexpr CharacterTypeRoutines form_row() {
  return {nullptr, nullptr,           nullptr, nullptr,         nullptr,
          nullptr, pl00_form_release, nullptr, pl04_boost_tick, pl00_action_reset_hook};
}
constexpr CharacterTypeRoutines chain_row() {
  return {nullptr,           nullptr, nullptr, pl_weapon_chain_release, nullptr, nullptr,
          pl01_form_release, nullptr, nullptr, pl01_chain_reset};
}
constexpr CharacterTypeRoutines type2_row() {
  return {nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, pl02_action_reset_hook};
}
constexpr CharacterTypeRoutines type3_row() {
  return {nullptr, nullptr,           nullptr,          nullptr,         nullptr,
          nullptr, pl03_form_release, pl03_press_count, pl03_frame_tail, nullptr};
}

constexpr CharacterTypeRoutines kTypeRoutines[5] = {hero_row(), chain_row(), type2_row(),
                                                    type3_row(), form_row()};

}  // namespace

const CharacterTypeRoutines* pl_type_routines(int32_t type) {
  return type >= 0 && type < 5 ? &kTypeRoutines[type] : nullptr;
}
