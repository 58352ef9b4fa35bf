/*
 * Checks the lookup from routine index to kind routine: known indices give their own function,
 * while the none index, the count and the largest 32-bit value give null.
 */
#include <gtest/gtest.h>

#include "game/stageobj/kind_ops.h"
#include "game/stageobj/stageobj_services.h"

namespace {

TEST(KindRoutinesTest, IndexNamesItsRoutineAndNothingPastTheTable) {
  struct Case {
    uint32_t index;
    KindRoutine routine;
  } cases[] = {
      {kKindRoutineNone, nullptr},  {kSobj5_14Run, sobj5_14_run}, {kSobj5_e7Run, sobj5_e7_run},
      {kSobj6_5cRun, sobj6_5c_run}, {kKindRoutineCount, nullptr}, {0xffffffffu, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(kind_routine_fn(c.index), c.routine) << c.index;
}

}  // namespace
