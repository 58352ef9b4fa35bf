/*
 * Holds the installed list of special enemies and the kind selected last, and answers with a
 * pointer to that row's kind byte.
 */
#include "game/object/special_enemy_select.h"

#include "game/object/object_services.h"

namespace {

const SpecialEnemyRecord* g_list = nullptr;
uint8_t g_selected = 0;
const uint8_t kNoneSelected[1] = {0};

}  // namespace

void special_enemy_list_install(const SpecialEnemyRecord* list) { g_list = list; }

const SpecialEnemyRecord* special_enemy_row(uint8_t kind) {
  if (g_list == nullptr || kind == kSpecialListEnd) return nullptr;
  for (const SpecialEnemyRecord* r = g_list; r->kind != kSpecialListEnd; ++r)
    if (r->kind == kind) return r;
  return nullptr;
}

uint8_t selected_special_kind() { return g_selected; }

// Asking for an ordinary kind's file never clears the selection.
const uint8_t* enemy_override_select(int32_t kind) {
  // The range is tested before the cast, since 300 would otherwise narrow to 44 and could match a
  // listed kind.
  if (kind >= 0 && kind < kSpecialListEnd && special_enemy_row(uint8_t(kind)) != nullptr)
    g_selected = uint8_t(kind);
  return enemy_override_selected();
}

// The result is never null: with no selection, or no row for it in the current list, it points to
// a 0 byte.
const uint8_t* enemy_override_selected() {
  const SpecialEnemyRecord* r = g_selected != 0 ? special_enemy_row(g_selected) : nullptr;
  return r != nullptr ? &r->kind : kNoneSelected;
}
