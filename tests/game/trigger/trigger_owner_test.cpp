// Stage objects and room characters that own a trigger take it out of the list when they are
// released.
#include <gtest/gtest.h>

#include "game/object/game_object.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

using TriggerOwner = TriggerWorld;

TEST_F(TriggerOwner, ReleasingTheOwnerRemovesItsTrigger) {
  struct Case {
    uint8_t cls;
    void (*release)(GameObject*);
  };
  const Case cases[] = {{5, stage_obj_release}, {6, stage_obj_release}, {3, npc_release}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.cls));
    build(0x10000);
    TriggerNode* kept = trigger_add(&g_MapTriggers, nullptr, 0, 0, 0);
    auto* owner = emu::console_static<ActorObject>(1);
    owner->class_id = c.cls;
    trigger_add(&g_MapTriggers, owner, 0, 0, 0);
    trigger_attach(2, owner, 0, 0);
    c.release(owner);
    EXPECT_FALSE(owner->interaction_point);
    EXPECT_EQ(nodes(), std::vector<TriggerNode*>{kept});
    EXPECT_EQ(g_MapTriggers.last.get(), kept);
    c.release(owner);  // nothing left to remove
    EXPECT_EQ(nodes(), std::vector<TriggerNode*>{kept});
  }
}

}  // namespace
}  // namespace trigtest
