// Event-variant described effects draw on the second in-place word, which every event start
// resets: the same spawns after each start make the same choices.
#include "event_world.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"

namespace eventtest {
namespace {

constexpr uint32_t kEventSeed = 0x873c03a2;

class EventSeed : public EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    g_System.resident_top = 0x1000000;  // the effect stores and pool are carved from here
    g_EffectManager = EffectManager{};
    effect_tables_reset();
    effect_area_start();
    const std::vector<fixture::EffectFrame> list = {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {0, 0}};
    const auto blob = fixture::effect_blob({list, list, list, list});
    effect_register_data(place(blob), 1, 0, uint32_t(blob.size()));
    description = static_cast<uint8_t*>(emu::console_static_bytes(112, 16));
    std::memset(description, 0, 112);
    description[0] = 1;   // bank
    description[33] = 3;  // lists 0-3
    description[35] = 3;  // entries 0-3
    description[40] = 8;  // random scale bits
  }
  // The frames and scales of four event-variant sprites spawned in the event's first frame.
  std::vector<uint32_t> choices_after_a_start() {
    g_System.fast_random[1] = 0x1234567;  // whatever the last event left
    request(0, 0);
    event_player_frame();
    EXPECT_EQ(g_System.fast_random[1], kEventSeed);
    std::vector<uint32_t> v;
    for (int i = 0; i < 4; ++i) {
      EffectInstance* e =
          fx03_spawn_from_desc(reinterpret_cast<const EffectDescription*>(description), 2);
      EXPECT_NE(e, nullptr);
      if (e) v.push_back(e->frame.addr << 16 ^ e->scale);
    }
    run_to_idle();
    return v;
  }
  uint8_t* description = nullptr;
};

TEST_F(EventSeed, EachEventStartRepeatsTheEventVariantsChoices) {
  fixture::EventBlockSpec s;
  s.script = cat({op_wait(3), op_end()});
  s.frame_count = 10;
  add_block(s);
  const auto first = choices_after_a_start();
  g_System.fast_random[0] = 0x55aa55aa;
  EXPECT_EQ(choices_after_a_start(), first);
  EXPECT_EQ(first.size(), 4u);
}

}  // namespace
}  // namespace eventtest
