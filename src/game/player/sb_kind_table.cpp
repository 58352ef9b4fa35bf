// The kind table: init, main and extra routine of each companion kind, indexed by kind.
#include "game/player/sb_kinds.h"
#include "game/player/sb_work.h"

const SbKindRow kSbKindTable[kSbKindCount] = {
    {sb00_init, sb00_main, nullptr}, {sb01_init, sb01_main, nullptr},
    {sb02_init, sb02_main, nullptr}, {sb03_init, sb03_main, nullptr},
    {sb04_init, sb04_main, nullptr}, {sb05_init, sb05_main, nullptr},
    {sb06_init, sb06_main, nullptr}, {sb07_init, sb07_main, nullptr},
    {sb08_init, sb08_main, nullptr},
};
