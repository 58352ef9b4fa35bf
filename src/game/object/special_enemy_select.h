#pragma once
// The special enemy kinds: the kinds whose routines come from the special enemies' own list in
// place of the main enemy kind table, one of them selected at a time (the kind whose data file
// was asked for last). The list lives with the special enemies, a layer above; start-up installs
// it here, where the resource loader's selection and the enemy creator's binding read it.
#include <cstdint>

#include "game/object/object_code.h"

inline constexpr uint8_t kSpecialListEnd = 0xff;

// One row of the list; a row whose kind is kSpecialListEnd ends it. Null routines: none.
struct SpecialEnemyRecord {
  uint8_t kind;  // first, so that a row reads as its kind byte
  ObjCodeFn init;
  ObjCodeFn main;
  ObjCodeFn extra;
};

// Null (and before start-up) leaves no kind special.
void special_enemy_list_install(const SpecialEnemyRecord* list);
// The list's row of the kind; null when the kind has none.
const SpecialEnemyRecord* special_enemy_row(uint8_t kind);
// The kind selected last, 0 for none. It survives area changes: only a data-file request of a
// listed kind changes it (enemy_override_select, game/object/object_services.h).
uint8_t selected_special_kind();
