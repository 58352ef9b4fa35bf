/*
 * Keeps a fixed table that maps functions to small code words, and lists that queue those words.
 * callback_code hands out a word, callback_list_add queues it, and callback_list_run looks each
 * one up and calls it. A table entry is never removed, so a word stays valid while the program
 * runs.
 */
#include "game/record/callback_list.h"

#include "diag/dbg_output.h"

namespace {

inline constexpr uint32_t kCallbackTableSize = 64;
GameCallback g_callback_table[kCallbackTableSize] = {};

}  // namespace

uint32_t callback_code(GameCallback fn) {
  if (!fn) return 0;
  for (uint32_t i = 0; i < kCallbackTableSize; ++i) {
    if (g_callback_table[i] == fn) return i + 1;
    // Entries fill from the front without gaps, so the first empty one ends the search.
    if (!g_callback_table[i]) {
      g_callback_table[i] = fn;
      return i + 1;
    }
  }
  DbgReportOnce("callback_list", __LINE__);
  return 0;
}

void callback_list_reset(CallbackList* list) {
  if (!list) return;
  list->capacity = kCallbackCapacity;
  list->count = 0;
}

void callback_list_add(CallbackList* list, uint32_t code) {
  if (!list) return;
  const uint8_t room = list->capacity < kCallbackCapacity ? list->capacity : kCallbackCapacity;
  if (list->count >= room) {
    DbgReportOnce("callback_list", __LINE__);
    return;
  }
  list->code[list->count++] = code;
}

void callback_list_run(CallbackList* list) {
  if (!list) return;
  const uint8_t n = list->count <= kCallbackCapacity ? list->count : kCallbackCapacity;
  uint32_t codes[kCallbackCapacity];
  for (uint8_t i = 0; i < n; ++i) codes[i] = list->code[i];
  // Emptied before the calls; clearing it afterwards would drop whatever a callback added.
  list->count = 0;
  for (uint8_t i = 0; i < n; ++i) {
    const uint32_t c = codes[i];
    if (c == 0 || c > kCallbackTableSize || !g_callback_table[c - 1]) {
      DbgReportOnce("callback_list", __LINE__);
      continue;
    }
    g_callback_table[c - 1]();
  }
}
