// The message windows as the tests script them: an open is recorded and stays open until the
// test closes it; answers are what the test says.
#include "game/menu/menu_services.h"
#include "trigger_world.h"

namespace trigtest {
Window& window() {
  static Window w;
  return w;
}
}  // namespace trigtest

using trigtest::window;

int32_t moji_msg_open(int32_t message, uint32_t flags, uint32_t, int32_t) {
  window().opened.push_back({message, 0, flags, 0});
  window().active = true;
  return 1;
}
int32_t moji_msg_open_bank2(int32_t message, uint32_t flags, int32_t text_id, int32_t) {
  window().opened.push_back({message, 2, flags, text_id});
  window().active = true;
  return 1;
}
void moji_msg_close(int32_t) { ++window().closes; }
int32_t moji_msg_active() { return window().active ? 1 : 0; }
int32_t moji_msg_choice_now() { return window().choice_now; }
int32_t moji_msg_choice() { return window().choice; }
uint32_t moji_msg_flags() { return window().flags; }
void moji_quiet() {}
void moji_print(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}
void moji_print_prop_alt(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}
