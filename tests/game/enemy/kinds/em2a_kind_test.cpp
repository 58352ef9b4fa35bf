// em2a on the program's kind table: the cling on the player with its drain (and the pad that
// shakes it off sooner), the hosts it never chooses, the hover without a host, and the hit that
// throws it up or kills it on the next frame.
#include <gtest/gtest.h>

#include "game/effect/effect_core.h"
#include "game/effect/joint_position.h"
#include "game/enemy/kinds/em2a.h"
#include "game/player/character_records.h"
#include "kinds_fixture.h"

namespace {

using enemytest::script_fast_random;
using kindtest::KindWorld;

constexpr uint8_t kCling = 2, kFlyAway = 3;

// Adds to KindWorld a spawned em2a and a cling that is driven by hand: the latch step is called
// directly, so no whole frame runs between its counts.
class Em2aKind : public KindWorld {
 protected:
  void TearDown() override {
    // cling_frames can leave this flag at 1 on the player's block, so it is cleared before the
    // base tears the world down. The player may be null if set-up stopped early.
    if (player != nullptr) pl_block_of(player)->input_analog_changed = 0;
    KindWorld::TearDown();
  }
  EnemyObject* make() {
    EnemyObject* e = spawn(kEm2aKind, 0, 150.0f);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // Clinging to the player from the cling's first frame; the frames until it lets go.
  uint32_t cling_frames(EnemyObject* e, bool pad) {
    // The host is written directly, so the cling does not depend on the random choice of a host.
    em2a_kw(e).host = emu::to_addr(player);
    enemy_state_set(e, 2, 0, 0);
    e->step = kCling;
    // A second cling on the same enemy must count from zero again, not from where the last one
    // ended.
    e->turn_count = 0;
    uint32_t n = 0;
    // The cap of 400 ends the loop if it never lets go; the returned 400 then fails the callers'
    // checks.
    for (; n < 400 && e->step == kCling; ++n) {
      pl_block_of(player)->input_analog_changed = pad ? 1 : 0;
      em2a_latch(e);
    }
    return n;
  }
};

TEST_F(Em2aKind, OnThePlayerItClingsFor182FramesAndDrainsThreeOn23OfThem) {
  EnemyObject* e = make();
  auto* p = static_cast<ActorObject*>(player);
  p->hp = 1000;
  EXPECT_EQ(cling_frames(e, false), 182u);
  EXPECT_EQ(e->step, kFlyAway);
  // 23 drains of 3 take 69, so 1000 falls to 931.
  EXPECT_EQ(p->hp, 1000 - 3 * 23);
  p->hp = 1000;
  // The division is an integer one: 182 / 4 is 45, so with the pad it must let go within 44
  // frames.
  EXPECT_LT(cling_frames(e, true), 182u / 4) << "the pad shakes it off sooner";
}

// The drain keeps the floor of -1 the player's own damage keeps.
TEST_F(Em2aKind, TheDrainLeavesThePlayerAtMinusOneAtTheLowest) {
  EnemyObject* e = make();
  auto* p = static_cast<ActorObject*>(player);
  p->hp = 1;
  em2a_kw(e).host = emu::to_addr(player);
  enemy_state_set(e, 2, 0, 0);
  e->step = kCling;
  e->turn_count = 0;
  em2a_latch(e);
  // The first latch call already drains: 1 - 3 would be -2, and the floor holds it at -1.
  EXPECT_EQ(p->hp, -1);
}

TEST_F(Em2aKind, TheHostsItNeverChooses) {
  EnemyObject* e = make();
  EnemyObject* c = make_enemy(0x00);
  ASSERT_NE(c, nullptr);
  struct Case {
    uint8_t kind, state, fast, set_param;
    int32_t hp;
    bool eligible;
  } const cases[] = {
      {0x00, 0, 0, 0, 10, true},   {0x26, 0, 0, 0, 10, false}, {0x27, 0, 0, 0, 10, false},
      {0x2a, 0, 0, 0, 10, false},  {0x00, 4, 0, 0, 10, false}, {0x00, 0, 1, 0, 10, false},
      {0x00, 0, 0, 0, 0, false},   {0x00, 0, 0, 7, 10, true},  {0x01, 0, 0, 7, 10, false},
      {0x01, 0, 0, 8, 10, true},   {0x02, 0, 0, 23, 10, false}, {0x00, 0, 0, 24, 10, false},
  };
  for (const Case& k : cases) {
    c->kind = k.kind;
    c->state = k.state;
    c->fast_mode = k.fast;
    c->place_param = k.set_param;
    c->hp = k.hp;
    c->routine = kRoutineMain;
    EXPECT_EQ(em2a_eligible(c), k.eligible)
        << "kind " << int(k.kind) << " state " << int(k.state) << " set_param " << int(k.set_param);
  }
  // Back to the eligible baseline row, so that the ending routine alone can cause the refusal.
  c->kind = 0x00;
  c->place_param = 0;
  c->state = 0;
  c->fast_mode = 0;
  c->hp = 10;
  c->routine = kRoutineEnd;
  EXPECT_FALSE(em2a_eligible(c)) << "an ending enemy";
  (void)e;
}

TEST_F(Em2aKind, WithNoEligibleEnemyAndThePlayerDeadItHoversWithoutAHost) {
  EnemyObject* e = make();
  static_cast<ActorObject*>(player)->hp = 0;
  script_fast_random(31u << 8);  // bit 31 of the player's mask 0xf: not the player
  em2a_think(e);
  EXPECT_EQ(em2a_host(e), nullptr);
  EXPECT_EQ(e->state, 0);
  static_cast<ActorObject*>(player)->hp = 100;
  // Draw 0 picks bit 0, which lies in the mask 0xf (bits 0 to 3), so the living player is taken.
  script_fast_random(0u << 8);
  EXPECT_EQ(em2a_choose_host(e), player) << "on its chance the player";
}

TEST_F(Em2aKind, AHitThrowsItUpAndAHitBelowZeroKillsItTheFrameAfter) {
  EnemyObject* e = make();
  enemy_state_set(e, 0);
  e->busy = 0;
  hit_from_player(e, 0, 0);
  run();
  Em2aKindWork& w = em2a_kw(e);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(w.bob_mode, 6) << "the climb";
  // The hit's own frame already climbs one step: 200 - 3 = 197.
  EXPECT_FLOAT_EQ(w.rise_left, 197.0f) << "200 to climb, 3 a frame";
  run(2);
  EXPECT_NE(e->routine, kRoutineEnd);

  // One more than its hp leaves it at -1, because the death needs hp below zero.
  hit_from_player(e, e->hp + 1, 0);
  run();
  EXPECT_LT(e->hp, 0);
  EXPECT_EQ(e->routine, kRoutineMain) << "the hit's frame";
  run();
  EXPECT_EQ(e->routine, kRoutineEnd) << "the next frame";
}

TEST_F(Em2aKind, TheAttachPointIsTheHostsJointByItsKindAndJointZeroPastTheTable) {
  EnemyObject* e = make();
  EnemyObject* host = spawn(0x00, 0, 400.0f);
  ASSERT_NE(host, nullptr);
  em2a_kw(e).host = emu::to_addr(host);
  auto joint = [&](uint32_t j) {
    Vec4 at{};
    joint_world_position(host, uint16_t(0x8000 | j), &at);
    return at;
  };
  // The cases below compare heights only; were these two equal, a wrong joint would pass
  // unnoticed.
  ASSERT_NE(joint(10).y, joint(0).y) << "the chain's joints stand apart";
  struct Case {
    uint8_t kind, joint;
  } const cases[] = {{0x00, 10}, {0x0b, 10}, {0x0c, 0}, {0x1f, 0}, {0x30, 0}};
  for (const Case& c : cases) {
    // Only the kind changes while the model stays, so the same joints serve as the reference in
    // every case.
    host->kind = c.kind;
    em2a_attach_update(e);
    EXPECT_EQ(em2a_kw(e).attach_point.y, joint(c.joint).y) << "host kind " << int(c.kind);
  }
  host->kind = 0x00;
}

TEST_F(Em2aKind, ItsSetUpBindsTheFamily30AuraToIt) {
  // The effect data has to be there before the spawn, since the set-up is what binds the aura.
  area_effects({3});
  EnemyObject* e = make();
  uint32_t holders = 0;
  // In the id 0x001e0003, 0x1e is family 30 and the low 3 is the entry loaded above. The owner
  // test keeps other objects' effects out of the count.
  for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
    if (f->id == 0x001e0003u && f->owner.get() == e && f->category == 0x40000u) ++holders;
  EXPECT_EQ(holders, 1u);
}

}  // namespace
