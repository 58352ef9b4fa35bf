// em00: the guard in front of the hit points, the choice routine on a far target, the part
// breaks, the grab refusal, the split half's set-up and the kind bits the guard step keeps.
#include "base/heap.h"
#include "class/c_model.h"
#include "game/enemy/kinds/em00.h"
#include "game/flow/heap.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

using enemytest::script_rand;

constexpr uint8_t kBrokenClass = 5, kBrokenKind = 0x44;
constexpr uint32_t kNoPinBits = 0xc000;

class Em00 : public KindWorld {
 protected:
  // An em00 of the kind at the difficulty, through its set-up frame and out of its appearance:
  // standing still in its idle with the player far ahead.
  EnemyObject* make(uint8_t difficulty, uint8_t kind = 0x00) {
    game_record().difficulty = difficulty;
    EnemyObject* e = spawn(kind, 0, 3000.0f);
    if (e == nullptr) return nullptr;
    e->busy = 1;
    e->target_level = 3;
    enemy_state_set(e, 8);  // runs the idle's routine, sub-state 0
    enemy_think_set(e, 1);
    return e;
  }
  std::vector<GameObject*> broken_parts() const {
    std::vector<GameObject*> out;
    for (ObjectNode* n = obj_manager()->head[obj_list_of(kBrokenClass)].get(); n != nullptr;
         n = n->next.get())
      if (GameObject* o = n->object.get(); o && o->class_id == kBrokenClass && o->kind == kBrokenKind)
        out.push_back(o);
    return out;
  }
  // The broken part's model: the fourteen rows of both parts, a joint each.
  bool broken_part_model() {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(14, fixture::ModelPartSpec{});
    for (uint32_t j = 0; j < 14; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
    return class_model(kBrokenClass, kBrokenKind, spec);
  }
  static bool row_hidden(GameObject* o, uint32_t row) {
    Model* m = o->model.get();
    return m != nullptr && (model_part(m, row)->flags & 0x8000000) != 0;
  }
  bool sounded(uint32_t id) const {
    for (const auto& s : g_seams.sounds)
      if (s.id == id && !s.stop) return true;
    return false;
  }
};

struct GuardCase {
  uint8_t difficulty;
  int32_t guard;  // 0: the difficulty's own
  uint8_t kind_bits;
  int32_t damage;
  int32_t guard_after;
  int32_t hp_lost;
};

TEST_F(Em00, GuardTakesTheHitFirstAndPassesOnlyItsShortfall) {
  const GuardCase cases[] = {
      {0, 0, 0, 400, -50, 50},    // 350 points at difficulty 0
      {1, 100, 1, 80, -1, 0},     // first part gone: w = 120 breaks it, nothing passes
      {1, 100, 0, 130, -30, 30},  // shortfall of 30
      {1, 100, 0, 60, 40, 0},     // absorbed whole
  };
  for (const GuardCase& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    Em00Work* w = em00_work(e);
    ASSERT_NE(w, nullptr);
    if (c.guard != 0) w->guard = c.guard;
    e->kind_bits = c.kind_bits;
    const int32_t hp = e->hp;
    hit_from_player(e, c.damage, 0);
    frame();
    EXPECT_EQ(w->guard, c.guard_after) << "damage " << c.damage;
    EXPECT_EQ(hp - e->hp, c.hp_lost) << "damage " << c.damage;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, GuardPointsBySetUpDifficulty) {
  const int32_t want[4] = {350, 720, 850, 1000};
  for (uint8_t d = 0; d < 4; ++d) {
    EnemyObject* e = make(d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(em00_work(e)->guard, want[d]);
    EXPECT_EQ(em00_work(e)->guard_max, want[d]);
    enemy_remove(e);
    frame(2);
  }
}

// The player 400 straight ahead, in its ordinary state class; the enemy in attacker slot s.
struct ChoiceCase {
  uint8_t difficulty;
  uint8_t slot;
  std::initializer_list<uint32_t> draws;
  uint8_t state, sub_state, param;
  float wake_after;
};

TEST_F(Em00, FarTargetStraightAheadByDifficultyAndSlot) {
  const ChoiceCase cases[] = {
      {3, 4, {0, 0, 0, 0, 0, 0}, 2, 8, 0, 77.0f},
      {3, 4, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u}, 2, 8, 0, 77.0f},
      {3, 0, {7, 3, 9, 1, 15, 2}, 2, 8, 0, 77.0f},
      {0, 1, {0, 2, 0, 0}, 1, 0, 2, 300.0f},      // rule 1: a walk with parameter random & 3
      {0, 0, {0, 0, 0, 0}, 1, 0, 0, 77.0f},       // first attacker: rule 6's walk
      {0, 0, {~0u, ~0u, ~0u, ~0u}, 1, 0, 0, 77.0f},
  };
  for (const ChoiceCase& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, 400.0f);
    e->target = player;
    e->target_point = &player->position;
    e->target_hdist = 400.0f;
    e->target_angle = uint16_t(obj_angle_to_point(e, player->position.x, player->position.z));
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[c.slot] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    ASSERT_EQ(target_slot_index(e), c.slot);
    em00_work(e)->wake_distance = 77.0f;
    script_rand(c.draws);
    enemy_think_choose(e);
    EXPECT_EQ(e->state, c.state) << "difficulty " << int(c.difficulty) << " slot " << int(c.slot);
    EXPECT_EQ(e->sub_state, c.sub_state);
    EXPECT_EQ(e->parameter, c.param);
    EXPECT_EQ(em00_work(e)->wake_distance, c.wake_after);
    for (auto& s : table->player.slots) s = TargetAttacker{};
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, GuardBrokenBelowZeroBreaksBothParts) {
  ASSERT_TRUE(broken_part_model());
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  em00_work(e)->guard = 10;
  hit_from_player(e, 50, 0);
  frame();
  EXPECT_EQ(e->kind_bits, 3);
  const std::vector<GameObject*> parts = broken_parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->number, 0);
  EXPECT_EQ(parts[1]->number, 1);
  EXPECT_EQ(parts[0]->owner.get(), e);
  // Each carries only its own rows.
  EXPECT_FALSE(row_hidden(parts[0], 0));
  EXPECT_TRUE(row_hidden(parts[0], 2));
  EXPECT_TRUE(row_hidden(parts[0], 13));
  EXPECT_TRUE(row_hidden(parts[1], 0));
  EXPECT_TRUE(row_hidden(parts[1], 1));
  EXPECT_FALSE(row_hidden(parts[1], 2));
  EXPECT_TRUE(sounded(0x24000002));
  EXPECT_TRUE(sounded(0x25000002));
  EXPECT_EQ(e->state, 3) << "the break takes the hit over";
}

TEST_F(Em00, PartsBreakOffEvenWhenNoObjectCanBeMade) {
  ASSERT_TRUE(broken_part_model());
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  em00_work(e)->guard = 10;
  HeapAllocator* heap = game_heap();
  while (heap_largest_free(heap) > 64) heap_alloc(heap, heap_largest_free(heap) - 48, 16);
  hit_from_player(e, 50, 0);
  frame();
  EXPECT_TRUE(broken_parts().empty());
  EXPECT_EQ(e->kind_bits, 3);
  EXPECT_TRUE(sounded(0x24000002));
  EXPECT_TRUE(sounded(0x25000002));
}

TEST_F(Em00, GrabRefusedOnlyFacingThePlayerAtTheHigherDifficulties) {
  struct Case {
    uint8_t difficulty;
    uint8_t state;
    float player_ahead;
    int32_t allowed;
  };
  const Case cases[] = {{2, 0, 500.0f, 0}, {1, 0, 500.0f, 1}, {3, 1, 500.0f, 0},
                        {2, 2, 500.0f, 1}, {2, 0, -500.0f, 1}};
  for (const Case& c : cases) {
    EnemyObject* e = make(c.difficulty);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    e->state = c.state;
    EXPECT_EQ(em00_grab_allowed(e), c.allowed)
        << "difficulty " << int(c.difficulty) << " state " << int(c.state);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em00, SplitHalfStartsWithBothPartsGone) {
  for (uint32_t split : {0u, 2u}) {
    EnemyObject* e = make_enemy(0x00);
    ASSERT_NE(e, nullptr);
    e->position = kEnemyAt;
    give_model(e, kModelJoints);
    ASSERT_TRUE(motion.install(e));
    e->kind_flags = split;
    frame();
    EXPECT_EQ(e->kind_bits, split ? 3 : 0) << "kind_flags " << split;
    enemy_remove(e);
    frame(2);
  }
}

// The guard step keeps the pins off its own call only: the kinds' table bits come back.
TEST_F(Em00, GuardStepLeavesTheKindsOwnPinBits) {
  for (uint8_t kind : {0x00, 0x12, 0x2c}) {
    EnemyObject* e = make(1, kind);
    ASSERT_NE(e, nullptr);
    const uint32_t own = e->kind_flags & kNoPinBits;
    EXPECT_EQ(own, kind == 0x00 ? 0u : 0x8000u) << "kind " << int(kind);
    hit_from_player(e, 30, 0);
    frame();
    EXPECT_LT(em00_work(e)->guard, em00_work(e)->guard_max) << "the hit went through the guard";
    EXPECT_EQ(e->kind_flags & kNoPinBits, own) << "kind " << int(kind);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest
