#include "game/special/special_enemy_list.h"

#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_object.h"
#include "game/special/em0a.h"
#include "game/special/em0d.h"
#include "game/special/em17.h"
#include "game/special/em17_layout.h"
#include "game/special/em18.h"
#include "game/special/em19.h"
#include "game/special/em1a.h"
#include "game/special/em1b.h"
#include "game/special/em1c.h"
#include "game/special/em1d.h"
#include "game/special/em2b.h"

// A row names its kind's routines once the kind's code is written; until then it names none,
// and an enemy of that kind is turned away when it is set up.
const SpecialEnemyRecord SpecialEnemyList[kSpecialEnemyKinds + 1] = {
    {0x0a, em0a_init, em0a_main, nullptr},
    {0x0d, em0d_init, em0d_main, nullptr},
    {0x17, em17_init, em17_main, nullptr},
    {0x18, em18_init, em18_main, nullptr},
    {0x19, em19_init, em19_main, em19_area_hook},
    {0x1a, em1a_init, em1a_main, nullptr},
    {0x1b, em1b_init, em1b_main, nullptr},
    {0x1c, em1c_init, em1c_main, nullptr},
    {0x1d, em1d_init, em1d_main, nullptr},
    {0x2b, em2b_init, em2b_main, nullptr},
    {kSpecialListEnd, nullptr, nullptr, nullptr},
};

const ObjectDescriptor SpecialEnemyRows[] = {
    // Ten volumes, two spheres, a one-layer controller and the kind's layout.
    {2, 0x17, kEm17Volumes, 2, 1, 0, 1, 1, 4, 7, 0, kEm17ExtraWork},
    // Two volumes, one sphere, a one-layer controller and the kind's layout.
    {2, 0x0a, kEm0aVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm0aExtraWork},
    // Two volumes, one sphere, a one-layer controller, the body and the kind work.
    {2, 0x1b, kEm1bVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm1bExtraWork},
    // Four volumes, one sphere, a one-layer controller and the kind's layout.
    {2, 0x1d, kEm1dVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm1dExtraWork},
    // Three volumes and three spheres, a one-layer controller and the kind's layout.
    {2, 0x0d, kEm0dVolumes, kEm0dSpheres, 1, 0, 1, 1, 4, 7, 0, kEm0dExtraWork},
    // One volume, one sphere and the kind's layout.
    {2, 0x19, 1, 1, 1, 0, 1, 1, 4, 7, 0, kEm19ExtraWork},
    // The second kind of em17's program, on em17's row.
    {2, 0x18, kEm17Volumes, 2, 1, 0, 1, 1, 4, 7, 0, kEm17ExtraWork},
    // Three volumes, one sphere and the kind's layout.
    {2, 0x1a, kEm1aVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm1aExtraWork},
    // Two volumes, one sphere, a one-layer controller and the kind's layout.
    {2, 0x2b, kEm2bVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm2bExtraWork},
    // Three volumes, one sphere, a one-layer controller, the body and the kind work.
    {2, 0x1c, kEm1cVolumes, 1, 1, 0, 1, 1, 4, 7, 0, kEm1cExtraWork},
    {kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

void special_enemies_install() {
  special_enemy_list_install(SpecialEnemyList);
  for (const ObjectDescriptor* r = SpecialEnemyRows; r->cls != kDescriptorEnd; ++r)
    enemy_class_row_set(*r);
}

void special_enemies_release(GameObject* enemy) {
  if (enemy->kind == kEm19Kind) em19_ring_release(enemy_of(enemy));
}
