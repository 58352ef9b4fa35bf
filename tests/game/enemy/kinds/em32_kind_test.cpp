// em32: its motion speed, the heavy strike's staged hit parameter, the throw's choice, the split
// chance and the end of a pair whose twin is no longer that em32.
#include <memory>

#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em32.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint8_t kEm32 = 0x32;

class Em32 : public KindWorld {
 protected:
  EnemyObject* make() {
    EnemyObject* e = spawn(kEm32, 0, 1000.0f);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    em32_work(e)->seq.limb_pose = 2;
    enemy_think_set(e, 1);
    return e;
  }
  // The same with the heavy strike's motion 100 frames long.
  EnemyObject* make_long_strike() {
    EnemyObject* e = make_enemy(kEm32);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    give_model(e, kModelJoints);
    std::vector<MotionScript> motions = every_motion(kMotionFrames);
    motions[86].length = 100;
    long_motion = std::make_unique<enemytest::FakeMotion>(motions);
    if (!long_motion->install(e)) return nullptr;
    place_player(e, 1000.0f);
    frame();
    follow(e);
    e->target = player;
    em32_work(e)->seq.limb_pose = 2;
    enemy_think_set(e, 1);
    return e;
  }
  std::unique_ptr<enemytest::FakeMotion> long_motion;

  static int32_t track_speed(GameObject* e) {
    return motion_get_speed(static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get()), 0);
  }
};

TEST_F(Em32, FastModeSpeedsItsMotionsOutsideTheReactions) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->fast_mode, 1);
  Em32Work* w = em32_work(e);
  w->seq.seq_first = w->seq.seq_cur = 0;  // sequence 0: a 0x100 step
  enemy_state_set(e, 0, 1);
  em01_motion_speed(e, 0);
  EXPECT_EQ(track_speed(e), 0x180);
  enemy_state_set(e, 3, 0);
  em01_motion_speed(e, 0);
  EXPECT_EQ(track_speed(e), 0x100);
}

TEST_F(Em32, HeavyStrikeChangesItsHitParameterDuringTheMotion) {
  EnemyObject* e = make_long_strike();
  ASSERT_NE(e, nullptr);
  Em32Work* w = em32_work(e);
  w->seq.seq_first = w->seq.seq_cur = 18 << 8;
  e->busy = 1;
  enemy_state_set(e, 2, 1);
  // Reactions keep the normal speed: the frames step one by one.
  e->fast_mode = 0;
  // (frame, hit_param) at each change; the frame is read after the frame, one past the one the
  // step saw.
  std::vector<std::pair<int32_t, uint8_t>> seen;
  for (uint32_t n = 0; n < 200 && e->busy != 0; ++n) {
    run();
    const int32_t f = motion_get_frame(
        static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get()), 0);
    if (seen.empty() || seen.back().second != e->hit_param) seen.push_back({f - 1, e->hit_param});
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, 4);
  EXPECT_EQ(seen[1], (std::pair<int32_t, uint8_t>{46, 5}));
  EXPECT_EQ(seen[2], (std::pair<int32_t, uint8_t>{68, 6}));
}

TEST_F(Em32, ModeOneThrowsOnlyOutOfViewAndLevelWithTheTarget) {
  struct Case {
    uint8_t in_view;
    float height;
    bool target;
    bool throws;
  };
  const Case cases[] = {{0, 100.0f, true, true}, {1, 0.0f, true, false}, {0, 101.0f, true, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    Em32Work* w = em32_work(e);
    player->position.y = e->position.y + c.height;
    if (!c.target) e->target = nullptr;
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[0] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    bool threw = false;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      w->view.in_view = c.in_view;
      w->seq.los_blocked = 0;
      enemytest::script_fast_random(bit << 8);
      // Band 4 with the attack chance taken (bit 0); mode 1's picks include the throw.
      script_rand({0, 0, 0, 0});
      em01_attack_choose(e, 1, 4);
      threw |= e->state == 2 && e->sub_state == 2;
    }
    EXPECT_EQ(threw, c.throws) << "in view " << int(c.in_view) << " height " << c.height
                               << " target " << c.target;
    for (auto& s : table->player.slots) s = TargetAttacker{};
    enemy_remove(e);
    frame(2);
  }
}

// At 560 from its target (band 3 whatever the jitter) the think takes band 3's choice row: cells
// 0-3 of its eights keep to mode 0 (it stands), cells 4-7 give mode 1 (it attacks).
TEST_F(Em32, AtMidRangeTheThinkAttacksOnlyOnTheChoiceCellsOfModeOne) {
  // The fast-random word before w.
  auto back = [](uint32_t w) {
    const uint32_t r = (w ^ kFastRandXor) - 1;
    return r >> 1 | r << 31;
  };
  // The word whose third draw (after the think's own and the band's jitter) falls on the cell.
  auto word_for_cell = [&](uint32_t cell) { return back(back(back(cell << 8))); };
  for (uint32_t cell = 0; cell < 8; ++cell) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    place_player(e, 560.0f);
    enemy_target_measure(e);
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[0] = TargetAttacker{560.0f, emu::cptr<GameObject>(e)};
    enemy_state_set(e, 0);
    g_System.fast_random[0] = word_for_cell(cell);
    script_rand({0, 0, 0, 0});
    em01_think(e);
    EXPECT_EQ(e->state, cell >= 4 ? 2 : 0) << "cell " << cell;
    for (auto& s : table->player.slots) s = TargetAttacker{};
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em32, SplitChanceTakesTheFirstBandThatHolds) {
  struct Case {
    int32_t hp, hp_max;
    uint32_t chance;
  };
  const Case cases[] = {{50, 100, 60},  {51, 100, 40}, {75, 100, 40}, {76, 100, 20},
                        {100, 100, 20}, {-5, 100, 60}, {10, 0, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(em32_split_percent_chance(c.hp, c.hp_max), c.chance) << c.hp << "/" << c.hp_max;
}

TEST_F(Em32, SplitMakesADecoyCloneThatVanishesAtTheEndOfItsMove) {
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < kModelJoints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  ASSERT_TRUE(kind_model(kEm32, spec));
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->defeat_id = 7;
  // Flicker 80 frames; bit 0 clear: the struck one stays real.
  script_rand({2, 0});
  em32_split(e);
  EnemyObject* clone = nullptr;
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n != nullptr; n = n->next.get())
    if (GameObject* o = n->object.get(); o != nullptr && o != e && o->kind == kEm32)
      clone = enemy_of(o);
  ASSERT_NE(clone, nullptr) << "paired " << int(em32_work(e)->paired);
  Em32Work* w = em32_work(e);
  Em32Work* cw = em32_work(clone);
  EXPECT_EQ(w->paired, 1);
  EXPECT_EQ(cw->paired, 1);
  EXPECT_EQ(w->blink_count, 80);
  EXPECT_EQ(cw->blink_count, 80);
  EXPECT_EQ(cw->twin.get(), static_cast<GameObject*>(e));
  EXPECT_EQ(cw->is_clone, 1);
  EXPECT_EQ(w->is_real, 1);
  EXPECT_EQ(clone->defeat_id, 255) << "the clone is the decoy";
  EXPECT_EQ(clone->placed_flags, 1);
  EXPECT_EQ(clone->state, 1);
  EXPECT_EQ(clone->sub_state, 1);
  EXPECT_EQ(cw->seq.seq_first, 10u << 8);
  EXPECT_EQ(e->defeat_id, 7);
  auto count = [&] {
    uint32_t k = 0;
    for (ObjectNode* m = obj_manager()->head[obj_list_of(2)].get(); m != nullptr; m = m->next.get())
      k += m->object.get() != nullptr && m->object.get()->kind == kEm32;
    return k;
  };
  em32_split(e);
  EXPECT_EQ(count(), 2u) << "a pair does not split again";
  // The clone's motions as its kind's data would give them.
  ASSERT_TRUE(motion.install(clone));
  uint32_t n = 0;
  for (; n < 300 && listed(clone); ++n) run();
  EXPECT_FALSE(listed(clone)) << "the decoy clone stays";
  EXPECT_EQ(w->paired, 0);
  EXPECT_EQ(w->blink_count, 0);
  EXPECT_EQ(e->flags & 0x42, 0x42);
}

TEST_F(Em32, UnpairLeavesATwinThatIsNoLongerThePairsAlone) {
  for (uint8_t real : {0, 1}) {
    EnemyObject* clone = make();
    ASSERT_NE(clone, nullptr);
    // The twin's slot now holds another enemy (a kind of its own).
    EnemyObject* other = spawn(0x01, 0, 1000.0f);
    ASSERT_NE(other, nullptr);
    const uint16_t flags = other->flags & ~0x42;
    other->flags = flags;
    Em32Work* w = em32_work(clone);
    w->twin = static_cast<GameObject*>(other);
    w->paired = 1;
    w->is_clone = 1;
    w->is_real = real;
    w->blink_count = 60;
    em32_unpair(clone);
    EXPECT_EQ(other->flags, flags) << "real " << int(real);
    EXPECT_EQ(other->routine, kRoutineMain) << "real " << int(real);
    if (real) {
      EXPECT_EQ(w->paired, 0);
      EXPECT_EQ(w->is_clone, 0);
    } else {
      EXPECT_EQ(clone->routine, kRoutineFree);
    }
    frame(2);
    if (listed(other)) enemy_remove(other);
    if (listed(clone)) enemy_remove(clone);
    frame(2);
  }
}

// The down death of an attribute hit of class 9 holds its chains where they hang.
TEST_F(Em32, TheAttributeDownDeathHoldsItsChains) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // Its chains, as its model's creation lays them.
  const int32_t n = pchain_buffer_size(2, kEm32);
  ASSERT_GT(n, 0);
  void* at = emu::console_static_bytes(sizeof(PointChain) + uint32_t(n) + 16, 16);
  ASSERT_NE(at, nullptr);
  auto* chain = static_cast<PointChain*>(at);
  pchain_setup(chain, (emu::to_addr(at) + sizeof(PointChain) + 15) & ~15u, e->model.get(), 2,
               kEm32, 0);
  e->point_chains = emu::cptr<PointChain>(emu::to_addr(at));
  ASSERT_EQ(chain->hold, 0u);
  hit_from_player(e, 1, 12);
  e->hits_taken = 0;
  hit_attr_class(e) = 9;
  e->hp = -1;
  e->busy = 1;
  e->hit_stop = 0;
  enemy_state_set(e, 3, 12);
  frame();
  EXPECT_EQ(chain->hold, 1u);
  e->point_chains = nullptr;  // not the heap's to take back
}

}  // namespace
}  // namespace kindtest
