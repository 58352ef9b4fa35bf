// em17's attacks: the shard throw's pieces and its one ground shard, and the swipes' sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "em17_world.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/object/object_manager.h"
#include "game/special/em17.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using enemytest::g_seams;

class Em17Attack : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
  }
  // em17 facing the player 600 ahead, its motions `frames` long, about to start an attack.
  EnemyObject* attacking(uint8_t sub, uint8_t param, uint16_t frames) {
    EnemyObject* e = make(0x302, 0, Vec4{1000, 0, 2000, 1});
    if (e == nullptr || !scripted(e, frames)) return nullptr;
    GameObject* pl = obj_player();
    pl->position = {1000, 0, 2600, 1};
    e->target = pl;
    e->busy = 1;
    enemy_state_set(e, 2, sub, param);
    return e;
  }
  size_t sounds_of(uint32_t id) const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id;
    return n;
  }
};

// Five pieces at frames 85 to 105 in steps of 5, one ground shard at frame 120 that em17
// counts, the throw's sound once, and throw_state cleared at the end.
TEST_F(Em17Attack, ShardThrowMakesFivePiecesAndOneGroundShard) {
  EnemyObject* e = attacking(2, 7, 140);
  ASSERT_NE(e, nullptr);
  e->number = 1;
  Em17Work& w = em17_layout(e)->work;
  const size_t sounds = sounds_of(0x1c001702);
  std::vector<int32_t> piece_frames;
  uint32_t pieces = obj_count(4, 0xf6, kObjMatchAny);
  uint32_t frames = 0;
  bool placed = false;
  run_frames(e, 1);
  EXPECT_EQ(e->hit_state & 0x4u, 0x4u);
  EXPECT_EQ(w.seq_first, 2u * 15);
  while (e->busy != 0 && frames < 300) {
    const int32_t at = act::motion_frame(e);
    run_frames(e, 1);
    ++frames;
    const uint32_t now = obj_count(4, 0xf6, kObjMatchAny);
    for (uint32_t k = pieces; k < now; ++k) piece_frames.push_back(at);
    pieces = now;
    placed = placed || w.throw_state == 2;
  }
  EXPECT_EQ(piece_frames, (std::vector<int32_t>{85, 90, 95, 100, 105}));
  EXPECT_TRUE(placed);
  EXPECT_EQ(obj_count(4, 0xf5, 0), 1u) << "one ground shard";
  EXPECT_EQ(w.shard_count, 1);
  EXPECT_EQ(sounds_of(0x1c001702), sounds + 1);
  EXPECT_EQ(w.throw_state, 0);
  EXPECT_EQ(e->busy, 0);
}

// A throw that already placed its shard (throw_state 2 before frame 120) places no second one.
TEST_F(Em17Attack, ShardThrowPlacesAtMostOneGroundShard) {
  EnemyObject* e = attacking(2, 7, 140);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  run_frames(e, 1);
  w.throw_state = 2;
  uint32_t frames = 0;
  while (e->busy != 0 && frames < 300) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(obj_count(4, 0xf5, 0), 0u);
  EXPECT_EQ(w.shard_count, 0);
}

TEST_F(Em17Attack, SwipesSoundAtTheirArmWhenTheWeaponStrikes) {
  struct Case {
    uint8_t sub, param, attack_param;
    uint32_t entry;
  } const cases[] = {{5, 11, 3, 19}, {6, 12, 2, 20}};
  for (const Case& c : cases) {
    EnemyObject* e = attacking(c.sub, c.param, 30);
    ASSERT_NE(e, nullptr);
    run_frames(e, 1);
    EXPECT_EQ(e->hit_param, c.attack_param);
    EXPECT_EQ(em17_layout(e)->work.seq_first, 2u * c.entry);
    const size_t sounds = sounds_of(0x35001702);
    GameObject* weapon = e->children[0].get();
    ASSERT_NE(weapon, nullptr);
    em17_program().sub_states[2].entries[c.sub](e);
    EXPECT_EQ(sounds_of(0x35001702), sounds) << "no strike, no sound";
    weapon->hits_dealt = 1;
    em17_program().sub_states[2].entries[c.sub](e);
    EXPECT_EQ(sounds_of(0x35001702), sounds + 1);
    weapon->hits_dealt = 0;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

}  // namespace
