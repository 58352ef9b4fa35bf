/*
 * Keeps one table of layer callbacks shared by the controllers: binding fills a slot and hands
 * over the whole table, while setting and clearing change only the slot number and user word
 * stored in a single controller.
 */
#include "game/object/motion_callbacks.h"

#include "diag/dbg_output.h"

namespace {
MotionLayerCallback g_table[kMotionCallbackSlots] = {};
constexpr uint32_t kWords = 3;
}  // namespace

void motion_callback_bind(MotionCallbackSlot slot, MotionLayerCallback fn) {
  // Refusing slot 0 keeps its entry null, matching the value motion_callback_clear writes.
  if (slot == kMotionCallbackNone || slot >= kMotionCallbackSlots) {
    DbgReportOnce("motion_callbacks", __LINE__);
    return;
  }
  g_table[slot] = fn;
  motion_layers_set_callbacks(g_table, kMotionCallbackSlots);
}

void motion_callback_set(MotionController* c, uint32_t word, MotionCallbackSlot slot,
                         uint32_t user) {
  if (c == nullptr || word >= kWords) return;
  c->callback[word] = slot;
  c->callback_user[word] = user;
}

void motion_callback_clear(MotionController* c, uint32_t word, MotionCallbackSlot slot) {
  if (c == nullptr || word >= kWords || c->callback[word] != slot) return;
  c->callback[word] = kMotionCallbackNone;
  c->callback_user[word] = 0;
}
