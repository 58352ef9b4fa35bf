#pragma once
// Family 31 over the started program: the family's own banks registered beside the shared ones,
// a seeded effects' random word, and small helpers to make instances and read their records.
#include <new>
#include <vector>

#include "fx2_fixture.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_internal.h"
#include "game/menu/scroll_layer.h"

namespace fx31test {

inline constexpr uint32_t id31(uint8_t bank, uint8_t kind, uint8_t entry = 0) {
  return uint32_t(bank) | uint32_t(entry) << 8 | 31u << 16 | uint32_t(kind) << 24;
}

class Fx31 : public fx2test::EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    const auto data = fixture::effect_blob(std::vector(14, list));
    place.reg(48, 0, data);
    place.reg(48, 1, data);
    g_System.fast_random[1] = 0x2468ace1;
    g_ScrollLayers = UvRectList{};
  }

  static EffectInstance* make(uint8_t kind, uint8_t bank = 2) {
    EffectInstance* e = effect_create(id31(bank, kind), 1);
    EXPECT_NE(e, nullptr);
    return e;
  }
  static void set16(EffectInstance* e, uint32_t at, int32_t v) {
    fx2::set_param_s16(e, at, int16_t(v));
  }
  // One update pass with an empty scroll-layer list before it, as the system frame leaves it.
  static void frame() {
    g_ScrollLayers = UvRectList{};
    update();
  }
  // The records of one kind written since `from` (an index into drawtest::records()).
  static std::vector<drawtest::Record> records_of(uint32_t kind, size_t from = 0) {
    std::vector<drawtest::Record> out;
    const auto all = drawtest::records();
    for (size_t i = from; i < all.size(); ++i)
      if ((all[i].code() >> 26) == kind) out.push_back(all[i]);
    return out;
  }
};

}  // namespace fx31test
