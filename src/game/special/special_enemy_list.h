#pragma once
// The special enemy list: the ten enemy kinds whose routines come from the special enemies in
// place of the main enemy kind table, and what start-up installs for them below (the list for
// the selection and binding, their class-2 rows).
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "game/object/special_enemy_select.h"

struct GameObject;

inline constexpr uint32_t kSpecialEnemyKinds = 10;
// Kinds 0x0a, 0x0d, 0x17-0x1d and 0x2b, then the end row. Only kind 0x19 has an extra routine.
extern const SpecialEnemyRecord SpecialEnemyList[kSpecialEnemyKinds + 1];

// The class-2 rows of the special kinds that set up more than the common row (their hit volumes,
// spheres and kind work), ended by a row of class kDescriptorEnd.
extern const ObjectDescriptor SpecialEnemyRows[];

// Start-up: the list for the selection and binding, and the kinds' rows over the common ones
// (after the enemy class is installed).
void special_enemies_install();

// What a special kind holds outside its object, given back when the enemy is unlinked.
void special_enemies_release(GameObject* enemy);
