/*
 * Hands out 16-byte-aligned space on a console stack by moving one top address down on push and
 * back up on pop. Setting a thread's stack moves that thread off the shared main stack onto its
 * own. Pops must mirror pushes, sizes included.
 */
#include "diag/dbg_output.h"
#include "emu/kernel/console_local.h"

namespace {
constexpr const char* kModule = "emu";
constexpr int kLineNoConsoleStack = 2920;
constexpr int kLineConsoleStackFull = 2921;
constexpr int kLineConsoleStackOrder = 2922;

// A stack grows down from base + size; top is the lowest address in use.
struct ConsoleStack {
  uint32_t base = 0;
  uint32_t size = 0;
  uint32_t top = 0;
};

ConsoleStack g_main_stack{emu::kMainStackBase, emu::kMainStackSize,
                          emu::kMainStackBase + emu::kMainStackSize};
thread_local ConsoleStack tl_thread_stack;
thread_local bool tl_console_thread = false;

ConsoleStack& stack() { return tl_console_thread ? tl_thread_stack : g_main_stack; }

constexpr uint32_t round16(uint32_t n) { return (n + 15) & ~15u; }
}  // namespace

void EmuConsoleStackSetForThisThread(uint32_t base, uint32_t size) {
  // Set before the checks, so a thread whose stack is refused gets no space instead of using the
  // main stack.
  tl_console_thread = true;
  const uint32_t aligned = round16(base);
  if (base == 0 || size < 16 || !emu::mem_range_ok(base, size) || size - (aligned - base) < 16) {
    tl_thread_stack = {};
    return;
  }
  // Base 0x1008 with size 0x20 becomes 0x1010 to 0x1020, 16 usable bytes.
  const uint32_t end = (base + size) & ~15u;
  tl_thread_stack = {aligned, end - aligned, end};
}

uint32_t EmuConsoleStackPush(uint32_t size) {
  ConsoleStack& s = stack();
  if (s.size == 0) {
    DbgReportOnce(kModule, kLineNoConsoleStack);
    return 0;
  }
  // A zero size still takes 16 bytes, so two live pushes differ in address.
  const uint32_t need = round16(size ? size : 1);
  if (s.top - s.base < need) {
    DbgReportOnce(kModule, kLineConsoleStackFull);
    return 0;
  }
  s.top -= need;
  return s.top;
}

void EmuConsoleStackPop(uint32_t address, uint32_t size) {
  ConsoleStack& s = stack();
  if (address != s.top) DbgReportOnce(kModule, kLineConsoleStackOrder);
  const uint32_t end = address + round16(size ? size : 1);
  // A pop out of order also frees whatever was pushed after it; an end at or below top changes
  // nothing.
  if (end > s.top && end <= s.base + s.size) s.top = end;
}

uint32_t EmuConsoleStackUsed() {
  const ConsoleStack& s = stack();
  return s.base + s.size - s.top;
}
uint32_t EmuConsoleStackBase() { return stack().base; }
uint32_t EmuConsoleStackSize() { return stack().size; }
