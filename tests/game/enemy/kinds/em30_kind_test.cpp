// em30 on the program's kind table, beside a stand-in summoner (a class-2 kind-0x1d enemy whose
// main only resets the minions' running counter each frame): the commands taken once, the chase,
// the escort rows, the shield's hits and push, the distance kept from the summoner, the staggered
// beams, and the death without a summoner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em30.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"
#include "kinds_fixture.h"

namespace {

using enemytest::g_seams;
using kindtest::KindWorld;

bool g_reset_counter = true;
void summoner_init(GameObject*) {}
void summoner_main(GameObject* o) {
  if (Em30SummonerBlock* b = em30_summoner_block(o); b != nullptr && g_reset_counter)
    b->minion_running = 0;
}
const enemytest::KindSpec kSummoner{kEm30SummonerKind, summoner_init, summoner_main, nullptr};

constexpr uint8_t kPlayerStateClass0 = 8, kPlayerStateClass4 = 0;

float hdist(const GameObject* a, const GameObject* b) {
  const float dx = a->position.x - b->position.x, dz = a->position.z - b->position.z;
  return std::sqrt(dx * dx + dz * dz);
}

class Em30Kind : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    g_reset_counter = true;
    summoner = make_enemy(kEm30SummonerKind, 0, &kSummoner);
    ASSERT_NE(summoner, nullptr);
    summoner->position = kindtest::kEnemyAt;
    give_model(summoner, kindtest::kModelJoints);
    player->position = Vec4{kindtest::kEnemyAt.x, 0.0f, kindtest::kEnemyAt.z + 600.0f, 1.0f};
    player_class(4);
    frame();
    ASSERT_NE(block(), nullptr);
  }
  void TearDown() override {
    g_reset_counter = true;
    KindWorld::TearDown();
  }
  Em30SummonerBlock* block() { return em30_summoner_block(summoner); }
  void player_class(int32_t c) {
    player->state = c == 0 ? kPlayerStateClass0 : kPlayerStateClass4;
  }
  // A minion in slot `slot` summoned beside the summoner, through its set-up frame.
  EnemyObject* minion(uint8_t slot) {
    EnemyObject* m = make_enemy(kEm30Kind);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return nullptr;
    m->owner = summoner;
    m->kind_bits = slot;
    m->position = summoner->position;
    m->position.x += 150.0f * (slot & 1 ? -1.0f : 1.0f);
    m->position.y = 300.0f;
    give_model(m, kindtest::kModelJoints);
    EXPECT_TRUE(motion.install(m));
    frame();
    EXPECT_EQ(m->routine, kRoutineMain);
    return m;
  }
  uint8_t bit(const EnemyObject* m) const { return uint8_t(1u << m->kind_bits); }
  // The summoner's next command to minions at rest.
  void command(const std::vector<EnemyObject*>& ms, uint8_t c) {
    for (EnemyObject* m : ms) settle(m);
    block()->command_code = c;
    block()->command_taken = 0;
  }
  // Every command taken, busy cleared: the command step waits for the summoner's next one.
  void settle(EnemyObject* m) {
    block()->command_taken |= bit(m);
    m->busy = 0;
    enemy_state_set(m, 0);
  }

  EnemyObject* summoner = nullptr;
};

TEST_F(Em30Kind, EachCommandIsTakenOnceIntoItsState) {
  struct Case {
    uint8_t command, state, sub;
    bool no_hit;
  } const cases[] = {{0, 3, 0, true},  {1, 3, 2, true},  {2, 4, 0, false}, {3, 0, 0, false},
                     {4, 3, 1, true},  {5, 0, 1, false}, {7, 3, 3, true},  {9, 0, 0, false}};
  EnemyObject* m = minion(0);
  for (const Case& c : cases) {
    m->busy = 0;
    enemy_state_set(m, 0);
    m->no_hit_frames = 0;
    block()->command_code = c.command;
    block()->command_taken = 0;
    block()->command_timer = 1;
    run();
    EXPECT_EQ(m->state, c.state) << "command " << int(c.command);
    EXPECT_EQ(m->sub_state, c.sub) << "command " << int(c.command);
    EXPECT_EQ(m->no_hit_frames == 8, c.no_hit) << "command " << int(c.command);
    EXPECT_NE(block()->command_taken & bit(m), 0) << "command " << int(c.command);
    // Taken once: with the state done and the bit still set, nothing is chosen again.
    m->busy = 0;
    enemy_state_set(m, 1);
    run();
    EXPECT_EQ(m->state, 1) << "command " << int(c.command);
  }
  block()->command_code = 6;
  block()->command_taken = 0;
  m->busy = 0;
  run();
  EXPECT_EQ(m->routine, kRoutineEnd) << "command 6: its death";
}

TEST_F(Em30Kind, WithItsBitSetItChasesWhileThePlayersStateClassIsZero) {
  EnemyObject* m = minion(0);
  settle(m);
  run();
  EXPECT_EQ(m->state, 0) << "player's state class 4";
  player_class(0);
  run();
  EXPECT_EQ(m->state, 2);
  EXPECT_EQ(m->busy, 2) << "dormant while it chases";
  player_class(4);
  run();
  EXPECT_EQ(m->state, 0) << "the chase ends with the player's class";
  EXPECT_EQ(m->busy, 0);
  // Dormant in the chase, it wakes for the summoner's next command.
  player_class(0);
  run();
  ASSERT_EQ(m->busy, 2);
  block()->command_code = 5;
  block()->command_taken = 0;
  block()->command_timer = 1;
  run();
  EXPECT_EQ(m->state, 0);
  EXPECT_EQ(m->sub_state, 1);

  struct Case {
    uint8_t state, sub;
    bool chases;
  } const cases[] = {{0, 0, true}, {1, 0, true}, {4, 0, false}, {0, 1, false}, {0, 2, false}};
  player_class(0);
  block()->command_timer = 1;
  for (const Case& c : cases) {
    settle(m);
    enemy_state_set(m, c.state, c.sub);
    m->parameter = 1;
    run();
    EXPECT_EQ(m->state == 2, c.chases) << "state " << int(c.state) << " sub " << int(c.sub);
  }
}

TEST_F(Em30Kind, CommandTwoPutsAllFourMinionsIntoTheEscortRowsInTheSummonersFrame) {
  obj_set_yaw_matrix(summoner, 1024);
  std::vector<EnemyObject*> ms;
  for (uint8_t slot = 0; slot < 4; ++slot) ms.push_back(minion(slot));
  command(ms, 2);
  run(2);
  std::vector<int> rows;
  for (EnemyObject* m : ms) {
    ASSERT_EQ(m->state, 4);
    const Em30KindWork& w = em30_kw(m);
    const Vec4 want = em30_formation_row(15 + w.order);
    EXPECT_EQ(w.spot_x, want.x);
    EXPECT_EQ(w.spot_y, want.y);
    EXPECT_EQ(w.spot_z, want.z);
    rows.push_back(15 + w.order);
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{15, 16, 17, 18}));
  run(200);
  for (EnemyObject* m : ms) {
    const Em30KindWork& w = em30_kw(m);
    Vec4 want{};
    model_transform_point(want, summoner->model->root, Vec4{w.spot_x, w.spot_y, w.spot_z, 1});
    EXPECT_NEAR(m->position.x, want.x, 3.0f) << "slot " << int(m->kind_bits);
    EXPECT_NEAR(m->position.z, want.z, 3.0f) << "slot " << int(m->kind_bits);
  }
}

TEST_F(Em30Kind, OnlyThePlayersSpecialStateOrWeapon58DamagesItElseTheHitPushesIt) {
  struct Case {
    uint32_t player_flags;
    uint8_t weapon;
    bool damaged;
  } const cases[] = {{0, 0, false}, {0x8000, 0, true}, {0, 58, true}, {0x7fff, 57, false}};
  EnemyObject* m = minion(0);
  CharacterBlock* pb = pl_block_of(player);
  for (const Case& c : cases) {
    settle(m);
    m->busy = 1;  // no command step: only the state routine would spin it
    m->hp = 1000;
    run(2);
    pb->player_flags = c.player_flags;
    pb->weapon_kind = c.weapon;
    g_seams.sounds.clear();
    hit_from_player(m, 50, 0);
    run();
    pb->player_flags = 0;
    pb->weapon_kind = 0;
    EXPECT_EQ(m->hp < 1000, c.damaged) << "flags " << c.player_flags << " weapon " << int(c.weapon);
    const bool flashed = std::any_of(g_seams.sounds.begin(), g_seams.sounds.end(),
                                     [](const enemytest::SoundCall& s) { return s.id == 0x1b00f105; });
    EXPECT_EQ(flashed, !c.damaged) << "the shield's flash";
    // Pushed from 20 a frame, slowing to nothing over 10 frames, while its state routine waits:
    // after its first frame 9 are left at 18.
    EXPECT_EQ(m->push_frames, 9);
    EXPECT_NEAR(std::hypot(m->push_velocity.x, m->push_velocity.z), 18.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(m->push_decel.x, m->push_decel.z), 2.0f, 1e-3f);
    const uint16_t spin = em30_kw(m).spin_angle;
    Vec4 last = m->position;
    while (m->push_frames > 1) {
      run();
      EXPECT_EQ(em30_kw(m).spin_angle, spin) << "the state routine ran during the push";
      EXPECT_NE(m->position.x + m->position.z, last.x + last.z) << "not pushed";
      last = m->position;
    }
    run(2);
    EXPECT_NE(em30_kw(m).spin_angle, spin) << "the state routine runs again after the push";
  }
}

TEST_F(Em30Kind, ItNeverComesWithin80OfItsSummonerHorizontally) {
  EnemyObject* m = minion(0);
  // The attack ring around the player, its formation point put right above the summoner.
  player->position = summoner->position;
  player->position.z += 300.0f;
  block()->command_timer = 1;
  settle(m);
  enemy_state_set(m, 3, 0);
  m->busy = 1;
  m->position = summoner->position;
  m->position.z -= 500.0f;
  run();
  Em30KindWork& w = em30_kw(m);
  w.spot_x = 0.0f;
  w.spot_y = 300.0f;
  w.spot_z = -300.0f;
  float nearest = 1e9f;
  for (int n = 0; n < 300; ++n) {
    run();
    nearest = std::min(nearest, hdist(m, summoner));
  }
  EXPECT_GE(nearest, 80.0f - 1e-3f);
  EXPECT_NEAR(hdist(m, summoner), 80.0f, 1.0f) << "it presses toward the point on the summoner";
}

TEST_F(Em30Kind, AtDifficulty3TheStaggeredBeamsStart20FramesApartByOrder) {
  game_record().difficulty = 3;
  std::vector<EnemyObject*> ms;
  for (uint8_t slot = 0; slot < 4; ++slot) ms.push_back(minion(slot));
  command(ms, 7);
  block()->command_timer = 1;
  run(150);
  for (EnemyObject* m : ms) ASSERT_EQ(m->parameter, 2) << "waiting for the release";
  block()->command_timer = 0;
  std::vector<int> start(4, -1);
  for (int n = 1; n <= 80; ++n) {
    run();
    for (EnemyObject* m : ms)
      if (start[em30_kw(m).order] < 0 && m->parameter >= 4) start[em30_kw(m).order] = n;
  }
  EXPECT_EQ(start, (std::vector<int>{1, 21, 41, 61}));
}

TEST_F(Em30Kind, AHitThatLeavesItBelowZeroKillsItAtOnceWithItsDeathSound) {
  EnemyObject* m = minion(0);
  settle(m);
  m->busy = 1;
  pl_block_of(player)->player_flags = 0x8000;
  m->hp = 1;
  g_seams.sounds.clear();
  hit_from_player(m, 1000, 0);
  run();
  pl_block_of(player)->player_flags = 0;
  EXPECT_LT(m->hp, 0);
  EXPECT_EQ(m->routine, kRoutineEnd);
  EXPECT_EQ(m->push_frames, 0) << "no push for the dead";
  EXPECT_TRUE(std::any_of(g_seams.sounds.begin(), g_seams.sounds.end(),
                          [](const enemytest::SoundCall& c) { return c.id == 0x0f00f105; }));
}

// The move sound starts when the minion moves fast, is asked again on every fast frame and stops
// when it slows; the slot's sound follows the spin the same way.
TEST_F(Em30Kind, TheMoveAndSlotSoundsFollowTheFastMoveAndTheSpin) {
  EnemyObject* m = minion(1);
  settle(m);
  m->busy = 1;
  run();
  m->position.x += 400.0f;  // far from its hover point: fast at first
  g_seams.sounds.clear();
  run(60);
  auto count = [](uint32_t id, bool stop) {
    return std::count_if(g_seams.sounds.begin(), g_seams.sounds.end(),
                         [&](const enemytest::SoundCall& c) { return c.id == id && c.stop == stop; });
  };
  EXPECT_GT(count(0x1200f105, false), 2) << "asked on each fast frame";
  EXPECT_EQ(count(0x1200f105, true), 1) << "stopped once it slows";
  EXPECT_EQ(count(0x1400f105, true), 0) << "slot 1 spins on";
  enemy_state_set(m, 1);  // a state that does not spin
  run();
  EXPECT_EQ(count(0x1400f105, true), 1);
}

// Each attack, held and then released by the summoner, fires its parts and ends at rest.
TEST_F(Em30Kind, EachAttackFiresItsPartsAndEndsAtRest) {
  struct Case {
    uint8_t command, sub;
    uint32_t launches, range, beams;
    float speed;  // difficulty 1
  } const cases[] = {{0, 0, 1, 6, 0, 18.0f},
                     {4, 1, 2, 0, 0, 15.0f},
                     {1, 2, 0, 0, 1, 0.0f},
                     {7, 3, 0, 0, 1, 0.0f}};
  EnemyObject* m = minion(0);
  // The minion's shots, each seen once on its launch frame, and its beams.
  uint32_t launches = 0;
  std::vector<GameObject*> beams;
  float slowest = 1e9f, fastest = 0.0f;
  const auto watch = [&] {
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next()) {
      if (o->owner.get() != o || o->routine != kRoutineMain) continue;
      if (o->kind == 0x9f && o->state == 0) {
        ++launches;
        const Vec4& v = o->destination;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
      }
      if (o->kind == 0x9e && std::find(beams.begin(), beams.end(), o) == beams.end())
        beams.push_back(o);
    }
  };
  for (const Case& c : cases) {
    command({m}, c.command);
    block()->command_timer = 1;
    launches = 0;
    beams.clear();
    slowest = 1e9f;
    fastest = 0.0f;
    for (int n = 0; n < 300; ++n) {
      run();
      watch();
    }
    EXPECT_EQ(m->state, 3) << "command " << int(c.command) << ": held";
    EXPECT_EQ(m->sub_state, c.sub);
    EXPECT_TRUE(beams.empty()) << "no beam while held";
    block()->command_timer = 0;
    bool fired_beam = false;
    for (int n = 0; n < 600 && m->busy != 0; ++n) {
      run();
      watch();
      fired_beam |= (m->signal_flags & kEm30BeamFiring) != 0;
    }
    EXPECT_EQ(m->busy, 0) << "command " << int(c.command) << ": it never ended";
    EXPECT_EQ(m->state, 0);
    EXPECT_EQ(launches, c.launches) << "command " << int(c.command);
    EXPECT_EQ(beams.size(), c.beams) << "command " << int(c.command);
    EXPECT_EQ(fired_beam, c.beams != 0) << "command " << int(c.command);
    if (c.launches != 0) {
      EXPECT_GE(slowest, c.speed - 1e-3f) << "command " << int(c.command);
      EXPECT_LT(fastest, c.speed + std::max<uint32_t>(c.range, 1)) << "command " << int(c.command);
    }
  }
}

// The running counter is the summoner's to reset; one that does not still gives every minion
// one of the four rows.
TEST_F(Em30Kind, AnOrderPastThreeTakesItsRowModuloFour) {
  EnemyObject* m = minion(0);
  g_reset_counter = false;
  block()->minion_running = 6;
  settle(m);
  enemy_state_set(m, 4);
  run();
  EXPECT_EQ(em30_kw(m).order, 6);
  EXPECT_EQ(em30_kw(m).spot_x, em30_formation_row(15 + 2).x);
  EXPECT_EQ(em30_kw(m).spot_z, em30_formation_row(15 + 2).z);
}

class Em30Effects : public Em30Kind {
 protected:
  void SetUp() override {
    Em30Kind::SetUp();
    // The pool and the effects' data, as an area's start lays them.
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(16, {fixture::EffectFrame{0, 200}}));
    for (uint8_t bank : {0x00, 0x02, 0x1a})
      for (uint8_t entry : {0, 1, 4}) {
        auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
        std::memcpy(at, blob.data(), blob.size());
        effect_register_data(emu::to_addr(at), bank, entry, uint32_t(blob.size()));
      }
  }
  void step(uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) {
      run();
      effect_update_all(0);
    }
  }
  static uint32_t count_of(uint8_t kind) {
    uint32_t n = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
      n += (fx->id >> 24) == kind && (fx->id & 0xff0000) == 0xff0000;
    return n;
  }
  static uint32_t sounds_of(uint32_t id, bool stop) {
    uint32_t n = 0;
    for (const enemytest::SoundCall& s : g_seams.sounds) n += s.id == id && s.stop == stop;
    return n;
  }
};

// The hold: one shared loop for all the summoner's minions, started once and stopped when the
// holding ends; the joint sparks last as long.
TEST_F(Em30Effects, TheHoldSharesOneLoopThatEndsWithIt) {
  std::vector<EnemyObject*> ms{minion(0), minion(1)};
  command(ms, 5);
  block()->command_timer = 1;
  g_seams.sounds.clear();
  step(10);
  for (EnemyObject* m : ms) {
    EXPECT_EQ(m->state, 0);
    EXPECT_EQ(m->sub_state, 1);
    EXPECT_EQ(m->no_hit_frames, 2) << "held off while it holds";
  }
  EXPECT_EQ(block()->summon_claim, 1);
  EXPECT_EQ(count_of(5), 1u);
  EXPECT_EQ(count_of(3), 2u);
  EXPECT_EQ(sounds_of(0x02001d02, false), 1u) << "started once";
  block()->command_timer = 0;
  step(2);
  EXPECT_EQ(ms[0]->sub_state, 2) << "the settle";
  EXPECT_EQ(count_of(5), 1u);
  step(45);
  EXPECT_EQ(ms[0]->state, 0);
  EXPECT_EQ(ms[0]->sub_state, 0);
  EXPECT_EQ(count_of(5), 0u);
  EXPECT_EQ(count_of(3), 0u);
  EXPECT_EQ(sounds_of(0x02001d02, true), 1u) << "stopped with the hold";
}

// Once the hold ends the minion settles in its row for forty frames before it is at rest.
TEST_F(Em30Effects, TheSettleAfterTheHoldLastsFortyFrames) {
  std::vector<EnemyObject*> ms{minion(0)};
  command(ms, 5);
  block()->command_timer = 1;
  step(10);
  ASSERT_EQ(ms[0]->sub_state, 1);
  block()->command_timer = 0;
  int frames = 0;
  while (!(ms[0]->state == 0 && ms[0]->sub_state == 0) && frames < 200) {
    step(1);
    ++frames;
  }
  EXPECT_EQ(frames, 41);
}

// The shield's flash throws shards and bursts that end by themselves once the push is over.
TEST_F(Em30Effects, TheShieldFlashEndsWithThePush) {
  EnemyObject* m = minion(0);
  settle(m);
  m->busy = 1;
  hit_from_player(m, 50, 0);
  step();
  EXPECT_GT(count_of(1), 0u);
  EXPECT_GT(count_of(4), 0u);
  step(40);
  EXPECT_EQ(count_of(1), 0u);
  EXPECT_EQ(count_of(4), 0u);
}

// The beam's charge flare feeds segments along the aim while the beam fires; flare and segments
// end with their minion.
TEST_F(Em30Effects, TheChargeFlareFeedsTheBeamsSegmentsAndEndsWithItsMinion) {
  EnemyObject* m = minion(0);
  command({m}, 1);
  block()->command_timer = 0;
  uint32_t most_segments = 0;
  for (int n = 0; n < 400 && m->parameter < 6; ++n) {
    step();
    most_segments = std::max(most_segments, count_of(2));
  }
  ASSERT_EQ(m->parameter, 6) << "the sweep ran";
  EXPECT_EQ(count_of(0), 1u);
  EXPECT_GT(most_segments, 0u);
  enemy_remove(m);
  step(2);
  EXPECT_EQ(count_of(0), 0u);
  EXPECT_EQ(count_of(2), 0u);
}

TEST_F(Em30Kind, WithoutItsSummonerItDiesAtOnce) {
  EnemyObject* m = minion(0);
  enemy_remove(summoner);
  frame();
  EXPECT_EQ(m->routine, kRoutineEnd);
}

}  // namespace

namespace {

// The game's generator draws one frame makes.
template <typename F>
uint32_t draws_over(F frame_fn) {
  const int32_t left = MtState.left;
  frame_fn();
  const int32_t after = MtState.left;
  return uint32_t(after <= left ? left - after : left - after + Mt19937State::kWords);
}

// The ring's shots add a random 0-5 to their speed, one draw each; the volley's fly at their
// speed alone and leave the generator to whatever draws next.
TEST_F(Em30Kind, OnlyTheRingsShotsTakeADrawOfTheGenerator) {
  struct Case {
    uint8_t command;
    uint32_t launches, draws;
  } const cases[] = {{0, 1, 1}, {4, 2, 0}};
  EnemyObject* m = minion(0);
  for (const Case& c : cases) {
    command({m}, c.command);
    block()->command_timer = 1;
    uint32_t launches = 0, draws = 0;
    // Held for 300 frames (the volley fires while held), then released to its end; the draws
    // counted are those of the frames that launch.
    for (int n = 0; n < 900 && (n < 300 || m->busy != 0); ++n) {
      if (n == 300) block()->command_timer = 0;
      const uint32_t frame_draws = draws_over([&] { run(); });
      uint32_t launched = 0;
      for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
        launched +=
            o->owner.get() == o && o->routine == kRoutineMain && o->kind == 0x9f && o->state == 0;
      if (launched != 0) draws += frame_draws;
      launches += launched;
    }
    ASSERT_EQ(m->busy, 0) << "command " << int(c.command);
    EXPECT_EQ(launches, c.launches) << "command " << int(c.command);
    EXPECT_EQ(draws, c.draws) << "command " << int(c.command);
  }
}

}  // namespace

namespace {

// The burst of a beam's charge throws its pieces from the charge's first frame on, and keeps
// throwing them while the charge lasts.
TEST_F(Em30Effects, TheChargesBurstThrowsItsPiecesFromItsFirstFrame) {
  EnemyObject* m = minion(0);
  command({m}, 1);
  block()->command_timer = 0;
  for (int n = 0; n < 400 && count_of(1) == 0; ++n) step();
  ASSERT_NE(count_of(1), 0u) << "the charge never started";
  EXPECT_GE(count_of(1), 4u) << "the burst and its first three or four pieces";
  step(3);
  EXPECT_GE(count_of(1), 10u);
}

}  // namespace
