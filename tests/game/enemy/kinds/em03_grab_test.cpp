// em03's grab: the struggle that breaks free, the bite's damage and voice, kind 0x31's second
// bite, the power the throw takes away, the player type it never seizes, and the held player let
// go when its enemy is removed. The harness's player has no motion controller, so its held
// motions end as they start; the enemy's motions are scripted.
#include "game/enemy/kinds/em03.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint16_t kAttempt = 97, kHold = 98, kThrownOff = 99, kBite = 100, kBiteAgain = 101,
                   kThrowAway = 102;
constexpr uint16_t kFrames = 60;
constexpr uint32_t kVoice = 0x4000004;

std::vector<MotionScript> grab_motions() {
  std::vector<MotionScript> m = every_motion(kFrames);
  m[kAttempt].keys.assign(kFrames, 0);
  for (int f = 10; f < 13; ++f) m[kAttempt].keys[f] = 0x1;
  for (uint16_t bite : {kBite, kBiteAgain}) {
    m[bite].keys.assign(kFrames, 0);
    for (int f = 20; f < 23; ++f) m[bite].keys[f] = 0x2;
  }
  return m;
}

class Em03Grab : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    motion = enemytest::FakeMotion(grab_motions());
    player->hp = player->hp_max = 1000;
    free_player();
  }
  void TearDown() override {
    player->kind = 0;
    KindWorld::TearDown();
  }
  // An em03 close in front of the player, starting its grab attempt.
  EnemyObject* grabbing(uint8_t kind, uint8_t powered = 0) {
    EnemyObject* e = spawn(kind, 0, 150.0f);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_target_measure(e);
    Em03Work* w = em03_work(e);
    w->powered = powered;
    w->seq_first = w->seq_cur = em03_seq_word(kEm03SeqAttack + 9);
    e->busy = 1;
    enemy_state_set(e, 2, 0);
    return e;
  }
  // The player out of any interaction, its no-hit count run out (its own step counts it down).
  void free_player() {
    pl_interact_end(player, 0);
    pl_block_of(player)->countdown = 0;
  }
  GameObject* partner() { return pl_block_of(player)->interact_object.get(); }
  // Frames of the enemy and, while it is held, of the player's step; struggling on the first
  // `struggle` frames counted from the seizing.
  void play(EnemyObject* e, uint32_t frames, uint32_t struggle = 0) {
    for (uint32_t n = 0; n < frames && e->busy != 0; ++n) {
      pl_block_of(player)->input_analog_changed = n < struggle ? 1 : 0;
      run();
      if (partner() != nullptr) em03_held_step(player);
    }
    pl_block_of(player)->input_analog_changed = 0;
  }
  // Runs until the player is seized; false when it was not within the attempt.
  bool seized(EnemyObject* e) {
    for (uint32_t n = 0; n < 40 && partner() == nullptr; ++n) run();
    if (partner() != e) return false;
    em03_held_step(player);
    return true;
  }
  size_t voices() const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == kVoice;
    return n;
  }
};

TEST_F(Em03Grab, TenStruggleFramesBreakFreeNineDoNot) {
  for (uint32_t struggle : {10u, 9u}) {
    EnemyObject* e = grabbing(kEm03Kind);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(seized(e)) << "struggle " << struggle;
    EXPECT_EQ(e->step, 2);
    EXPECT_EQ(e->turn_count, 10);
    EXPECT_NE(e->body_flags & 0x2000u, 0u);
    EXPECT_NE(pl_block_of(player)->hit_state & 0x2u, 0u);
    Em03Work* w = em03_work(e);
    for (uint32_t n = 0; n < kFrames && e->step == 2; ++n) play(e, 1, n < struggle ? 1 : 0);
    if (struggle == 10) {
      EXPECT_EQ(e->step, 5);
      EXPECT_EQ(w->seq_first, em03_seq_word(kEm03SeqAttack + 13));
      EXPECT_EQ(motion_of(e), kThrownOff);
      EXPECT_EQ(partner(), nullptr) << "the escape ends the interaction";
      EXPECT_EQ(player->state, 0);
      EXPECT_EQ(pl_block_of(player)->hit_state & 0x2u, 0u);
    } else {
      EXPECT_EQ(e->step, 3);
      EXPECT_EQ(w->seq_first, em03_seq_word(kEm03SeqAttack + 11));
      EXPECT_EQ(motion_of(e), kBite);
      EXPECT_EQ(partner(), e);
    }
    play(e, 400);
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(e->body_flags & 0x2000u, 0u);
    enemy_remove(e);
    frame(2);
    free_player();
  }
}

TEST_F(Em03Grab, BiteDamagesOnEveryKeyFrameAndTheVoiceComesOnce) {
  struct Case {
    uint8_t kind;
    int32_t damage;
    int32_t frames;
  };
  for (const Case c : {Case{kEm03Kind, 30, 3}, Case{kEm31Kind, 20, 6}}) {
    player->hp = 1000;
    EnemyObject* e = grabbing(c.kind);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(seized(e));
    g_seams.sounds.clear();
    play(e, 400);
    EXPECT_EQ(player->hp, 1000 - c.damage * c.frames) << "kind " << int(c.kind);
    EXPECT_EQ(voices(), 1u);
    EXPECT_EQ(e->busy, 0);
    enemy_remove(e);
    frame(2);
    free_player();
  }
}

TEST_F(Em03Grab, Em31BitesTwiceWhileTheHeldPlayerStaysBitten) {
  for (uint8_t kind : {kEm31Kind, kEm03Kind}) {
    EnemyObject* e = grabbing(kind);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(seized(e));
    std::vector<uint32_t> motions;
    bool left_bitten = false;
    for (uint32_t n = 0; n < 400 && e->busy != 0; ++n) {
      play(e, 1);
      const uint32_t m = motion_of(e);
      if (motions.empty() || motions.back() != m) motions.push_back(m);
      if (e->step == 3 && player->sub_state != 4) left_bitten = true;
    }
    if (kind == kEm31Kind) {
      EXPECT_EQ(motions, (std::vector<uint32_t>{kHold, kBite, kBiteAgain, kThrowAway}));
      EXPECT_FALSE(left_bitten);
    } else {
      EXPECT_EQ(motions, (std::vector<uint32_t>{kHold, kBite, kThrowAway}));
      EXPECT_TRUE(left_bitten) << "kind 0x03 throws after one bite";
    }
    enemy_remove(e);
    frame(2);
    free_player();
  }
}

TEST_F(Em03Grab, ThrowTakesKindThreesPowerTheEscapeKeepsIt) {
  struct Case {
    uint8_t kind;
    uint8_t powered;
    uint32_t struggle;
    uint8_t after;
  };
  const Case cases[] = {{kEm03Kind, 1, 0, 0},
                        {kEm03Kind, 1, 10, 1},
                        {kEm03Kind, 0, 10, 0},
                        {kEm31Kind, 0, 0, 1}};
  for (const Case& c : cases) {
    EnemyObject* e = grabbing(c.kind, c.powered);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(seized(e));
    bool powered_in_bite = false;
    for (uint32_t n = 0; n < 400 && e->busy != 0; ++n) {
      play(e, 1, n < c.struggle ? 1 : 0);
      if (e->step == 3 && em03_work(e)->powered) powered_in_bite = true;
    }
    EXPECT_EQ(em03_work(e)->powered, c.after)
        << "kind " << int(c.kind) << " powered " << int(c.powered) << " struggle " << c.struggle;
    if (c.struggle == 0) EXPECT_TRUE(powered_in_bite) << "the bite powers up at its frame 28";
    enemy_remove(e);
    frame(2);
    free_player();
  }
}

// The escape puts back an unpowered kind 0x03 even when it gained its power during the hold.
TEST_F(Em03Grab, AnEscapeLeavesKindThreeAsItWasAtTheGrab) {
  EnemyObject* e = grabbing(kEm03Kind, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(seized(e));
  em03_work(e)->powered = 1;
  play(e, 400, 10);
  EXPECT_EQ(e->step, 5);
  EXPECT_EQ(em03_work(e)->powered, 0);
}

TEST_F(Em03Grab, APlayerOfTypeFourIsNeverSeized) {
  player->kind = 4;
  EnemyObject* e = grabbing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(em03_grab_test(e), 1) << "the test itself admits type 4";
  std::vector<uint32_t> motions;
  for (uint32_t n = 0; n < 200 && e->busy != 0; ++n) {
    run();
    const uint32_t m = motion_of(e);
    if (motions.empty() || motions.back() != m) motions.push_back(m);
  }
  EXPECT_EQ(partner(), nullptr);
  EXPECT_EQ(e->busy, 0) << "the attempt plays on and ends";
  EXPECT_EQ(motions, (std::vector<uint32_t>{kAttempt}));
  EXPECT_EQ(e->body_flags & 0x2000u, 0u);
}

TEST_F(Em03Grab, AnEnemyRemovedMidHoldLetsThePlayerGoTheNextFrame) {
  EnemyObject* e = grabbing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(seized(e));
  play(e, 3);
  ASSERT_EQ(partner(), e);
  ASSERT_NE(player->sphere_flags & 0x2000u, 0u);
  enemy_remove(e);
  frame(2);
  EXPECT_EQ(em03_held_step(player), 1);
  EXPECT_EQ(partner(), nullptr);
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(pl_block_of(player)->hit_state & 0x2u, 0u);
  EXPECT_EQ(player->sphere_flags & 0x2000u, 0u);
}

TEST_F(Em03Grab, TheThrownPlayerTurnsRoundAndRecovers) {
  EnemyObject* e = grabbing(kEm03Kind);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(seized(e));
  const int16_t yaw = int16_t(player->angles.y);
  int32_t result = 0;
  for (uint32_t n = 0; n < 400 && result == 0; ++n) {
    run();
    result = em03_held_step(player);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(partner(), nullptr);
  EXPECT_EQ(player->state, 19) << "ended with mode 1";
  EXPECT_EQ(pl_block_of(player)->hit.recovery, 120);
  EXPECT_EQ(player->angles.y, (yaw - 2048) & 0xfff);
  EXPECT_EQ(player->sphere_flags & 0x2000u, 0u);
}

// The held player's sounds come only at their motion frame (the harness's player stays at frame
// 0); the voice id goes to the player's voice, any other to the sound request.
TEST_F(Em03Grab, HeldSoundsComeOnlyAtTheirFrame) {
  g_seams.sounds.clear();
  em03_held_sound(player, 0x0a00050f, 53, 12);
  em03_held_sound(player, kVoice, 1, 12);
  EXPECT_TRUE(g_seams.sounds.empty());
  em03_held_sound(player, 0x0a00050f, 0, 12);
  em03_held_sound(player, kVoice, 0, 12);
  ASSERT_EQ(g_seams.sounds.size(), 2u);
  EXPECT_EQ(g_seams.sounds[0].id, 0x0a00050fu);
  EXPECT_EQ(g_seams.sounds[1].id, kVoice);
}

}  // namespace
}  // namespace kindtest
