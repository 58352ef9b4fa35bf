#pragma once
// What the tests of stage 4's later areas share: the stage-3 area harness with the game flags a
// suite reads cleared before and after each test.
#include <initializer_list>
#include <vector>

#include "../stage3_fixture.h"
#include "game/effect/effect_core.h"

namespace areatest {

class FlagsClearedArea : public Stage3Area {
 protected:
  explicit FlagsClearedArea(std::initializer_list<uint32_t> flags) : flags_(flags) {}
  void SetUp() override {
    Stage3Area::SetUp();
    clear_flags();
  }
  void TearDown() override {
    clear_flags();
    Stage3Area::TearDown();
  }
  void clear_flags() {
    for (uint32_t f : flags_) flag(f, false);
  }
  // The first live effect of the id, null for none.
  static EffectInstance* first_effect(uint32_t id) {
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) return e;
    return nullptr;
  }
  // The newest live effect of the id (effects are appended), null for none.
  static EffectInstance* last_effect(uint32_t id) {
    EffectInstance* last = nullptr;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) last = e;
    return last;
  }

 private:
  std::vector<uint32_t> flags_;
};

}  // namespace areatest
