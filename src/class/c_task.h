#pragma once
// Six cooperative task slots. A task is straight-line code on an emulated console thread that
// calls task_sleep(n) to wait n frames; task_dispatch, once per frame on the main thread, lets
// each task whose sleep has run out continue, in slot order, one at a time.
#include <cstdint>

#include "emu/kernel/emu_kernel.h"

inline constexpr int kTaskSlots = 6;

enum TaskState : uint8_t {
  kTaskFree = 0,
  kTaskSleeping = 1,
  kTaskStartRequested = 2,
  kTaskRunning = 0x7f,
  kTaskPaused = 0x40,  // ORed onto the state
};

using TaskEntry = void (*)(void*);

struct TaskSlot {
  int32_t thread = kEmuNoId;  // the slot's console thread id
  uint8_t state = kTaskFree;
  uint8_t sleep_count = 0;
  // The slot's console stack (console address), where the task's local console records live.
  uint32_t stack_size = 0;
  uint32_t stack_base = 0;
  // The task's own entry. The thread record's entry is the slot's start routine, which runs it
  // and treats a return from it as task_exit.
  TaskEntry entry = nullptr;
  ThreadParam record;
};

struct TaskManager {
  TaskSlot slots[kTaskSlots];
  TaskSlot* current = nullptr;
};

extern TaskManager g_TaskManager;

// Frees every slot and arms the bad sleep count's report again.
void task_init();
void task_set_stack(int slot, uint32_t base, uint32_t size);
void task_start(int slot, TaskEntry entry);
void task_dispatch();
// From a task. n is a frame count of 1-255; values outside are bounded into it.
void task_sleep(int32_t n);
[[noreturn]] void task_exec(TaskEntry entry);
[[noreturn]] void task_exit();
void task_pause(int slot);
void task_resume(int slot);
