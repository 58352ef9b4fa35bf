#pragma once
// Map-trigger records as the area data lays them out, and the one trigger list. Nodes and
// object-bound records live on the game heap, so every link here is a console address.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"

struct GameObject;

// A trigger: what to do (the handler type and six parameters) and where (the condition).
struct TriggerRecord {
  int32_t type;        // handler type 0-23; negative ends a list
  uint16_t param[6];   // meaning by handler type; answer n's flag is param[n]
  int16_t view;        // index into the list's view table; 0 = no view
  uint16_t condition;  // index into the condition table; 0 = none; 255 = the node's own block
  uint32_t accept;     // acceptance function (a function index); 0 = none
};
static_assert(sizeof(TriggerRecord) == 24);
inline constexpr uint16_t kTriggerOwnCondition = 255;

// Where a trigger holds: a convex quadrilateral at a height, and a kind of player test.
struct TriggerCondition {
  uint8_t enabled;
  uint8_t kind;  // 0-7
  int16_t angle;
  int16_t tolerance;
  uint8_t unused[2];
  float height;
  float corners[4][2];  // (x, z), in order round the region
};
static_assert(sizeof(TriggerCondition) == 44);

struct TriggerView {
  float eye[3];
  uint16_t pitch;
  uint16_t yaw;
  uint16_t roll;
  uint8_t unused[2];
  float focal;
};
static_assert(sizeof(TriggerView) == 24);

// One registered trigger, on the game heap.
struct TriggerNode {
  uint8_t step;  // the handler's step
  uint8_t spare;
  uint8_t entered;  // latch of condition kinds 6 and 7
  uint8_t object_bound;
  emu::cptr<GameObject> object;  // the owner, or none
  emu::cptr<TriggerRecord> record;
  emu::cptr<TriggerCondition> condition;  // or none
  uint32_t corners;  // object-bound: four (x, y, z, w) points in the owner's frame
  emu::cptr<TriggerNode> next;
  // What trigger_add took from the game heap for this node (kTriggerOwns*): the record and the
  // condition block may as well be the caller's, which removal must leave alone.
  uint32_t owns;
};
static_assert(sizeof(TriggerNode) == 28);
inline constexpr uint32_t kTriggerOwnsRecord = 0x1;
inline constexpr uint32_t kTriggerOwnsCondition = 0x2;

// The one trigger manager.
struct TriggerList {
  uint8_t run = 0;                         // a handler is running
  uint8_t view_shown = 0;                  // a trigger camera view is shown
  emu::cptr<TriggerCondition> conditions;  // the area's chunk-29 table, or none
  uint32_t condition_count = 0;            // its entries, entry 0 included
  emu::cptr<TriggerNode> first;
  emu::cptr<TriggerNode> last;
  emu::cptr<TriggerNode> running;
  emu::cptr<TriggerView> views;         // the area's view table
  emu::cptr<GameObject> pickup_object;  // the stage object the pick-up handlers found
  uint32_t view_count = 0;              // the view table's entries, entry 0 included
};
extern TriggerList g_MapTriggers;

// Entry `index` of the list's view table; null when the table holds no such entry (entry 0
// included: it is never shown, and a record's view 0 means none).
inline const TriggerView* trigger_view_entry(const TriggerList& list, int32_t index) {
  if (index < 0 || uint32_t(index) >= list.view_count || !list.views) return nullptr;
  const uint32_t at = list.views.addr + uint32_t(index) * uint32_t(sizeof(TriggerView));
  if (!emu::mem_range_ok(at, sizeof(TriggerView))) return nullptr;
  return emu::to_ptr<const TriggerView>(at);
}
