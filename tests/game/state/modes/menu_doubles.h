#pragma once
// What the menu screens answer in these tests; the message windows are the shared scripted ones.
#include <cstdint>

#include "fixtures/message_window_double.h"

namespace menus {

struct Script {
  int32_t list_result = 2;  // list_screen: cancelled
  int32_t options_result = 0;
};

Script& script();
// Windows opened from now on stay open for `frames` asks, then close as a question answered
// with `choice`.
void window_answers(int32_t frames, int32_t choice = -1);
void reset();

}  // namespace menus
