#pragma once
// An action map as DirectInput 8 describes one: the program's actions (app-data, semantic, name)
// and the format around them. Which control each action is bound to lives in a binding table
// beside it, one control per action row, so a player's changes replace the semantics' defaults.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/controls.h"

namespace input {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  std::array<uint8_t, 8> data4{};
  bool operator==(const Guid&) const = default;
};

// One DIACTION: what the program gets back (app_data) and what the action means (semantic).
struct Action {
  uint32_t app_data = 0;
  uint32_t semantic = 0;
  uint32_t flags = 0;
  std::string name;  // UTF-8
};

// The fields of a DIACTIONFORMAT that mean something here; sizes are DirectInput's own.
struct ActionFormat {
  uint32_t size = 0;
  uint32_t action_size = 0;
  uint32_t data_size = 0;
  Guid action_map_guid;
  uint32_t genre = 0;
  uint32_t buffer_size = 0;  // buffered events a device keeps between reads
  int32_t axis_min = 0;
  int32_t axis_max = 0;
  std::string action_map;  // the map's name, which also names its saved bindings
  std::vector<Action> actions;
};

// One control per action row.
using Bindings = std::vector<Control>;

// The binding each row's semantic gives.
Bindings default_bindings(const ActionFormat& format);

// A buffered action event (DIDEVICEOBJECTDATA): buttons give 0x80 pressed and 0 released, axes
// their value in axis_min..axis_max, hats hundredths of a degree or 0xFFFFFFFF centred.
struct ActionEvent {
  uint32_t app_data = 0;
  uint32_t data = 0;
  uint32_t sequence = 0;
  bool operator==(const ActionEvent&) const = default;
};

inline constexpr uint32_t kButtonDown = 0x80;
inline constexpr uint32_t kPovCentred = 0xFFFFFFFF;

}  // namespace input
