// The once-a-frame runner: at most one handler a frame, earlier nodes first, and a running
// handler keeps the list until it is done.
#include "game/flow/state_words.h"
#include "game/player/player_services.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/trigger/trigger_condition.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"

namespace {

// The player's death sets it (the countdown's hold bit of state word A).
constexpr uint32_t kPlayerDead = kSACountdownHeld;

enum HandlerResult : int32_t { kRunning = 0, kDone = 1 };

int32_t continue_running(TriggerList* list) {
  TriggerNode* node = list->running.get();
  TriggerRecord* record = node ? node->record.get() : nullptr;
  TriggerHandler handler = record ? trigger_handler_of(record->type) : nullptr;
  if (handler == nullptr) {
    // Nothing left to call: the list is free again.
    list->run = 0;
    list->running = nullptr;
    return -1;
  }
  if (handler(list, node, record) == kRunning) return 0;
  list->run = 0;
  node->step = 0;
  return 1;
}

bool eligible(TriggerNode* node, bool dead) {
  const TriggerRecord* r = node->record.get();
  if (r == nullptr) return false;
  if (dead && r->type != kTriggerTypeEventE && r->type != kTriggerTypeEventT) return false;
  if (r->condition != 0 && (!node->condition || !trigger_condition_test(node, &game_player())))
    return false;
  return trigger_accepts(r);
}

}  // namespace

int32_t trigger_list_run(TriggerList* list) {
  if (!game_mode_idle()) return 0;
  const bool dead = (state_word_a() & kPlayerDead) != 0;
  if (!dead && sb06_trigger_hold()) return 0;
  if (!list->first) return 0;
  if (list->run) {
    const int32_t r = continue_running(list);
    if (r >= 0) return r;
  }
  list->running = nullptr;
  for (TriggerNode* node = list->first.get(); node; node = node->next.get()) {
    if (!eligible(node, dead)) continue;
    TriggerHandler handler = trigger_handler_of(node->record->type);
    if (handler == nullptr) continue;
    const int32_t r = handler(list, node, node->record.get());
    if (r == kRunning) {
      list->run = 1;
      ++node->step;
      list->running = node;
      return 1;
    }
    if (r == kDone) {
      node->step = 0;
      return 1;
    }
  }
  return 0;
}
