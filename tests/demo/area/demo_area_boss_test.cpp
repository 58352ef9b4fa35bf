// The armoured giant of the made area as its boss. Its defeat sets game flag 3073, plays its
// death and disposes of it, and the prop the area holds hides; a scripted player who times his
// guard fells it in most seeds; a player who never guards falls to it and the game over takes
// over; and ten thousand frames of seeded random keys before it stay sound and repeat themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "box_recorder.h"
#include "class/c_model.h"
#include "demo_area_counts.h"
#include "demo_area_end_of_life.h"
#include "demo_area_fighter.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;

constexpr float kNear = 20;
constexpr uint8_t kDeathState = 3, kDeathAction = 34;
constexpr uint32_t kDefeatFlag = 3073;
// The part kind of the strike volumes the giant's stomps, arcs and bolts put down, which belong
// to no object of its own.
constexpr uint8_t kGiantVolume = 0xf6;
// The prop the area holds (class 5, kind 0x2a), which the giant's defeat hides.
constexpr uint8_t kPropClass = 5, kPropKind = 0x2a;

GameObject* placed(uint8_t cls, uint8_t kind) {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(cls)].get(); n; n = n->next.get())
    if (!n->removed && n->object->class_id == cls && n->object->kind == kind)
      return n->object.get();
  return nullptr;
}

// The object pools' slots in use that no live object of any list holds.
int32_t slots_without_object() {
  int32_t unheld = 0;
  for (uint32_t p = 1; p < kObjPoolCount; ++p) unheld += int32_t(obj_pool_used(p));
  for (uint32_t l = 0; l < kObjListCount; ++l)
    for (const ObjectNode* n = obj_manager()->head[l].get(); n; n = n->next.get())
      unheld -= !n->removed && n->pool != 0;
  return unheld;
}

bool listed(const GameObject* o) {
  for (uint32_t l = 0; l < kObjListCount; ++l)
    for (const ObjectNode* n = obj_manager()->head[l].get(); n; n = n->next.get())
      if (n->object.get() == o && !n->removed) return true;
  return false;
}

// Up the ramp on to the platform, then before the giant, within its wake distance.
template <class Fixture>
void up_to_the_giant(Fixture& f) {
  f.walk_to(kRampX0 + 100, kPlatformZ1 - 100, 600, kNear);
  f.walk_to(kGiantStartX + 60, kGiantStartZ + 220, 600, kNear);
}

class DemoAreaBoss : public DemoAreaFighter {
 public:
  using DemoArea::walk_to;

 protected:
  // What the frames after the giant's hit points went below 0 showed: its death action played,
  // game flag 3073 already set when it began, and the frame it left every object list (-1: it
  // never did).
  struct Defeat {
    bool dying = false, flagged_first = false;
    int gone = -1;
  };
  Defeat watch_the_defeat(const EnemyObject* g) {
    Defeat d;
    for (int i = 0; i < 3000; ++i) {
      frame();
      if (!listed(g)) return d.gone = i, d;
      if (!d.dying && g->state == kDeathState && g->sub_state == kDeathAction)
        d.dying = true, d.flagged_first = game_flag_test(kDefeatFlag);
    }
    return d;
  }
  static void expect_the_defeat(const Defeat& d) {
    EXPECT_TRUE(d.dying) << "it never played its death";
    EXPECT_TRUE(d.flagged_first) << "flag 3073 was not set before its death";
    EXPECT_TRUE(game_flag_test(kDefeatFlag));
    EXPECT_GE(d.gone, 0) << "it was never disposed of";
  }
  void fight(uint32_t seed);
};

// From a blow that takes its hit points below 0 (a shorter way to the end of the fight): the
// defeat sequence sets game flag 3073, which hides the prop, then the giant plays its death
// action and is disposed of, its object and its pool slot gone, with no report box.
TEST_F(DemoAreaBoss, ItsDefeatSetsTheFlagPlaysItsDeathAndDisposesOfIt) {
  test::BoxRecorder boxes;
  new_game(3);
  up_to_the_giant(*this);
  EnemyObject* g = first_enemy(kGiantKind);
  ASSERT_NE(g, nullptr);
  const GameObject* prop = placed(kPropClass, kPropKind);
  ASSERT_NE(prop, nullptr);
  ASSERT_NE(prop->model.get(), nullptr);
  ASSERT_FALSE(prop->model->flags & kModelFlagHidden);
  ASSERT_FALSE(game_flag_test(kDefeatFlag));
  const int32_t unheld = slots_without_object();
  g->hp = -1;
  const Defeat d = watch_the_defeat(g);
  expect_the_defeat(d);
  if (d.gone < 0) return;
  EXPECT_EQ(first_enemy(kGiantKind), nullptr);
  frames(2);
  EXPECT_EQ(slots_without_object(), unheld) << "a pool keeps a slot of what went";
  EXPECT_TRUE(prop->model->flags & kModelFlagHidden) << "the prop still shows";
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

// The scripted player against the woken giant after New Game, the game's random generator seeded:
// the lock held and an attack every few frames, which keeps the giant reeling; no new attack once
// one of its blows is due within kAttackLead frames (a player in his combo cannot guard), and the
// guard pressed kGuardLead frames before it lands (its blows pass the guard at half their damage;
// a guard held long builds stagger). The soldier, sent back after each fall, is met the same way
// while it is close by. Over ten seeds the giant falls first in at least eight, and its defeat runs
// as the one above.
constexpr const char* kSeedVariable = "VDR3_BOSS_SEED";
constexpr int kSeeds = 10, kWinsNeeded = 8;
constexpr int kFightFrames = 6000;
constexpr uint8_t kAttackState = 2;  // the giant's and the soldier's
constexpr int kGuardLead = 4, kAttackLead = 30, kSoldierGuardLead = 3;
constexpr float kSoldierNear = 300;

void DemoAreaBoss::fight(uint32_t seed) {
  new_game(seed);
  up_to_the_giant(*this);
  EnemyObject* g = first_enemy(kGiantKind);
  ASSERT_NE(g, nullptr);
  const auto& pl = static_cast<const ActorObject&>(player());
  lock_on();
  int felled = -1;
  for (int i = 0; i < kFightFrames && felled < 0 && pl.hp >= 0; ++i) {
    const int due = frames_to_strike(g, kAttackState, kAttackLead);
    bool guard = due >= 0 && due <= kGuardLead, hold = due >= 0;
    EnemyObject* s = first_enemy(0);
    if (s != nullptr &&
        std::hypot(s->position.x - pl.position.x, s->position.z - pl.position.z) < kSoldierNear) {
      const int soldier_due = frames_to_strike(s, kAttackState, kAttackLead);
      guard = guard || (soldier_due >= 0 && soldier_due <= kSoldierGuardLead);
      hold = hold || soldier_due >= 0;
    }
    fight_frame(guard, g, hold);
    if (g->hp < 0) felled = i;
  }
  let_go();
  std::printf("seed %u: %s at frame %d, the player's hit points %d\n", seed,
              felled >= 0 ? "felled" : "standing", felled, int(pl.hp));
  ASSERT_GE(felled, 0) << "seed " << seed << ": the giant stands with " << g->hp;
  EXPECT_GE(pl.hp, 0) << "seed " << seed << ": the player fell first";
  expect_the_defeat(watch_the_defeat(g));
}

TEST_F(DemoAreaBoss, ALockedOnPlayerWhoAttacksAndGuardsFellsTheGiantInEightOfTenSeeds) {
  if (const char* seed = std::getenv(kSeedVariable)) return fight(uint32_t(std::atoi(seed)));
  const SeededFights f = fight_seeds(kSeedVariable, kSeeds);
  EXPECT_GE(f.wins, kWinsNeeded) << f.report;
  std::printf("%s", f.report.c_str());
}

class DemoAreaBossLoss : public DemoAreaEndOfLife {
 public:
  using DemoArea::walk_to;
};

// A player who stands before the woken giant and never guards: its blows land until his health
// runs out, and the game over takes over.
TEST_F(DemoAreaBossLoss, APlayerWhoNeverGuardsFallsToTheGiantAndTheGameOverTakesOver) {
  new_game(3);
  no_stock();
  up_to_the_giant(*this);
  EnemyObject* g = first_enemy(kGiantKind);
  ASSERT_NE(g, nullptr);
  auto& pl = static_cast<ActorObject&>(player());
  int landed = 0;
  int16_t hp = pl.hp;
  game_over_takes_over(6000, [&] {
    const GameObject* by = pl.last_hit.attacker.get();
    landed += pl.hp < hp && by != nullptr && (by->owner.get() == g || by->kind == kGiantVolume);
    hp = pl.hp;
  });
  EXPECT_GT(landed, 0) << "none of the giant's blows landed";
}

// Seeded random keys before the woken giant (the player kept standing): every live object's
// position stays a number, the
// pools and the live effects stop growing, and two runs from the same seed place every object
// alike (each child prints a digest of the positions at three frames; the parent compares).
constexpr const char* kRandomVariable = "VDR3_BOSS_RANDOM";
constexpr int kRandomFrames = 10000;
constexpr int kDigestAt[] = {1000, 5000, 10000};

class DemoAreaBossRandom : public DemoAreaChildren {
 protected:
  // FNV-1a over the bits of the positions of the live objects of every list, in list order.
  static uint64_t digest() {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t l = 0; l < kObjListCount; ++l)
      for (const ObjectNode* n = obj_manager()->head[l].get(); n; n = n->next.get()) {
        if (n->removed) continue;
        const Vec4& p = n->object->position;
        const float xyz[3] = {p.x, p.y, p.z};
        uint8_t bytes[sizeof xyz];
        std::memcpy(bytes, xyz, sizeof xyz);
        for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
      }
    return h;
  }
  static bool every_position_a_number(std::string* which) {
    for (uint32_t l = 0; l < kObjListCount; ++l)
      for (const ObjectNode* n = obj_manager()->head[l].get(); n; n = n->next.get()) {
        const Vec4& p = n->object->position;
        if (n->removed || (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
          continue;
        *which = "list " + std::to_string(l) + " class " + std::to_string(n->object->class_id) +
                 " kind " + std::to_string(n->object->kind);
        return false;
      }
    return true;
  }
  void run(uint32_t seed) {
    new_game(seed);
    walk_to(kRampX0 + 100, kPlatformZ1 - 100, 600, kNear);
    walk_to(kGiantStartX + 60, kGiantStartZ + 220, 600, kNear);
    std::mt19937 random(seed);
    std::array<bool, kRandomPlayerKeys.size()> held{};
    Counts first_half, second_half;
    size_t next = 0;
    // The player's hit points are kept up: a fall would end the run in the game over.
    auto& pl = static_cast<ActorObject&>(player());
    for (int i = 1; i <= kRandomFrames; ++i) {
      change_a_key(random, kRandomPlayerKeys, held);
      pl.hp = decltype(pl.hp)(pl.hp_max);
      frame();
      ASSERT_EQ(game_record().state, kGameStateInArea) << "frame " << i;
      ASSERT_EQ(g_AreaState.area, 0x209) << "frame " << i;
      std::string which;
      ASSERT_TRUE(every_position_a_number(&which)) << "frame " << i << ": " << which;
      keep_max(i <= kRandomFrames / 2 ? first_half : second_half, counts());
      if (next < std::size(kDigestAt) && i == kDigestAt[next])
        std::printf("digest %d: %016llx\n", kDigestAt[next++], (unsigned long long)digest());
    }
    for (uint32_t p = 1; p < kObjPoolCount; ++p)
      EXPECT_LE(second_half.pools[p], first_half.pools[p] + 4) << "pool " << p;
    EXPECT_LE(second_half.effects, first_half.effects + 64);
  }
};

TEST_F(DemoAreaBossRandom, TenThousandRandomFramesBeforeTheGiantStaySoundAndRepeatThemselves) {
  constexpr uint32_t kSeed = 0x17;
  if (std::getenv(kRandomVariable)) return run(kSeed);
  const std::vector<program_run::Result> runs =
      run_children({{{kRandomVariable, "1"}}, {{kRandomVariable, "1"}}}, 2, 1500);
  std::string digests[2];
  for (size_t k = 0; k < 2; ++k) {
    const program_run::Result& r = runs[k];
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out || r.signalled) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (size_t at = r.out.find("digest "); at != std::string::npos;
         at = r.out.find("digest ", at + 1))
      digests[k] += r.out.substr(at, r.out.find('\n', at) - at + 1);
  }
  EXPECT_EQ(std::count(digests[0].begin(), digests[0].end(), '\n'), 3) << digests[0];
  EXPECT_EQ(digests[0], digests[1]);
  std::printf("%s", digests[0].c_str());
}

}  // namespace
