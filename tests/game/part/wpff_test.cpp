// The body attack of dropping, appearing and carried actors: the row its owner's flags choose,
// the reaction part's strike on the player's hit-stop, and how long the owner keeps it.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "game/part/wp_body.h"
#include "part_world.h"

namespace {

using parttest::OwnerFrame;

class BodyAttack : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
  }
  // An enemy in its body attack, as its creators leave it, with the part through its first frame.
  PartObject* body_attack(uint32_t owner_flags, bool reaction, uint8_t cls = 2) {
    owner = static_cast<ActorObject*>(actor(cls));
    owner->model = posed_model(1, 64.0f);
    owner->actor_flag_word = owner_flags;
    owner->attack_level = 130;
    owner->body_attack_on = 1;
    owner->countdown = 2;
    PartObject* p = part_create(owner, 0xff, 0, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    if (reaction) p->part_flags |= kWpffReaction;
    part_dispatch(p);
    return p;
  }
  uint8_t player_hitstop() { return pl_block_of(player)->hit_stop; }

  ActorObject* owner = nullptr;
};

TEST_F(BodyAttack, RowByTheOwnersFlagsAndTheReactionPartsStrongerRow) {
  struct Case {
    uint32_t owner_flags;
    bool reaction;
    uint8_t row;
    int32_t damage;
  } cases[] = {
      {0x4 | 0x8, false, 0, 150}, {0x4 | 0x8, true, 3, 150}, {0x8, false, 2, 450},
      {0x8, true, 5, 450},        {0x0, false, 1, 250},      {0x0, true, 4, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.owner_flags << " reaction " << c.reaction);
    PartObject* p = body_attack(c.owner_flags, c.reaction);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(p->attack.id, c.row);
    EXPECT_EQ(p->attack.damage, c.damage);
    EXPECT_EQ(p->attack_level, c.reaction ? 100 : 130);
    ASSERT_EQ(p->hit_volume_count, 1u);
    EXPECT_EQ(active_mask(p), 1u);  // on from the first frame
    EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, 64.0f);
    EXPECT_EQ(p->hit_volumes[0]->rows * p->hit_volumes[0]->columns, 3);
  }
}

TEST_F(BodyAttack, OnlyAReactionPartsStrikeGivesThePlayerItsHitStop) {
  for (bool reaction : {false, true}) {
    SCOPED_TRACE(reaction ? "reaction part" : "plain part");
    pl_block_of(player)->hit_stop = 0;
    PartObject* p = body_attack(0, reaction);
    ASSERT_NE(p, nullptr);
    frame(p, OwnerFrame{});  // no strike yet
    EXPECT_EQ(player_hitstop(), 0);
    frame(p, OwnerFrame{.hits_dealt = 1});
    EXPECT_EQ(player_hitstop(), reaction ? 1 : 0);
  }
}

TEST_F(BodyAttack, OffForGoodOnceHitStopAndGuardRunOutAndEndsWithTheOwnersByte) {
  PartObject* p = body_attack(0, false);
  ASSERT_NE(p, nullptr);
  owner->countdown = 0;
  owner->hit_stop = 1;  // still in hit-stop: armed
  EXPECT_EQ(frame(p, {}).active, 1u);
  owner->hit_stop = 0;
  EXPECT_EQ(frame(p, {}).active, 0u);
  owner->countdown = 2;  // nothing arms it again
  EXPECT_EQ(frame(p, {}).active, 0u);
  EXPECT_EQ(p->routine, kRoutineMain);

  owner->body_attack_on = 0;
  EXPECT_EQ(frame(p, {}).routine, kRoutineEnd);
  for (const auto& slot : owner->children) EXPECT_NE(slot.get(), p);
}

TEST_F(BodyAttack, AnOwnerThatNeverSetsItsByteEndsThePartInItsFirstMainFrame) {
  PartObject* p = body_attack(0, false);
  ASSERT_NE(p, nullptr);
  owner->body_attack_on = 0;
  // Not in any slot of its owner: it still ends.
  for (auto& slot : owner->children)
    if (slot.get() == p) slot = nullptr;
  EXPECT_EQ(frame(p, {}).routine, kRoutineEnd);
}

TEST_F(BodyAttack, AnOwnerFreedOrReplacedInTheFrameIsNotReadAgain) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "slot holds another object" : "owner freed");
    PartObject* p = body_attack(0, true);
    ASSERT_NE(p, nullptr);
    if (replaced) {
      // The record now holds another object: same pointer, another kind.
      owner->kind = uint8_t(owner->kind + 1);
    } else {
      obj_destroy(owner);
      obj_remove_marked_all();
    }
    pl_block_of(player)->hit_stop = 0;
    const auto f = frame(p, OwnerFrame{.hits_dealt = 1}, p);
    EXPECT_EQ(f.routine, kRoutineEnd);
    EXPECT_EQ(f.active, 0u);
    EXPECT_EQ(player_hitstop(), 0);  // a part whose owner failed strikes nothing more
  }
}

}  // namespace
