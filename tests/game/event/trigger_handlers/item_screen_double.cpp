// The item-get screen as the tests script it: it runs a few frames, then answers what the test
// says; its calls are recorded.
#include "game/flow/item_inventory.h"
#include "trigger_world.h"

namespace trigtest {
ItemScreen& item_screen() {
  static ItemScreen s;
  return s;
}
}  // namespace trigtest

using trigtest::item_screen;

void item_get_screen_begin() {
  ++item_screen().begins;
  item_screen().frame = 0;
}

int32_t item_get_screen(int32_t character, int32_t kind, int32_t amount) {
  trigtest::ItemScreen& s = item_screen();
  s.character = character;
  s.kind = kind;
  s.amount = amount;
  return ++s.frame <= s.running_frames ? 0 : s.result;
}
