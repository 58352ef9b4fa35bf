// The event controllers and the area frame hook run after the script while an event plays.
#include <algorithm>

#include "event_world.h"

namespace eventtest {
namespace {

struct Calls {
  std::vector<std::pair<uint32_t, ControllerState>> controller;  // (state index, state seen)
  uint32_t hook = 0;
};
Calls g_calls;

uint32_t index_of(const ControllerState* s) { return uint32_t(s - progress().controllers); }

void counting(ControllerState* s) {
  g_calls.controller.push_back({index_of(s), *s});
  ++s->step;
  s->word = uint16_t(s->word + 10);
}
void self_ending(ControllerState* s) {
  g_calls.controller.push_back({index_of(s), *s});
  s->active = 0;
}
void hook(ProgressRecord*) { ++g_calls.hook; }

constexpr EventControllerFn kControllers[] = {nullptr, counting, self_ending};
constexpr EventFrameHookFn kHooks[] = {nullptr, hook};

class ControllerTest : public EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    g_calls = Calls{};
    event_code_table_install({kControllers, 3, kHooks, 2});
  }
  // Descriptors with the given code indexes, installed as the area's list of count entries
  // (all of them by default).
  void install(std::vector<uint32_t> codes, uint32_t count = 0xffffffff) {
    Bytes b(codes.size() * sizeof(ControllerDescriptor), 0);
    for (size_t i = 0; i < codes.size(); ++i) std::memcpy(&b[i * 32], &codes[i], 4);
    controllers_install(place(b), std::min(count, uint32_t(codes.size())));
  }
  std::vector<uint32_t> called() const {
    std::vector<uint32_t> out;
    for (const auto& c : g_calls.controller) out.push_back(c.first);
    return out;
  }
};

// Switched on again, a controller restarts at step 0 with word 0.
TEST_F(ControllerTest, SwitchOnAgainRestartsAtStepZero) {
  install({1});
  start_script(cat({{18, 0, 0xff}, op_wait(2), {18, 0, 0xff}, op_wait(5)}));
  event_player_frame();
  event_player_frame();
  event_player_frame();
  ASSERT_EQ(g_calls.controller.size(), 4u);
  EXPECT_EQ(g_calls.controller[1].second.step, 1);
  EXPECT_EQ(g_calls.controller[1].second.word, 10);
  EXPECT_EQ(g_calls.controller[2].second.step, 0);
  EXPECT_EQ(g_calls.controller[2].second.word, 0);
}

// A controller that clears its own active byte is not called again; a null code word, a code
// past the table and a number past the list's count call nothing; the hook runs every frame.
TEST_F(ControllerTest, OnlyActiveControllersWithCodeAreCalled) {
  install({2, 0, 1, 7, 1, 1, 1, 1, 1, 1}, 4);
  progress().area_frame_hook = 1;
  start_script(cat({{18, 0, 1, 2, 3, 9, 0xff}, op_wait(5)}));
  event_player_frame();
  EXPECT_EQ(called(), (std::vector<uint32_t>{0, 2, 2}));
  EXPECT_EQ(g_calls.hook, 2u);
}

// Without a list nothing is called; neither the controllers nor the hook run while no event
// runs, and the end clears every active byte but keeps steps and words.
TEST_F(ControllerTest, NothingRunsOutsideAnEventOrWithoutAList) {
  progress().area_frame_hook = 1;
  start_script(cat({{18, 0, 0xff}, op_wait(1), op_end()}));
  EXPECT_TRUE(g_calls.controller.empty());
  EXPECT_EQ(g_calls.hook, 1u);

  SetUp();
  install({1});
  progress().area_frame_hook = 1;
  start_script(cat({{18, 0, 0xff}, op_wait(1), op_end()}));
  run_to_idle();
  const size_t calls = g_calls.controller.size();
  const uint32_t hooks = g_calls.hook;
  EXPECT_EQ(progress().controllers[0].active, 0);
  EXPECT_EQ(progress().controllers[0].step, calls);
  EXPECT_EQ(progress().area_frame_hook, 0u);
  progress().controllers[0].active = 1;
  progress().area_frame_hook = 1;
  for (int i = 0; i < 3; ++i) event_player_frame();
  EXPECT_EQ(g_calls.controller.size(), calls);
  EXPECT_EQ(g_calls.hook, hooks);
}

}  // namespace
}  // namespace eventtest
