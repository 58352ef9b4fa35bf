// Stage 9's last rooms: 0x91A's colour correction, thunder and lasting emitters, and the glow of
// the shrine 0x928.
#include <gtest/gtest.h>

#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/screenfx/screenfx_services.h"
#include "stage9_fixture.h"

namespace {

// From the low byte up, the id holds bank, entry, family and kind: 0x30 is bank 48, then entry 0,
// family 0xff, kind 1. It matches the data set up by effect_data(48, 0).
constexpr uint32_t kDisc = 0x01ff0030;
// Works out to 0x00ff0209: bank 9, entry 2, family 0xff, kind 0.
constexpr uint32_t kLastingId = 9 | 2 << 8 | 0xff0000;

// Enters 0x91A or 0x928 with chosen flags, character and event state, runs frames, and reads the
// outcome from effect counts, sound requests and a screen module's enable word. Character and
// flags are set before entering where the set-up has to see them, and afterwards where the running
// script should notice the change.
class Rooms91a : public areatest::Stage9Area {
 protected:
  Rooms91a() : Stage9Area({346, 347, 348, 352, 357, 363, 1579, 3075}) {}
  // Takes the module already present or adds one, so the test has an enable word to watch in both
  // cases.
  static ScreenEffectModule* colour_correction() {
    ScreenEffectModule* m = screfc_find_module(16, nullptr);
    return m ? m : screfc_add_module(16, 1);
  }
  // Letters count from 0, so letter 2 is the third event. The running bit is separate: a letter
  // and frame can be left standing while no event runs.
  static void event(bool runs, uint8_t letter, uint16_t frame) {
    ProgressRecord& p = progress();
    runs ? state_word_a() |= kSAEventRuns : state_word_a() &= ~kSAEventRuns;
    p.event_letter = letter;
    p.event_frame = frame;
  }
};

// Character 1 has the correction on in each case. The others get it only while an event runs: the
// second event from frame 1594 and the third already at frame 1. The pair 1593 and 1594 pins the
// boundary.
TEST_F(Rooms91a, ColourCorrectionStaysOnForCharacter1AndFollowsTheEventsOtherwise) {
  struct Case {
    uint8_t character;
    bool runs;
    uint8_t letter;
    uint16_t frame;
    uint8_t on;
  } cases[] = {
      {1, false, 0, 0, 1},   {1, true, 0, 10, 1},   {2, false, 2, 500, 0},
      {2, true, 2, 1, 1},    {2, true, 1, 1593, 0}, {2, true, 1, 1594, 1},
      {2, true, 0, 2000, 0}, {2, true, 3, 2000, 0}, {0, true, 1, 1600, 1},
  };
  for (const Case& c : cases) {
    character(c.character);
    enter(0x91a);
    load();
    ScreenEffectModule* m = colour_correction();
    ASSERT_NE(m, nullptr);
    event(c.runs, c.letter, c.frame);
    // Starts from the opposite of the expected value, so the frame has to write the word for the
    // check to pass.
    m->enable = 1 - c.on;
    frame();
    EXPECT_EQ(m->enable, c.on) << int(c.character) << " event " << c.runs << " " << int(c.letter)
                               << " frame " << c.frame;
  }
}

// For character 2, flag 352 alone holds the thunder back and flag 348 releases it again. With
// neither set it runs, as it does for character 1.
TEST_F(Rooms91a, OwnThunderRunsForCharacters1And2OnlyAndWaitsForTheSecondEvent) {
  struct Case {
    uint8_t character;
    bool f352, f348;
    bool runs;
  } cases[] = {{0, false, false, false},
               {1, false, false, true},
               {2, false, false, true},
               {2, true, false, false},
               {2, true, true, true}};
  for (const Case& c : cases) {
    character(c.character);
    flag(352, c.f352);
    flag(348, c.f348);
    flag(363);
    enter(0x91a);
    load();
    // Cleared after the load, so what is read below comes from this one frame and not from the
    // set-up. A thunder that does not run leaves the 0.
    ascr_91a_thunder() = 0;
    frame();
    // A thunder that runs finds its countdown out and draws the next one.
    EXPECT_EQ(ascr_91a_thunder() >= 360, c.runs) << int(c.character) << c.f352 << c.f348;
  }
}

// The controller makes the four emitters at status 4, even though the event's state is that of the
// first event. Afterwards the update routine is called directly on one of them.
TEST_F(Rooms91a, LastingEmittersEndOnlyInTheThirdEventFromItsFrame100) {
  effect_data(9, 2);
  enter(0x91a);
  load();
  evop_controller_on(2);
  event(true, 0, 40);
  ProgressRecord& p = progress();
  p.script_status = 4;  // the end of another event
  controllers_run();
  ASSERT_EQ(effect_count(kLastingId), 4u);
  EffectInstance* e = first_effect(kLastingId);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->flags & 0x2000, 0);
  EXPECT_EQ(e->category, 1u);
  // Frames at and past 100 in the second event must not end the emitter: the letter has to match
  // as well as the frame.
  for (uint16_t f : {99, 100, 500}) {
    event(true, 1, f);
    ascr_91a_lasting_update(e);
    EXPECT_EQ(e->flags & kEffectKillAfter, 0) << f;
  }
  event(true, 2, 99);
  ascr_91a_lasting_update(e);
  EXPECT_EQ(e->flags & kEffectKillAfter, 0);
  // Frame 100 is the first that ends it, as 99 just above did not. Ending means setting the kill
  // flag; the instance stays readable here.
  event(true, 2, 100);
  ascr_91a_lasting_update(e);
  EXPECT_NE(e->flags & kEffectKillAfter, 0);
}

// Two ways to the glow are told apart by their sounds: lit while the player is there, or already
// lit at the set-up. Both make one disc.
TEST_F(Rooms91a, ShrineGlowComesOncePerStayWhenLitDuringIt) {
  effect_data(48, 0);
  enter(0x928);
  load();
  frame(2);
  EXPECT_EQ(effect_count(kDisc), 0u);
  flag(1579);
  frame(3);
  EXPECT_EQ(effect_count(kDisc), 1u);
  // Of the three frames after lighting, the first requests the sound with flags 0 and the next two
  // repeat it with flags 4, giving 1 and 2.
  EXPECT_EQ(requests(0x1406080f, 0x9281, 0, true), 1u);
  EXPECT_EQ(requests(0x1406080f, 0x9281, 4, true), 2u);
  // The flag that marks a kept glow is still clear after lighting during the stay; it is the next
  // set-up that sets it.
  EXPECT_FALSE(game_flag_test(3075));
  // Re-entered (the load ends the old one), the set-up makes it and keeps it with the other
  // sound.
  enter(0x928);
  load();
  EXPECT_EQ(effect_count(kDisc), 1u);
  EXPECT_TRUE(game_flag_test(3075));
  EXPECT_EQ(requests(0x1506080f, 0x9280, 0, true), 1u);
  frame(2);
  EXPECT_EQ(effect_count(kDisc), 1u);
  EXPECT_EQ(requests(0x1506080f, 0x9280, 4, true), 2u);
}

// Clearing flag 3075 after the load sends the script down its lit branch although the set-up has
// already made a disc, so two are expected.
TEST_F(Rooms91a, ShrineGlowLitDuringTheStayComesAgainOnlyAfterReEntry) {
  effect_data(48, 0);
  flag(1579);
  enter(0x928);
  load();
  flag(3075, false);  // the kept glow lapses: the lit branch runs
  frame(3);
  EXPECT_EQ(effect_count(kDisc), 2u);  // the set-up's and the running one
  flag(3075, false);
  enter(0x928);
  load();
  flag(3075, false);
  frame(3);
  // Had the script byte survived the re-entry, the lit branch would count as done and only the
  // set-up's disc would be found.
  EXPECT_EQ(effect_count(kDisc), 2u);  // the first script byte starts over with the stay
}

}  // namespace
