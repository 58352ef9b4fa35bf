/*
 * Callbacks are stored in the record as small code words, and a host-side table turns each word
 * back into a function pointer. callback_code hands out the words, callback_list_add queues them
 * and callback_list_run empties the queue. The record is carved from console memory, and
 * game_record() carves it again once the static region's generation has changed, so a reference
 * kept across that change is stale.
 */
#include "game/flow/game_record.h"

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace flow {

namespace {

GameRecord* g_record = nullptr;
uint32_t g_generation = 0;

inline constexpr uint32_t kCallbackTableSize = 64;
GameCallback g_callback_table[kCallbackTableSize] = {};

}  // namespace

uint32_t callback_code(GameCallback fn) {
  if (!fn) return 0;
  for (uint32_t i = 0; i < kCallbackTableSize; ++i) {
    // Entries fill from the front and are not removed, so the first empty one ends the search; the
    // third distinct function gets code 3.
    if (g_callback_table[i] == fn) return i + 1;
    if (!g_callback_table[i]) {
      g_callback_table[i] = fn;
      return i + 1;
    }
  }
  DbgReportOnce("game_record", __LINE__);
  return 0;
}

void callback_list_add(CallbackList* list, uint32_t code) {
  if (!list) return;
  const uint8_t room = list->capacity < kCallbackCapacity ? list->capacity : kCallbackCapacity;
  if (list->count >= room) {
    DbgReportOnce("game_record", __LINE__);
    return;
  }
  list->code[list->count++] = code;
}

void callback_list_run(CallbackList* list) {
  if (!list) return;
  const uint8_t n = list->count <= kCallbackCapacity ? list->count : kCallbackCapacity;
  uint32_t codes[kCallbackCapacity];
  // The codes are copied and the count zeroed before any call, so a callback that adds another
  // cannot disturb this pass.
  for (uint8_t i = 0; i < n; ++i) codes[i] = list->code[i];
  list->count = 0;
  for (uint8_t i = 0; i < n; ++i) {
    const uint32_t c = codes[i];
    if (c == 0 || c > kCallbackTableSize || !g_callback_table[c - 1]) {
      DbgReportOnce("game_record", __LINE__);
      continue;
    }
    g_callback_table[c - 1]();
  }
}

void game_record_init() {
  g_record = emu::console_static<GameRecord>(1);
  g_generation = emu::console_static_generation();
  if (!g_record) {
    DbgReportOnce("game_record", __LINE__);
    static GameRecord fallback;
    fallback = GameRecord{};
    g_record = &fallback;
  }
}

GameRecord& game_record() {
  if (!g_record || g_generation != emu::console_static_generation()) game_record_init();
  return *g_record;
}

uint32_t game_record_addr() { return emu::to_addr(&game_record()); }

}  // namespace flow
