// em26: which hits it blocks and which kill it, the one pass through its death that the hit
// test's frame reset gives, its body set-up by spawn mode and area, the fire think and the far
// player's blinking volumes.
#include "game/enemy/kinds/em26.h"

#include <algorithm>
#include <iterator>

#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

class Em26 : public KindWorld {
 protected:
  EnemyObject* make(float player_ahead = 1000.0f, uint8_t spawn_mode = 0) {
    EnemyObject* e = spawn(kEm26Kind, spawn_mode, player_ahead);
    if (e != nullptr) follow(e);
    return e;
  }
  static bool sounded(uint32_t id) {
    for (const auto& s : g_seams.sounds)
      if (s.id == id && !s.stop) return true;
    return false;
  }
};

TEST_F(Em26, BlocksCompanionsAndTwoWeaponsOfCharacterOneAndDiesToAnyOtherHit) {
  struct Case {
    uint8_t character, weapon, source;
    bool blocked;
  };
  const Case cases[] = {{1, 16, 0, true},  {1, 27, 0, true},  {1, 0, 0, false},
                        {0, 16, 0, false}, {0, 0, 1, true},   {2, 27, 0, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    run();  // into its idle motion, which keeps it from thinking
    player->kind = c.character;
    pl_block_of(player)->weapon_kind = c.weapon;
    const int32_t hp = e->hp;
    hit_from_player(e, 1, 0);
    e->last_hit.owner_class = c.source;
    g_seams.sounds.clear();
    run();
    const char* what = c.blocked ? "blocked" : "kill";
    EXPECT_EQ(e->state, 3) << what;
    EXPECT_EQ(e->sub_state, c.blocked ? 0 : 1) << int(c.character) << "/" << int(c.weapon);
    EXPECT_EQ(e->hp, c.blocked ? hp : -1) << int(c.character) << "/" << int(c.weapon);
    if (c.blocked) {
      EXPECT_EQ(e->no_hit_frames, 120);
      EXPECT_EQ(e->hits_taken, 0);
      EXPECT_TRUE(sounded(0xf002602));
    }
    enemy_remove(e);
    frame(2);
  }
}

// The kill leaves hits_taken set; the hit test's frame reset (in every run()) clears it, so the
// death runs once.
TEST_F(Em26, AKillReachesTheDyingRoutineOnceWithTheHitTestsReset) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  hit_from_player(e, 1, 0);
  uint32_t entries = 0;
  uint8_t routine = e->routine;
  for (uint32_t n = 0; n < 300 && listed(e); ++n) {
    run();
    if (listed(e) && e->routine == 2 && routine != 2) ++entries;
    if (listed(e)) routine = e->routine;
  }
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(listed(e));
}

TEST_F(Em26, SpawnModeAndAreaChooseTheBodySetUp) {
  struct Case {
    uint8_t mode;
    uint16_t area;
    bool fixed;
    uint8_t target_level;
  };
  const Case cases[] = {{0, 0x303, true, 0},  {0, 0x100, false, 0}, {1, 0xb14, true, 2},
                        {2, 0x100, true, 0},  {3, 0x100, true, 2},  {5, 0x100, false, 0}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    EnemyObject* e = make(1000.0f, c.mode);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->body_flags & 0x244, c.fixed ? 0x244u : 0u) << int(c.mode) << " " << c.area;
    EXPECT_EQ(e->body_flags & 1, c.fixed ? 0u : 1u) << int(c.mode) << " " << c.area;
    EXPECT_EQ(e->body_flags & 2, 0u);
    if (c.mode < 4) EXPECT_EQ(e->target_level, c.target_level) << int(c.mode);
    EXPECT_EQ(e->hit_volume_count > 0 && e->hit_volumes[0].get() != nullptr &&
                  e->hit_volumes[0]->active != 0,
              c.mode < 4)
        << int(c.mode);
    enemy_remove(e);
    frame(2);
  }
}

// In the areas that hold it in place an em26 of spawn mode 0 stands fixed; in the areas beside
// them it can be pushed.
TEST_F(Em26, InItsFixedAreasItStandsFixedAndInTheAreasBesideThemNot) {
  const uint16_t fixed[] = {0x303, 0x033, 0x30a, 0x601, 0x602, 0x603, 0xb02, 0xb27, 0xb38,
                            0xb45, 0xb58, 0xb5d, 0xb75, 0xb7a, 0xb94, 0xb9f, 0xb14};
  for (const uint16_t area : fixed) {
    for (const uint16_t a : {area, uint16_t(area + 1)}) {
      const bool want = std::find(std::begin(fixed), std::end(fixed), a) != std::end(fixed);
      g_AreaState.area = a;
      EnemyObject* e = make(1000.0f, 0);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->body_flags & 0x244, want ? 0x244u : 0u) << std::hex << a;
      enemy_remove(e);
      frame(2);
    }
  }
  g_AreaState.area = 0;
}

TEST_F(Em26, ItFiresOnlyWithItsAttackPart) {
  for (bool room : {true, false}) {
    EnemyObject* e = make(300.0f);
    ASSERT_NE(e, nullptr);
    enemy_think_set(e, 1);
    if (!room)
      while (part_create(e, kEm26AttackPart, 0, 1, 0, 0, 0) != nullptr) {
      }
    g_seams.sounds.clear();
    script_rand({1});
    em26_think(e);
    EXPECT_EQ(e->state, room ? 2 : 0) << "room " << room;
    EXPECT_EQ(sounded(0xa002602), room);
    enemy_remove(e);
    frame(2);
  }
}

// Beyond 800 the idle motion is never advanced: no re-think, and the volumes take hits only on
// every other frame.
TEST_F(Em26, AFarPlayerBlinksTheVolumesAndTheIdleNeverEnds) {
  EnemyObject* e = make(900.0f);
  ASSERT_NE(e, nullptr);
  enemy_think_set(e, 1);
  run(2);  // the think, then the idle's first frame
  bool was = (e->hit_volumes[0]->flags & kHitDisabled) != 0;
  for (uint32_t n = 0; n < 3 * kMotionFrames; ++n) {
    run();
    ASSERT_EQ(e->busy, 1) << "frame " << n;
    ASSERT_EQ(e->state, 0);
    const bool disabled = (e->hit_volumes[0]->flags & kHitDisabled) != 0;
    EXPECT_NE(disabled, was) << "frame " << n;
    was = disabled;
  }
}

}  // namespace
}  // namespace kindtest
