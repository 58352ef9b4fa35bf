// The handlers' step sequences under the runner's rule: what each call answers and which step
// the next call sees, as the world around them changes.
#include <functional>
#include <string>

#include "game/area_control/area_script_tables.h"
#include "game/flow/item_inventory.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

// Both expectations are read after call() has applied the runner's rule. A first answer of 0
// therefore shows step 1 even if the handler left the step alone, while a later change under a 0
// answer is the handler's own.
struct Call {
  std::function<void(TriggerWorld&)> before;  // what changes in the world before the call
  int32_t result;
  uint8_t step_after;
};
struct StepCase {
  std::string name;
  int32_t type;
  std::vector<uint16_t> params;
  std::function<void(TriggerWorld&)> setup;
  std::vector<Call> calls;
};

auto nothing = [](TriggerWorld&) {};
auto fade_done = [](TriggerWorld&) { screen_fade()->frames_left = 0; };
auto close_window = [](TriggerWorld&) { window().active = false; };
auto end_mode = [](TriggerWorld&) { game_end_mode(); };
// Item 120 is the one the use and spend rows name in their second parameter; without it the use
// handler answers 1 at once.
auto hold_item = [](TriggerWorld&) { item_add(0, 120, 1); };
// The window stays open: the rows move to step 3 on the choice and then still wait for
// close_window.
auto answer_yes = [](TriggerWorld&) { window().choice_now = 1; };

class TriggerStepTest : public TriggerWorld {
 public:
  // Set by a row's setup for its later calls. The next row's SetUp clears the memory it points
  // into, so each row that uses it makes its own.
  ActorObject* npc = nullptr;
};

TEST_F(TriggerStepTest, EachHandlerSeesTheStepsTheRunnersRuleGives) {
  const std::vector<StepCase> cases = {
      {"message until its mode ends", 2, {5, 0xffff}, nothing, {{nothing, 0, 1}, {end_mode, 1, 0}}},
      {"question until its mode ends", 18, {5}, nothing, {{nothing, 0, 1}, {end_mode, 1, 0}}},
      {"warp with fade in",
       11,
       {0, 0, 1, 2, 3, 100},
       nothing,
       {{nothing, 0, 1},
        {nothing, 0, 1},
        {fade_done, 0, 2},
        {nothing, 0, 3},
        {nothing, 0, 3},
        {fade_done, 1, 0}}},
      {"warp leaving the screen black",
       11,
       {1, 0, 1, 2, 3, 100},
       nothing,
       {{nothing, 0, 1}, {fade_done, 0, 2}, {nothing, 1, 0}}},
      {"talk of two lines",
       12,
       {7, 0, 0, 0, 0, 2},
       [](TriggerWorld& w) {
         // The callbacks get the base class but run only on this fixture, so the downcast holds.
         static_cast<TriggerStepTest&>(w).npc = w.actor(3, 1);
         w.node->object = static_cast<TriggerStepTest&>(w).npc;
       },
       {{nothing, 0, 1},
        {nothing, 0, 1},
        {[](TriggerWorld& w) { trig::talk_byte(static_cast<TriggerStepTest&>(w).npc) = 2; }, 0, 2},
        {nothing, 0, 2},
        {close_window, 0, 1},
        {nothing, 0, 2},
        {close_window, 1, 0}}},
      {"give an item, answered yes",
       14,
       {9, 300, 0, 700},
       [](TriggerWorld& w) {
         static_cast<TriggerStepTest&>(w).npc = w.actor(3, 1);
         w.node->object = static_cast<TriggerStepTest&>(w).npc;
       },
       {{nothing, 0, 1},
        {[](TriggerWorld& w) { trig::talk_byte(static_cast<TriggerStepTest&>(w).npc) = 2; }, 0, 2},
        {nothing, 0, 2},
        {answer_yes, 0, 3},
        {nothing, 0, 3},
        {close_window, 1, 0}}},
      {"use an item not held", 15, {9, 120, 0, 700}, nothing, {{nothing, 1, 0}}},
      {"use a held item, answered yes",
       15,
       {9, 120, 0, 700},
       hold_item,
       {{nothing, 0, 1},
        {nothing, 0, 1},
        {close_window, 0, 2},
        {nothing, 0, 2},
        {answer_yes, 0, 3},
        {nothing, 0, 3},
        {close_window, 1, 0}}},
      {"spend a held item",
       20,
       {9, 120, 0, 700},
       hold_item,
       {{nothing, 0, 1},
        {nothing, 0, 1},
        {close_window, 0, 2},
        {nothing, 0, 2},
        {close_window, 1, 0}}},
      {"weapon check the object passes",
       21,
       {900, 0, 11, 12, 13, 0},
       [](TriggerWorld& w) { w.node->object = w.actor(5, 40, 9); },
       {{nothing, 0, 1},
        {nothing, 0, 1},
        {[](TriggerWorld&) {
           // 900 is also the row's first parameter. With both flags set the wait ends in 1; the
           // next row sets 1495 alone and goes to step 2 until its window closes.
           game_flag_set(1495);
           game_flag_set(900);
         },
         1, 0}}},
      {"weapon check the object fails",
       21,
       {900, 0, 11, 12, 13, 0},
       [](TriggerWorld& w) { w.node->object = w.actor(5, 40, 9); },
       {{nothing, 0, 1},
        {[](TriggerWorld&) { game_flag_set(1495); }, 0, 2},
        {nothing, 0, 2},
        {close_window, 1, 0}}},
      {"area change through white", 22, {0x104, 2}, nothing, {{nothing, 1, 0}}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One test body runs all the rows, so items, flags and a held list must not carry over. SetUp
    // also makes the new node and record that set() writes to.
    TearDown();
    SetUp();
    std::vector<uint16_t> p = c.params;
    set(c.type, {});
    // set() takes an initializer list, which a vector cannot supply, so the parameters go into the
    // cleared record here.
    for (size_t i = 0; i < p.size(); ++i) record->param[i] = p[i];
    c.setup(*this);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      c.calls[i].before(*this);
      EXPECT_EQ(call(), c.calls[i].result);
      EXPECT_EQ(node->step, c.calls[i].step_after);
    }
  }
}

TEST_F(TriggerWorld, TheWarpPlacesThePlayerAndHoldsItUntilTheFadeIsBack) {
  set(11, {0, 0, 12, 0xfffe, 30, 1024});
  call();
  EXPECT_EQ(game_player().countdown, 180);
  EXPECT_EQ(pause_source(kPauseE) & 0xe4f00000, 0xe4f00000u);
  screen_fade()->frames_left = 0;
  call();
  // Parameters 2 to 4 are signed tenths of the position: 12 gives 120, and 0xfffe is -2 and gives
  // -20. The angle is taken unscaled.
  EXPECT_FLOAT_EQ(game_player().position.x, 120.0f);
  EXPECT_FLOAT_EQ(game_player().position.y, -20.0f);
  EXPECT_FLOAT_EQ(game_player().position.z, 300.0f);
  EXPECT_EQ(game_player().angles.y, 1024);
  call();
  screen_fade()->frames_left = 0;
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(game_player().countdown, 0);
  // This mask is wider than the one checked at the start: it adds 0x0b000000, so those bits must
  // be clear too.
  EXPECT_EQ(pause_source(kPauseE) & 0xeff00000, 0u);
}

TEST_F(TriggerWorld, ATalkCountsItsLinesDownInTheRecordAndFreesTheCharacter) {
  ActorObject* npc = actor(3, 1);
  node->object = npc;
  set(12, {7, 0, 0, 0, 0, 2});
  call();
  EXPECT_EQ(trig::talk_byte(npc), 1);
  EXPECT_EQ(npc->target.get(), &game_player());
  EXPECT_NE(state_word_a() & trig::kTriggerBusy, 0u);
  // The talk byte is a handshake: the handler writes 1, and its first window waits until the byte
  // reads 2, written here in the character's place.
  trig::talk_byte(npc) = 2;
  call();
  window().active = false;
  call();
  // Closing a window takes one off parameter 5, here 2 to 1, and the next call opens another line;
  // at 0 the talk ends.
  EXPECT_EQ(record->param[5], 1);
  call();
  window().active = false;
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(record->param[5], 0);
  EXPECT_EQ(trig::talk_byte(npc), 0);
  EXPECT_EQ(state_word_a() & trig::kTriggerBusy, 0u);
  EXPECT_EQ(pause_source(kPauseE) & 0x60000000, 0u);
  ASSERT_EQ(window().opened.size(), 2u);
  EXPECT_EQ(window().opened[1].message, 7);
}

}  // namespace
}  // namespace trigtest
