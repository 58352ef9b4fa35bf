/*
 * Holds the installed handler and acceptance tables and looks entries up by range-checked index.
 * Handlers are copied in, but the acceptance table is kept by pointer, so the installer's array
 * must outlive its use.
 */
#include "game/trigger/trigger_tables.h"

#include "diag/dbg_output.h"

namespace {
TriggerHandler g_handlers[kTriggerHandlerCount] = {};
const TriggerAccept* g_accepts = nullptr;
uint32_t g_accept_count = 0;
}  // namespace

void trigger_handlers_install(const TriggerHandler (&table)[kTriggerHandlerCount]) {
  for (int32_t i = 0; i < kTriggerHandlerCount; ++i) g_handlers[i] = table[i];
}

void trigger_accepts_install(const TriggerAccept* table, uint32_t count) {
  g_accepts = table;
  // A null table counts as 0 entries, so a non-zero index is refused before the pointer is read.
  g_accept_count = table ? count : 0;
}

TriggerHandler trigger_handler_of(int32_t type) {
  return type >= 0 && type < kTriggerHandlerCount ? g_handlers[type] : nullptr;
}

bool trigger_accepts(const TriggerRecord* record) {
  if (record->accept == 0) return true;
  if (record->accept >= g_accept_count || g_accepts[record->accept] == nullptr) {
    DbgReportOnce("trigger_tables", __LINE__);  // an index no table holds: the trigger waits
    return false;
  }
  return g_accepts[record->accept]() != 0;
}
