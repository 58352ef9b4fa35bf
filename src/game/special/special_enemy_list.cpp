#include "game/special/special_enemy_list.h"

// The special enemies' routines are not written yet: every row names none.
const SpecialEnemyRow SpecialEnemyList[kSpecialEnemyKinds + 1] = {
    {10, {}, 0, 0, 0},
    {13, {}, 0, 0, 0},
    {23, {}, 0, 0, 0},
    {24, {}, 0, 0, 0},
    {25, {}, 0, 0, 0},
    {26, {}, 0, 0, 0},
    {27, {}, 0, 0, 0},
    {28, {}, 0, 0, 0},
    {29, {}, 0, 0, 0},
    {43, {}, 0, 0, 0},
    {kSpecialListEnd, {}, 0, 0, 0},
};
