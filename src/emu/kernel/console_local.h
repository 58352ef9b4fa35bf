#pragma once
// Records that console code builds in a local and hands to a console call by address (a DMA
// packet, an image set-up, a sub-processor entry) must lie in console memory. A host local does
// not, so such a record lives on the running thread's console stack instead: ConsoleLocal<T>
// takes space for one T there and gives it back at the end of its scope, last in first out.
// A console thread's stack is the one its ThreadParam names (a task's: its 8 KB slot stack);
// code outside any console thread uses the main thread's console stack.
#include <cstdint>
#include <new>
#include <type_traits>

#include "emu/memory/console_memory.h"

// Space of size bytes, 16-byte aligned, on the calling thread's console stack: its console
// address, or 0 (and a report) when the thread has no console stack or it is full.
uint32_t EmuConsoleStackPush(uint32_t size);
// Gives back the space of the last push.
void EmuConsoleStackPop(uint32_t address, uint32_t size);
// Bytes of the calling thread's console stack in use, and its extent (0 size: none).
uint32_t EmuConsoleStackUsed();
uint32_t EmuConsoleStackBase();
uint32_t EmuConsoleStackSize();
// The kernel's thread start: the calling thread's console stack from now on. A stack that does
// not lie whole in console memory counts as none.
void EmuConsoleStackSetForThisThread(uint32_t base, uint32_t size);

template <typename T>
class ConsoleLocal {
  static_assert(std::is_trivially_destructible_v<T>, "console records are plain data");

 public:
  ConsoleLocal() : addr_(EmuConsoleStackPush(sizeof(T))) {
    if (addr_) new (get()) T();
  }
  ~ConsoleLocal() {
    if (addr_) EmuConsoleStackPop(addr_, sizeof(T));
  }
  ConsoleLocal(const ConsoleLocal&) = delete;
  ConsoleLocal& operator=(const ConsoleLocal&) = delete;

  // Null when no space could be had (reported): the console calls refuse a null record.
  T* get() const { return emu::to_ptr<T>(addr_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  uint32_t addr() const { return addr_; }
  explicit operator bool() const { return addr_ != 0; }

 private:
  uint32_t addr_;
};
