#pragma once
// What the message windows and the menu screens answer in these tests, and what was asked of
// them.
#include <cstdint>
#include <vector>

namespace menus {

struct Script {
  int32_t window_frames = 0;  // frames an opened window stays open
  int32_t choice = -1;        // the answer of the window once closed
  int32_t list_result = 2;    // list_screen: cancelled
  int32_t options_result = 0;
};

Script& script();
// Bank-2 messages opened, in order.
std::vector<int32_t>& opened_bank2();
void reset();

}  // namespace menus
