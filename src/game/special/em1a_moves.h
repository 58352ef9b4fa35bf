#pragma once
// em1a's sub-state tables: states 0 (idle; states 4, 6, 7 and 8 share it), 1 (moves), 2 (attacks),
// 3 (reactions) and 5 (form changes).
#include "game/special/kind_program.h"

extern const KindStep Em1aIdleSteps[3];
extern const KindStep Em1aMoveSteps[10];
extern const KindStep Em1aFormSteps[5];
extern const KindStep Em1aAttackSteps[11];
extern const KindStep Em1aReactSteps[39];
