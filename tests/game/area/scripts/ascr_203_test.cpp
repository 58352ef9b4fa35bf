// Stage 2's hall 0x203, loaded and run as the program does: its positioned ambient sounds, the
// object list the story's flags place, the trigger hook's load masks and the events'
// controllers.
#include <gtest/gtest.h>

#include <vector>

#include "area_harness.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;

// Drives hall 0x203 through the area harness: a test sets story flags, enters and loads the room,
// then compares the placed objects, sounds, triggers and load masks with what those flags call
// for. Flags go in before the load, because the load is what reads them. The event controllers and
// acceptances are called directly instead, with the event frame or the flags changed between
// calls. These flags are cleared before each test, so a test names just the ones it wants set.
constexpr uint32_t kStoryFlags[] = {262, 263, 265, 276, 288, 448, 449, 452};

class Room203 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : kStoryFlags) flag(f, false);
    for (uint8_t kind : {0x33, 0x14, 0x5f, 0x34}) stage_object_set(5, kind);
    // The bank and entry are the two low bytes of an effect id: 0x07090002 takes bank 2, entry 0.
    effect_data(0x02, 0x00);  // the family-9 bursts
  }

  uint32_t count(uint8_t kind) const {
    uint32_t n = 0;
    for (const auto& r : objects()) n += r.kind == kind;
    return n;
  }
};

TEST_F(Room203, ListBStandsWhenFlag262IsSetOr452Clear) {
  struct Case {
    bool f262, f452;
    uint32_t b;
  };
  // Just one of the four pairs removes the list: 452 set while 262 is clear.
  for (const Case c : {Case{false, false, 1}, Case{false, true, 0}, Case{true, true, 1},
                       Case{true, false, 1}}) {
    flag(262, c.f262);
    flag(452, c.f452);
    enter(0x203);
    load();
    EXPECT_EQ(count(0x34), c.b) << c.f262 << c.f452;
    EXPECT_EQ(count(0x14), 3u);
  }
}

TEST_F(Room203, ObjSetSpawnsListBAgainWhereItAlreadyStands) {
  enter(0x203);
  load();
  ASSERT_EQ(count(0x34), 1u);
  // Both calls share one state, so the second sees what the first left there. One object from the
  // load plus one spawn makes 2; a repeated spawn would make 3.
  ControllerState s{1, 0, 0};
  E203A_OBJ_SET(&s);
  E203A_OBJ_SET(&s);  // once per event
  EXPECT_EQ(count(0x34), 2u);
}

TEST_F(Room203, SixSoundsPlacedAsStoredThenKeptEachFrame) {
  enter(0x203);
  load();
  ASSERT_EQ(sounds.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sounds[i].param, 0x2030u + i);
    // Bit 0 is masked off, so it may be set or clear; sound 0 alone carries 0x20.
    EXPECT_EQ(sounds[i].flags & ~1u, i == 0 ? 0x20u : 0u) << i;
    if (i) {
      EXPECT_EQ(sounds[i].range, 99991.0f);
    }
  }
  EXPECT_EQ(sounds[2].position.x, 204186.0f);
  EXPECT_EQ(sounds[5].id, 0x1606080fu);
  frame();
  // The frame appends six more entries, 6 to 11, behind the six from the load.
  ASSERT_EQ(sounds.size(), 12u);
  for (uint32_t i = 6; i < 12; ++i) EXPECT_EQ(sounds[i].flags & ~1u, 4u);
}

TEST_F(Room203, TheTriggerHookSetsTheLoadMasksByTheStory) {
  struct Case {
    std::vector<uint32_t> set;
    uint8_t a, b;
  };
  const Case cases[] = {
      {{452}, 0x1, 0x3},
      {{265, 452, 262}, 0x2, 0x3},
      {{276, 448, 449}, 0x4, 0x0},
      {{262, 263, 288}, 0x0, 0x3},
  };
  for (const Case& c : cases) {
    for (uint32_t f : kStoryFlags) flag(f, false);
    for (uint32_t f : c.set) flag(f);
    // Zeroed so that bits from the previous case cannot pass for this one's.
    progress().mask_a = progress().mask_b = 0;
    enter(0x203);
    load();
    EXPECT_EQ(progress().mask_a & 0x7, c.a) << c.set.front();
    EXPECT_EQ(progress().mask_b & 0x3, c.b) << c.set.front();
    EXPECT_EQ(triggers().size(), 13u);
  }
}

TEST_F(Room203, TheExplosionControlActsOnItsExactFramesOnly) {
  enter(0x203);
  load();
  const uint32_t burst = 0x07090002;
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  for (uint16_t f = 390; f <= 394; ++f) {
    p.event_frame = f;
    E203A_EFFECT_CONTROL(&s);
  }
  EXPECT_EQ(effect_count(burst), 0u);
  p.event_frame = 395;
  E203A_EFFECT_CONTROL(&s);
  EXPECT_EQ(effect_count(burst), 2u);
  p.event_frame = 396;
  E203A_EFFECT_CONTROL(&s);
  EXPECT_EQ(effect_count(burst), 2u);
}

TEST_F(Room203, TheAcceptancesByFlag) {
  EXPECT_EQ(ascr_203_accept_a(), 0);
  flag(452);
  EXPECT_EQ(ascr_203_accept_a(), 1);
  flag(262);
  EXPECT_EQ(ascr_203_accept_a(), 0);
  EXPECT_EQ(ascr_203_accept_sound(), 0);
  flag(263);
  EXPECT_EQ(ascr_203_accept_msg3(), 1);
  flag(272);
  EXPECT_EQ(ascr_203_accept_msg3(), 0);
  // Flag 272 is not among those SetUp clears, so it is put back here.
  flag(272, false);
  EXPECT_EQ(ascr_203_accept_b(), 0);
  flag(263, false);
  flag(265);
  EXPECT_EQ(ascr_203_accept_b(), 1);
}

}  // namespace
