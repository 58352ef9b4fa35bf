#pragma once
// Event controllers: the per-frame work of an event that its byte-code cannot say, supplied by
// the area scripts as a list of descriptors and switched on by number from the script. Code is
// named by index into the event code table, never by a host address.
#include <cstdint>

struct ControllerState;
struct ProgressRecord;

// 32 bytes, in the area scripts' data.
struct ControllerDescriptor {
  uint32_t code;  // index into the controller functions; 0 none
  char name[28];
};
static_assert(sizeof(ControllerDescriptor) == 32);

using EventControllerFn = void (*)(ControllerState* state);
using EventFrameHookFn = void (*)(ProgressRecord* record);

// The functions the 32-bit code words name; entry 0 is never called. The area scripts install
// theirs (tests install their own). Null tables call nothing.
struct EventCodeTable {
  const EventControllerFn* controllers = nullptr;
  uint32_t controller_count = 0;
  const EventFrameHookFn* hooks = nullptr;
  uint32_t hook_count = 0;
};
void event_code_table_install(const EventCodeTable& table);

// The area's descriptor array (console address) with its length; 0 removes it.
void controllers_install(uint32_t list, uint32_t count);
// The area frame hook (index into the hook functions; 0 none).
void controllers_set_frame_hook(uint32_t hook);
// Switches controller n on at step 0 with word 0; n of 32 and above switches nothing.
void evop_controller_on(uint32_t n);
// The area frame hook, then every active controller whose descriptor names code.
void controllers_run();
