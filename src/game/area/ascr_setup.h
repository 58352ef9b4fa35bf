#pragma once
// What every area script's set-up does with its constant tables: console copies of the lists
// that the services take by address, the player's entry, the trigger list, the controller list,
// the exit hooks, the view record and the ambient sounds.
#include <cstddef>
#include <cstdint>

#include "game/area_control/area_control.h"
#include "game/area_control/area_script_tables.h"
#include "game/event/event_controllers.h"
#include "game/flow/trigger_records.h"

// A console-memory copy of constant script data, made once per console generation and kept for
// the program's life (a table copied again returns the same address); 0 when no room is left.
uint32_t ascr_console_copy(const void* data, uint32_t bytes);
template <class T, size_t N>
uint32_t ascr_console_table(const T (&table)[N]) {
  return ascr_console_copy(table, uint32_t(sizeof(table)));
}

// Set-up item 1: step 1 and the three script bytes cleared.
void ascr_setup_begin();

// The entry of the door, or the all-zero entry for a door past the table.
const AreaEntryPoint* ascr_entry(const AreaEntryPoint* entries, size_t count, uint8_t door);
uint8_t ascr_current_door();
// The player at the entry of the door the area was entered by.
template <size_t N>
void ascr_place_player(const AreaEntryPoint (&entries)[N]) {
  area_place_player(ascr_entry(entries, N, ascr_current_door()));
}

// Registers the list (ended by its negative-type record) with the map triggers, replacing any.
void ascr_register_triggers(const TriggerRecord* list, uint32_t bytes);
template <size_t N>
void ascr_register_triggers(const TriggerRecord (&list)[N]) {
  ascr_register_triggers(list, uint32_t(sizeof(list)));
}

// The descriptors before the all-zero one, at most 32.
template <size_t N>
constexpr uint32_t ascr_controller_count(const ControllerDescriptor (&list)[N]) {
  uint32_t n = 0;
  while (n < N && n < 32 && list[n].code != 0) ++n;
  return n;
}
void ascr_install_controllers(const ControllerDescriptor* list, uint32_t bytes, uint32_t count);
template <size_t N>
void ascr_install_controllers(const ControllerDescriptor (&list)[N]) {
  ascr_install_controllers(list, uint32_t(sizeof(list)), ascr_controller_count(list));
}

void ascr_set_exit_hooks(const AreaExitHookTable& table);
// The area's camera/parameter record, whose view is both the in-area modes' view and the map
// triggers' view 1.
void ascr_set_view(const TriggerView& view);

// A looping sound of the area: requested unplaced (flags 0x20) or at its position (flags 0) at
// set-up, then kept with flags 4 every frame; its param is the area code << 4 + its index.
struct AreaAmbientSound {
  uint32_t id;
  uint8_t index;
  bool placed;
  float position[3];
  float range = 1.0f;  // a placed sound's reach, the position's fourth float
};
// A message trigger's test that plays the message sound when it lets the message show: `pass`.
int32_t ascr_message_sound_if(bool pass);

// The parameter the sound is requested with (the current area's).
int32_t ascr_ambient_param(const AreaAmbientSound& s);
void ascr_ambient_start(const AreaAmbientSound* sounds, size_t count);
void ascr_ambient_keep(const AreaAmbientSound* sounds, size_t count);

// An area's water-surface list in console memory, made once per console generation: a
// surface of `kind` over each box (min and max x, level, z), then the end record. The list
// keeps the scripts' changes until the next generation; null when no room is left.
struct WaterSurface;
struct AscrWaterBox {
  float min[3], max[3];
};
struct AscrWaterList {
  WaterSurface* list = nullptr;
  uint32_t generation = ~0u;
};
WaterSurface* ascr_water_list(AscrWaterList& cache, const AscrWaterBox* boxes, uint32_t count,
                              uint32_t kind);
// The same list from whole leading records: kind, draw mode, the box, the grid's columns and
// rows and the six wave values, as the area's stage data lays them.
struct AscrWaterRecord {
  uint32_t kind, draw_mode;
  float min[3], max[3];
  uint32_t columns, rows;
  float speed, param_a, param_b, damping, param_c, param_d;
};
WaterSurface* ascr_water_list(AscrWaterList& cache, const AscrWaterRecord* records,
                              uint32_t count);
