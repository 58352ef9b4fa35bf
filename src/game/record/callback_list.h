#pragma once
// The one-shot callback list: area scripts add code words during an in-area frame and the frame
// calls them once, in the order added, at its fixed run point.
#include <cstdint>

inline constexpr uint8_t kCallbackCapacity = 32;

// A code word of the list is an index into the callback table, never a host pointer.
using GameCallback = void (*)();
// Enters fn in the table once and returns its code word (1-based; 0 for null or a full table).
uint32_t callback_code(GameCallback fn);

struct CallbackList {
  uint8_t capacity = kCallbackCapacity;
  uint8_t count = 0;
  uint8_t pad[2] = {};
  uint32_t code[kCallbackCapacity] = {};
};
static_assert(sizeof(CallbackList) == 4 + 4 * kCallbackCapacity);

// Empties the list and gives it its capacity (at an area start).
void callback_list_reset(CallbackList* list);
// Appends a code word. An add past the 32 entries would write past the list: it is refused and
// reported once, and the list keeps what it has.
void callback_list_add(CallbackList* list, uint32_t code);
// Calls the callbacks in the order they were added, counting the list down to 0. A callback
// added while the list runs waits for the next run.
void callback_list_run(CallbackList* list);
