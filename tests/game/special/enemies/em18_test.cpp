// em18: the em17 program under kind 0x18, bound from its own row, and what tells its fight
// apart: the tower's defeat rule, the weapon's questions and the event reset that passes it by.
#include "game/special/em18.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "em17_world.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/flow/progress.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/wpf_stones.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/special/em17.h"
#include "game/special/em17_layout.h"
#include "game/stageobj/object_services.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using specialtest::FlagWatch;

class Em18 : public Em17 {
 protected:
  EnemyObject* make18(uint16_t area) {
    Make m{0x18};
    m.area = area;
    m.position = {1000, 0, 2000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);
    return e;
  }
};

TEST_F(Em18, ItsRowBindsTheProgramUnderItsOwnNames) {
  EnemyObject* e = make18(0x911);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->per_frame, obj_code_register(em18_main));
  Em17Layout* l = em17_layout(e);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(e->hit_volume_count, 10);
  EXPECT_EQ(l->body.class_mask, 0x1100u) << "the tower's collision mask";
  EXPECT_EQ(l->work.part_hp[0], 5000);
  EXPECT_EQ(l->work.turn_speed, 12);
}

// In the tower one broken front part ends nothing: hp below 0 is raised to 1 again.
TEST_F(Em18, TowerDefeatNeedsBothFrontParts) {
  EnemyObject* e = make18(0x911);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.part_state[0] = 2;
  w.part_hp[0] = -1;
  FlagWatch flags;
  e->hp = -1;
  run_frames(e, 1);
  EXPECT_EQ(e->hp, 1);
  EXPECT_TRUE(flags.set().empty());
  EXPECT_EQ(w.defeat_step, 0);
}

// The weapon's link asks em18 as it asks em17, and a thrown shard counts on em18's own counter.
TEST_F(Em18, TheWeaponsLinkAsksEm18) {
  EnemyObject* e = make18(0x911);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  e->target = pl;
  const StoneEnemyLink& link = stone_enemy_link();
  ASSERT_NE(link.target_state_18, nullptr);
  pl_block_of(pl)->player_flags |= kPlSpecialMode;
  EXPECT_EQ(link.target_state_18(e), 5);
  pl_block_of(pl)->player_flags &= ~kPlSpecialMode;
  ASSERT_NE(link.live_sets, nullptr);
  EXPECT_EQ(link.live_sets(e), &em17_layout(e)->work.shard_count);
}

// The event reset under flag 332 sends em17 to its exit (think mode 7); em18 it passes by.
TEST_F(Em18, TheEventResetSendsOnlyEm17ToItsExit) {
  EnemyObject* e17 = make(0x302);
  ASSERT_NE(e17, nullptr);
  e17->think_mode = 1;
  game_flag_set(332);
  obj_event_reset(e17);
  EXPECT_EQ(e17->think_mode, 7);
  EXPECT_EQ(e17->busy, 0);
  EXPECT_EQ(e17->state, 0);
  EXPECT_EQ(e17->sub_state, 1);
  EnemyObject* e18 = make18(0x911);
  ASSERT_NE(e18, nullptr);
  e18->think_mode = 1;
  obj_event_reset(e18);
  EXPECT_EQ(e18->think_mode, 1);
  game_flag_clear(332);
  e17->think_mode = 1;
  obj_event_reset(e17);
  EXPECT_EQ(e17->think_mode, 1) << "without the flag";
}

}  // namespace
