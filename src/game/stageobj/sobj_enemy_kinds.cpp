// The stage-object kinds whose routines live in the enemy code: the kind table names this
// dispatcher, and the program's start-up hands it the enemy code's routines.
#include "game/object/game_object.h"
#include "game/stageobj/stage_kinds.h"

namespace {
Sobj44Routines g_44{};
}  // namespace

void sobj5_44_install(const Sobj44Routines& routines) { g_44 = routines; }

// Until the enemy code's routines are installed the object stays in routine 0 and does nothing.
void sobj5_44_run(GameObject* o) {
  if (g_44.init == nullptr) return;
  sobj_kind_run(o, g_44.init, g_44.main);
}
