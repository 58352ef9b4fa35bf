#pragma once
// What the tests of stage 9's rain rooms share: the stage-3 area harness with the flags they read
// cleared, the screen-shake slots emptied, and the shakes and sound requests read back.
#include <algorithm>
#include <initializer_list>

#include "../a404/stage4b_fixture.h"
#include "class/c_pause.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"

namespace areatest {

class Stage9Area : public FlagsClearedArea {
 protected:
  explicit Stage9Area(std::initializer_list<uint32_t> flags) : FlagsClearedArea(flags) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    screfc_shake_stop();
  }
  void TearDown() override {
    screfc_shake_stop();
    pause_source_clear(kPauseM, kInAreaMode);
    FlagsClearedArea::TearDown();
  }
  static constexpr uint32_t kInAreaMode = 1u << 27;

  // The shakes requested: (y amplitude, frames) of every busy slot.
  static uint32_t shakes(uint16_t y, int16_t frames) {
    uint32_t n = 0;
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots)
      n += s.active && s.x_amplitude == 0 && s.y_amplitude == y && s.duration == frames;
    return n;
  }
  static uint32_t busy_shakes() {
    uint32_t n = 0;
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots) n += s.active != 0;
    return n;
  }
  // Requests of the id and param with those flags; an unplaced request also carries the
  // sound layer's no-position bit.
  uint32_t requests(uint32_t id, uint32_t param, uint32_t flags, bool placed = false) const {
    const uint32_t recorded = placed ? flags : flags | kSeNoPosition;
    return uint32_t(std::count_if(sounds.begin(), sounds.end(), [&](const SoundRow& s) {
      return s.id == id && s.param == param && s.flags == recorded;
    }));
  }
  uint32_t requests_of(uint32_t id) const {
    return uint32_t(
        std::count_if(sounds.begin(), sounds.end(), [&](const SoundRow& s) { return s.id == id; }));
  }
};

}  // namespace areatest
