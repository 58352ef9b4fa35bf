// Area 0x408: the vision a visit plays by the story's flags, the zero entry, and the orb that
// E408A puts at an actor with its phase lengths and radius.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage4b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "stage4b_fixture.h"

namespace {

// Checks which vision area 0x408 offers for the flags already seen, and how controller 0 makes the
// orb of E408A. The first test sets the flags in order and loads the area afresh for each count.
// The second puts a hand-made actor in slot 3 and steps the controller by event frame, finding the
// orb by this effect id. The slot is shared state and is zeroed in TearDown.
constexpr uint32_t kOrb = 0x181f0230;

class Visions : public areatest::FlagsClearedArea {
 protected:
  Visions() : FlagsClearedArea({136, 294, 295, 296, 298}) {}
  void TearDown() override {
    progress().actor_slots[3] = 0;
    FlagsClearedArea::TearDown();
  }
};

TEST_F(Visions, EachVisitPlaysTheFirstVisionNotSeen) {
  struct Case {
    uint32_t seen;  // how many of flags 294, 295, 296, 298 are set
    uint8_t mask_a;
    bool takes_136;
  } cases[] = {{0, 1, true}, {1, 2, true}, {2, 4, false}, {3, 8, false}, {4, 0, false}};
  const uint32_t order[] = {294, 295, 296, 298};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    clear_flags();
    // Because flags are set from the front, the first one unset has index c.seen. With two seen
    // that is 296, index 2, and the mask is 1 << 2 = 4; with four seen none is left and the mask
    // is 0.
    for (uint32_t i = 0; i < c.seen; ++i) flag(order[i]);
    progress().mask_a = 0;
    enter(0x408, 2);
    load();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(player_position(), (Vec4{0, 0, 0, 1}));
    for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(ascr_408_accept_vision(n), n == c.seen) << n;
    EXPECT_EQ(game_flag_test(136), c.takes_136);
  }
}

TEST_F(Visions, E408aPutsTheOrbAtTheActorsRootFromFrame6014) {
  effect_data(0x30, 2);
  enter(0x408);
  load();
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  p.event_frame = 6014;
  controllers_run();  // no actor yet: it waits
  EXPECT_EQ(first_effect(kOrb), nullptr);
  // The controller stays on step 1 until both the actor and the frame are there; step 2 means the
  // orb is made.
  EXPECT_EQ(p.controllers[0].step, 1);

  auto* actor = emu::console_static<GameObject>(1);
  auto* model = emu::console_static<Model>(1);
  // The orb's place is read from the translation row of the model's root, so the actor needs a
  // model.
  model->root.row[3] = Vec4{120, 900, -40, 1};
  actor->model = model;
  p.actor_slots[3] = emu::to_addr(actor);
  p.event_frame = 6013;
  controllers_run();
  EXPECT_EQ(first_effect(kOrb), nullptr);
  p.event_frame = 6014;
  controllers_run();
  EffectInstance* e = first_effect(kOrb);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->category, 2u);
  EXPECT_EQ(e->position, (Vec4{120, 900, -40, 1}));
  uint16_t phases[5];
  float radius;
  // Five 16-bit lengths lie at the start of the parameters and the float radius at offset 12;
  // memcpy reads them without alignment or aliasing trouble.
  std::memcpy(phases, e->parameters, sizeof phases);
  std::memcpy(&radius, e->parameters + 12, sizeof radius);
  EXPECT_EQ(phases[0], 30);
  EXPECT_EQ(phases[1], 60);
  EXPECT_EQ(phases[2], 10);
  EXPECT_EQ(phases[3], 20);
  EXPECT_EQ(phases[4], 10);
  EXPECT_EQ(radius, 18.0f);
  EXPECT_EQ(p.controllers[0].step, 2);
  p.event_frame = 6100;
  controllers_run();
  EXPECT_EQ(effect_count(kOrb), 1u);
}

}  // namespace
