#include "class/c_task.h"

#include "diag/dbg_output.h"

TaskManager g_TaskManager;

namespace {

constexpr uint32_t kPriorityBase = 32;
// The bad sleep count's report is given once until the next task_init.
bool g_sleep_report_armed = true;

bool slot_ok(int slot) {
  if (slot >= 0 && slot < kTaskSlots) return true;
  DbgPrintf("task: slot %d does not exist\n", slot);
  return false;
}

// Runs on the slot's thread; the dispatcher set `current` to this slot before creating it and
// waits while it runs.
void task_thread_start(void*) {
  TaskSlot* slot = g_TaskManager.current;
  slot->entry(nullptr);
  // A task entry is meant never to return; one that does ends as task_exit would, rather than
  // leaving the dispatcher waiting for ever.
  task_exit();
}

// Ends the slot's previous thread and frees its events before the slot starts anew. A thread
// still parked in task_sleep (its slot restarted by task_start) is woken into its end, while
// this thread waits, so it never runs game code again.
void retire_thread(TaskSlot* slot) {
  if (slot->thread == kEmuNoId) return;
  EmuDeleteThread(slot->thread);
  slot->thread = kEmuNoId;
}

// A task gives control back only by sleeping or by ending; one that did not go to sleep has
// ended, and its thread is reaped at once.
void wait_for_slot(TaskSlot* slot) {
  EmuWaitHandle(slot->record.yielded);
  if (slot->state != kTaskSleeping) retire_thread(slot);
}

}  // namespace

void task_init() {
  for (TaskSlot& s : g_TaskManager.slots) s.state = kTaskFree;
  g_sleep_report_armed = true;
}

void task_set_stack(int slot, uint32_t base, uint32_t size) {
  if (!slot_ok(slot)) return;
  g_TaskManager.slots[slot].stack_base = base;
  g_TaskManager.slots[slot].stack_size = size;
}

void task_start(int slot, TaskEntry entry) {
  if (!slot_ok(slot)) return;
  TaskSlot& s = g_TaskManager.slots[slot];
  s.entry = entry;
  s.record.entry = task_thread_start;
  s.record.stack_base = s.stack_base;
  s.record.stack_size = s.stack_size;
  s.record.gp_value = 0;
  s.record.init_priority = kPriorityBase + uint32_t(slot);
  s.state = kTaskStartRequested;
}

void task_dispatch() {
  for (TaskSlot& s : g_TaskManager.slots) {
    g_TaskManager.current = &s;
    if (s.state == kTaskSleeping) {
      if (--s.sleep_count == 0) {
        EmuSignalHandle(s.record.resume);
        wait_for_slot(&s);
      }
    } else if (s.state == kTaskStartRequested) {
      if (!s.entry) {
        DbgPrintf("task: slot %d started without an entry\n", int(&s - g_TaskManager.slots));
        s.state = kTaskFree;
        continue;
      }
      s.state = kTaskRunning;
      retire_thread(&s);
      s.thread = EmuCreateThread(&s.record);
      if (s.thread < 0) {
        s.thread = kEmuNoId;
        DbgPrintf("task: no thread for slot %d\n", int(&s - g_TaskManager.slots));
        s.state = kTaskFree;
        continue;
      }
      wait_for_slot(&s);
    }
  }
}

void task_sleep(int32_t n) {
  if (n < 1 || n > 255) {
    // The count is a byte: 0 would sleep 256 frames and larger values wrap.
    if (g_sleep_report_armed) {
      g_sleep_report_armed = false;
      DbgPrintf("task_sleep: %d frames is outside 1-255; bounded\n", n);
    }
    n = n < 1 ? 1 : 255;
  }
  TaskSlot* slot = g_TaskManager.current;
  slot->sleep_count = uint8_t(n);
  slot->state = kTaskSleeping;
  EmuThreadYield(&slot->record);
}

void task_exec(TaskEntry entry) {
  TaskSlot* slot = g_TaskManager.current;
  slot->state = kTaskStartRequested;
  slot->entry = entry;
  EmuThreadSignalDone(&slot->record);
  EmuExitThread();
}

void task_exit() {
  TaskSlot* slot = g_TaskManager.current;
  slot->state = kTaskFree;
  EmuThreadSignalDone(&slot->record);
  EmuExitThread();
}

void task_pause(int slot) {
  if (slot_ok(slot)) g_TaskManager.slots[slot].state |= kTaskPaused;
}

void task_resume(int slot) {
  if (slot_ok(slot)) g_TaskManager.slots[slot].state &= uint8_t(~kTaskPaused);
}
