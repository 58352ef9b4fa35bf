// The item pick-up props: a trigger on the turned square until the taken flag ends them, none
// at all for a prop taken before, and a flagless prop taken once.
#include <gtest/gtest.h>

#include "game/event/trigger_handlers.h"
#include "game/flow/progress.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint16_t kTaken = 2180;

KindCase prop(uint8_t kind, uint16_t taken, uint16_t shown_only, uint16_t item = 123) {
  KindCase c;
  c.cls = 6;
  c.kind = kind;
  c.keys = {taken, shown_only, item, 1, 0x100, 0x200};
  return c;
}
TriggerNode* trigger_of(GameObject* o) {
  return static_cast<ActorObject*>(o)->interaction_point.get();
}

TEST_F(StageObjWorld, ItemPropOffersItsItemUntilItsFlagIsSet) {
  struct Case {
    uint8_t kind;
    uint16_t shown_only;
    bool trigger;
  } cases[] = {{0x6a, 0, true}, {0x7f, 0, true}, {0xb9, 0, true}, {0x7c, 1, false}};
  for (const Case& c : cases) {
    progress_init();
    GameObject* o = place(prop(c.kind, kTaken, c.shown_only), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(f[1].routine, kRoutineMain) << int(c.kind);
    EXPECT_EQ(f[1].has_trigger, c.trigger) << int(c.kind);
    EXPECT_EQ(o->angles.x, 0x100);
    EXPECT_EQ(o->angles.z, 0x200);
    if (c.trigger) {
      const TriggerRecord* r = trigger_of(o)->record.get();
      EXPECT_EQ(r->type, kTriggerTypeItemOnce);
      EXPECT_EQ(r->param[0], kTaken);
      EXPECT_EQ(r->param[2], 123);
      EXPECT_EQ(r->param[3], 1);
    }
    // The item-get trigger (or anything else) sets the flag: the prop goes with its trigger.
    game_flag_set(kTaken);
    f = step(o, 4);
    EXPECT_EQ(f[0].routine, kRoutineEnd) << int(c.kind);
    EXPECT_FALSE(f.back().alive) << int(c.kind);
  }
}

TEST_F(StageObjWorld, ItemPropTakenBeforeEndsWithoutOfferingItsTrigger) {
  game_flag_set(kTaken);
  GameObject* o = place(prop(0x6b, kTaken, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 4);
  for (const FrameRecord& r : f) EXPECT_FALSE(r.has_trigger);
  EXPECT_NE(f[0].routine, kRoutineMain);
  EXPECT_FALSE(f.back().alive);
}

// No flag remembers the item: once the item-get trigger has run, the prop ends all the same.
TEST_F(StageObjWorld, ItemPropWithoutFlagEndsOnceItsItemWasTaken) {
  GameObject* o = place(prop(0x6a, kNoFlag, 0, 0xffff), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f.back().routine, kRoutineMain);
  TriggerNode* t = trigger_of(o);
  ASSERT_NE(t, nullptr);
  // An item kind the inventory does not know closes the screen at once.
  ASSERT_EQ(trigger_item_once(&g_MapTriggers, t, t->record.get()), 1);
  f = step(o, 4);
  EXPECT_FALSE(f.back().alive);
}

}  // namespace
