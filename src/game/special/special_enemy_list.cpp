#include "game/special/special_enemy_list.h"

#include "game/enemy/core/enemy.h"
#include "game/special/em17.h"
#include "game/special/em17_layout.h"
#include "game/special/em1a.h"

// A row names its kind's routines once the kind's code is written; until then it names none,
// and an enemy of that kind is turned away when it is set up.
const SpecialEnemyRecord SpecialEnemyList[kSpecialEnemyKinds + 1] = {
    {0x0a, nullptr, nullptr, nullptr},
    {0x0d, nullptr, nullptr, nullptr},
    {0x17, em17_init, em17_main, nullptr},
    {0x18, nullptr, nullptr, nullptr},
    {0x19, nullptr, nullptr, nullptr},
    {0x1a, em1a_init, em1a_main, nullptr},
    {0x1b, nullptr, nullptr, nullptr},
    {0x1c, nullptr, nullptr, nullptr},
    {0x1d, nullptr, nullptr, nullptr},
    {0x2b, nullptr, nullptr, nullptr},
    {kSpecialListEnd, nullptr, nullptr, nullptr},
};

const ObjectDescriptor SpecialEnemyRows[] = {
    // Ten volumes, two spheres, a one-layer controller and the kind's layout.
    {2, 0x17, kEm17Volumes, 2, 1, 0, 1, 1, 4, 7, 0, kEm17ExtraWork},
    // Three volumes, one sphere and the kind's layout.
    {2, 0x1a, kEm1aVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm1aExtraWork},
    {kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

void special_enemies_install() {
  special_enemy_list_install(SpecialEnemyList);
  for (const ObjectDescriptor* r = SpecialEnemyRows; r->cls != kDescriptorEnd; ++r)
    enemy_class_row_set(*r);
}
