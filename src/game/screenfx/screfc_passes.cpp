// The switches of the screen filter's overlay passes and the shake stop. They sit apart from the
// filter's frame so that a test's recorders take their place whole.
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/screenfx/screenfx_services.h"

namespace {
constexpr uint32_t kEventRuns = 0x40000000;  // of state word A
ScreenFilter& f() { return g_ScreenFilter; }
}  // namespace

void screfc_colour_fill_set(uint8_t mode, uint8_t r, uint8_t g, uint8_t b, uint8_t strength) {
  ScreenFilter& s = f();
  s.flags |= kFilterColourFill;
  s.fill_mode = mode;
  s.fill_r = r;
  s.fill_g = g;
  s.fill_b = b;
  s.fill_strength = strength;
}

void screfc_colour_fill_off() { f().flags &= ~kFilterColourFill; }

void screfc_pass3_set(uint8_t strength) {
  f().flags |= kFilterAfterimage;
  f().afterimage_strength = strength;
}

void screfc_pass3_off() { f().flags &= ~kFilterAfterimage; }

void screfc_image_pass_set(const Vec4* origin, float near_start, float near_end, float far_start,
                           float far_end, uint16_t reduced_width, uint16_t reduced_height,
                           uint8_t layer_set) {
  ScreenFilter& s = f();
  // Only two layer sets exist: another index leaves the blur off.
  if (layer_set > 1) {
    DbgReportOnce("c_screfc", __LINE__);
    s.flags &= ~kFilterDepthBlur;
    return;
  }
  s.flags |= kFilterDepthBlur;
  s.origin = origin;
  s.near_start = near_start;
  s.near_end = near_end;
  s.far_start = far_start;
  s.far_end = far_end;
  s.reduced_width = reduced_width;
  s.reduced_height = reduced_height;
  s.layer_set = layer_set;
}

void screfc_image_pass_off() {
  f().flags &= ~kFilterDepthBlur;
  if (!(state_word_a() & kEventRuns)) return;
  if (ScreenEffectModule* m = screfc_find_module(kScreenEffectFocus, nullptr)) m->enable = 0;
}

void screfc_shake_stop() {
  ScreenFilter& s = f();
  for (ScreenShakeSlot& slot : s.slots) slot = ScreenShakeSlot{};
  s.flags &= ~kFilterShaking;
  s.sign_mode = 0;
}
