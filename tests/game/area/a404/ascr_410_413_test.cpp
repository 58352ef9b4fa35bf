// Stage 4's side rooms 0x410 and 0x413: the follow-up message of their question shows once per
// answer, and the rooms keep only their unplaced sound.
#include <gtest/gtest.h>

#include <vector>

#include "../stage3_fixture.h"
#include "game/area/ascr_stage4b.h"
#include "game/flow/progress.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"

namespace {

// Loads rooms 0x410 and 0x413 in turn, asks the follow-up message's trigger whether it passes, and
// sorts the recorded sounds by frame. Flag 3072 links the answer to the message: the test sets it
// and a passed trigger uses it up. It is shared state, so TearDown clears it.
class SideRoom : public areatest::Stage3Area {
 protected:
  void TearDown() override {
    flag(3072, false);
    Stage3Area::TearDown();
  }
  // The message trigger of that number.
  static const TriggerRecord* message(uint16_t n) {
    // Walks the linked list of the loaded map's triggers and returns the first type-2 record whose
    // first parameter is n, or null.
    for (const TriggerNode* t = g_MapTriggers.first.get(); t; t = t->next.get())
      if (const TriggerRecord* r = t->record.get(); r && r->type == 2 && r->param[0] == n) return r;
    return nullptr;
  }
};

TEST_F(SideRoom, EachAnswerShowsTheFollowUpOnce) {
  struct Case {
    uint16_t area;
    uint16_t follow_up;
    size_t triggers;
  } cases[] = {{0x410, 1, 10}, {0x413, 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    enter(c.area);
    load();
    EXPECT_EQ(triggers().size(), c.triggers);
    const TriggerRecord* r = message(c.follow_up);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(trigger_accepts(r));
    for (int answer = 0; answer < 2; ++answer) {
      flag(3072);  // the question's first answer
      // This call has a side effect: passing clears flag 3072, so the next call refuses. The order
      // of these checks matters.
      EXPECT_TRUE(trigger_accepts(r));
      EXPECT_FALSE(game_flag_test(3072));
      EXPECT_FALSE(trigger_accepts(r));
    }
  }
}

TEST_F(SideRoom, TheRoomsKeepOnlyTheirUnplacedSound) {
  for (uint16_t area : {0x410, 0x413}) {
    SCOPED_TRACE(area);
    sounds.clear();
    enter(area);
    load();
    frame(2);
    std::vector<uint32_t> load_params, kept_params;
    // Frame 0 holds what the load asked for; later frames hold what the room keeps asking for.
    for (const areatest::SoundRow& s : sounds)
      (s.frame == 0 ? load_params : kept_params).push_back(s.param);
    // Area 0x410 gives 0x4100, so the load asks for 0x4100 and 0x4101, and the two frames after it
    // repeat 0x4100 alone.
    const uint32_t first = uint32_t(area) << 4;
    EXPECT_EQ(load_params, (std::vector<uint32_t>{first, first + 1}));
    EXPECT_EQ(kept_params, (std::vector<uint32_t>{first, first}));
  }
}

}  // namespace
