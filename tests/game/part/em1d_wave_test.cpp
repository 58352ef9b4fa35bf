// The arena's floor and the summoner's ground wave as the program's kind table steps it: the bowl
// and the stage floor under a point, the wave's first turn and growing turn limit by the
// difficulty, its lock on the unwrapped turn, on a strike and on the player close ahead, its end
// at the rim, its tiles, and the volume kind that never opens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../object/collision_probe_world.h"
#include "enemy_parts_world.h"
#include "game/object/hit_volume.h"
#include "game/part/em1d_parts.h"
#include "game/part/wp9b_floor.h"
#include "game/record/game_record.h"

namespace {

constexpr float kCentre = 11800.0f, kFloor = 10240.0f;
constexpr uint32_t kWaveSound = 0x48001d02;

float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A flat stage floor at y over the square [x0, x0 + s] x [z0, z0 + s], on a grid of 2048-unit
// cells so that the arena's coordinates lie on it.
void arena_stage(float y = kFloor, float x0 = 10900.0f, float s = 1800.0f) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, x0, x0, s, y);
  probetest::load_chunk(spec, 11);
  ASSERT_NE(collision_world(), nullptr);
}

TEST(ArenaFloor, TheBowlRisesGentlyToTheBendThenSteeplyToTheRim) {
  struct Case {
    float d;
    int32_t found;
    float height;
  } cases[] = {{0, 1, 10234.56f},   {644, 1, 10237.63f}, {730, 1, 10249.93f},
               {817, 1, 10262.38f}, {818, 0, 10262.38f}, {5000, 0, 10262.38f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    float h = 0;
    EXPECT_EQ(wp9b_floor_height({kCentre, 0, kCentre + c.d, 1}, nullptr, &h), c.found);
    EXPECT_NEAR(h, c.height, 0.01f);
  }
}

class Em1dWave : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    difficulty_ = game_record().difficulty;
    summoner = make(2, kEm1dKind);
    ASSERT_NE(summoner, nullptr);
    summoner->position = Vec4{kCentre, kFloor, kCentre, 1};
    player->position = Vec4{kCentre, kFloor, kCentre + 2000, 1};
  }
  void TearDown() override {
    game_record().difficulty = difficulty_;
    EnemyParts::TearDown();
  }
  // The summoner's wave through its first frame.
  PartObject* wave() {
    sounds_clear();
    wp9b_create_for(summoner);
    const std::vector<PartObject*> all = parts_of(kEm1dWaveKind);
    if (all.empty()) return nullptr;
    PartObject* p = all.back();
    part_dispatch(p);
    return p;
  }
  static Em1dWaveWork* work(PartObject* p) {
    return reinterpret_cast<Em1dWaveWork*>(p->extra_work.get());
  }
  // The player put 1000 ahead of the wave, 1500 units of turn to its left: every frame it turns
  // by its whole limit, and the player is never near.
  void player_off_to_the_side(const PartObject* p) {
    const int32_t a = p->angles.y + 1500;
    player->position =
        Vec4{p->position.x + 1000 * calc_sin(a), kFloor, p->position.z + 1000 * calc_cos(a), 1};
  }
  GameObject* summoner = nullptr;

 private:
  uint8_t difficulty_ = 0;
};

TEST_F(Em1dWave, WithANormalTheStageFloorAnswersAndNoFloorCountsAsOutside) {
  Vec4 n{};
  float h = 0;
  EXPECT_EQ(wp9b_floor_height({kCentre, 10300, kCentre, 1}, &n, &h), 0) << "no stage";
  EXPECT_FLOAT_EQ(h, 10262.38f);
  EXPECT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.w, 1.0f);
  arena_stage(10245.0f);
  n = Vec4{};
  EXPECT_EQ(wp9b_floor_height({kCentre + 100, 10300, kCentre, 1}, &n, &h), 1);
  EXPECT_NEAR(h, 10245.0f, 0.01f);
  EXPECT_NEAR(n.y, 1.0f, 1e-4f);
  EXPECT_EQ(n.w, 1.0f);
  n = Vec4{};
  EXPECT_EQ(wp9b_floor_height({kCentre + 818, 10300, kCentre, 1}, &n, &h), 0) << "past the rim";
  EXPECT_FLOAT_EQ(h, 10262.38f);
  EXPECT_EQ(n.y, 1.0f);
  EXPECT_EQ(n.w, 1.0f);
}

TEST_F(Em1dWave, TheFirstTurnStartSpeedAndTurnLimitFollowTheDifficulty) {
  arena_stage();
  struct Case {
    uint8_t difficulty;
    int16_t first_turn;
    float speed;
    int16_t turn_limit;
    float top;
  } cases[] = {
      {0, 0, 25, 16, 150}, {1, 128, 30, 24, 185}, {2, 512, 30, 32, 195}, {3, 768, 30, 48, 205}};
  // The player stands a quarter turn to the summoner's right.
  player->position = Vec4{kCentre + 2000, kFloor, kCentre, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    game_record().difficulty = c.difficulty;
    PartObject* p = wave();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(p->angles.y, c.first_turn);
    EXPECT_EQ(work(p)->start_yaw, c.first_turn);
    EXPECT_EQ(work(p)->turn_limit, c.turn_limit);
    EXPECT_NEAR(length(p->destination), c.speed, 1e-3f);
    EXPECT_NEAR(p->position.y, kFloor + 5.0f, 0.01f);
    const HitVolume* v = p->hit_volumes[0].get();
    EXPECT_NEAR(v->local_end.y, c.top, 1e-3f) << "the volume's end height";
    EXPECT_EQ(sounds(kWaveSound), 1u);
  }
}

TEST_F(Em1dWave, ItsTurnLimitGrowsToItsCeilingAndItLocksOnceItsUnwrappedYawTurnedHalfARound) {
  arena_stage();
  game_record().difficulty = 0;
  // Heading 3000: a yaw wrapped to 12 bits would pass 4095 back to 0 and lock far too early.
  summoner->angles.y = 3000;
  PartObject* p = wave();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->angles.y, 3000) << "difficulty 0 leaves along the summoner's heading";
  const int16_t expected[] = {24, 32, 40, 48, 56, 64, 72, 80, 80};
  int32_t total = 0;
  int frame = 0;
  while (p->state == 0 && frame < 60) {
    player_off_to_the_side(p);
    const int16_t before = p->angles.y;
    part_dispatch(p);
    ++frame;
    const int16_t limit = expected[std::min(frame, 9) - 1];
    EXPECT_EQ(work(p)->turn_limit, limit) << frame;
    EXPECT_EQ(p->sub_state, frame >= 8 ? 1 : 0) << frame;
    EXPECT_EQ(int16_t(p->angles.y - before), limit) << "its whole limit, frame " << frame;
    total += limit;
  }
  EXPECT_EQ(frame, 29) << "416 in the first 8 frames, then 80 a frame up to 2048";
  EXPECT_GE(total, 2048);
  EXPECT_EQ(p->angles.y, 3000 + total) << "the yaw runs on past 4095";
  // Locked: it steers no more, the player now behind it.
  const int16_t locked = p->angles.y;
  player->position = Vec4{p->position.x - 1500 * calc_sin(locked), kFloor,
                          p->position.z - 1500 * calc_cos(locked), 1};
  part_dispatch(p);
  EXPECT_EQ(p->angles.y, locked);
  EXPECT_NEAR(length(p->destination), 30.0f, 1e-3f) << "its dash speed";
}

TEST_F(Em1dWave, AStrikeOrThePlayerCloseAheadLocksItIntoItsDash) {
  arena_stage();
  game_record().difficulty = 0;
  PartObject* struck = wave();
  ASSERT_NE(struck, nullptr);
  part_dispatch(struck);
  ASSERT_EQ(struck->state, 0);
  struck->hits_dealt = 1;
  part_dispatch(struck);
  EXPECT_EQ(struck->state, 1);
  EXPECT_NEAR(length(struck->destination), 30.0f, 1e-3f);
  EXPECT_EQ(struck->routine, kRoutineMain) << "a strike does not end it";

  // Straight ahead at 590, then at 610 (the difficulty-0 limit is 600).
  for (const float d : {590.0f, 610.0f}) {
    SCOPED_TRACE(d);
    PartObject* p = wave();
    ASSERT_NE(p, nullptr);
    player->position = Vec4{p->position.x, p->position.y, p->position.z + d, 1};
    part_dispatch(p);
    EXPECT_EQ(p->state, d < 600 ? 1 : 0);
  }
}

TEST_F(Em1dWave, ItEndsAfterNinetyFramesOrAtTheRimAndNeverRunsFromOutside) {
  arena_stage();
  game_record().difficulty = 0;
  // Straight at a player far behind the rim: it leaves the arena on its 33rd frame at 25 a frame
  // (817 / 25), its sound stopped.
  PartObject* p = wave();
  ASSERT_NE(p, nullptr);
  const int n = run_out(p, 200);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(n, 33);
  // Kept circling inside (the player always off to its side, far), it lives 90 frames.
  summoner->position = Vec4{kCentre, kFloor, kCentre, 1};
  PartObject* q = wave();
  int frames = 0;
  while (q->routine == kRoutineMain && frames < 200) {
    player_off_to_the_side(q);
    q->state = 0;  // kept steering: its circle stays in the arena
    part_dispatch(q);
    ++frames;
  }
  EXPECT_EQ(frames, 90) << "its 90th main frame ends it";
  // Started beyond the rim it ends at once.
  summoner->position = Vec4{kCentre + 900, kFloor, kCentre, 1};
  PartObject* outside = wave();
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->routine, kRoutineEnd);
  EXPECT_EQ(sounds(kWaveSound), 0u);
}

TEST_F(Em1dWave, ItLaysATileEverySecondFrameThatFadesOutOverTwentyFrames) {
  arena_stage();
  game_record().difficulty = 0;
  PartObject* p = wave();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4; ++i) part_dispatch(p);
  EXPECT_EQ(effects(kWp9bTileId).size(), 2u);
  effects_clear();
  part_dispatch(p);
  const std::vector<EffectInstance*> tiles = effects(kWp9bTileId);
  ASSERT_EQ(tiles.size(), 1u);
  EffectInstance* t = tiles[0];
  EXPECT_EQ(t->category, p->hit_attr);
  std::vector<int> alphas;
  for (int f = 0; f < 30 && !effects(kWp9bTileId).empty(); ++f) {
    effects_step();
    if (!effects(kWp9bTileId).empty()) alphas.push_back(t->colour >> 24);
  }
  const std::vector<int> expected = {0,   63,  127, 127, 127, 127, 127, 127, 127, 127,
                                     115, 102, 89,  77,  64,  51,  39,  26,  13};
  EXPECT_EQ(alphas, expected);
}

TEST_F(Em1dWave, TheStillVolumeLivesOneFrameAndNeverOpens) {
  auto* p = static_cast<PartObject*>(make(4, 0x9c));
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->attack.damage, 300);
  EXPECT_EQ(p->hit_volumes[0]->active, 0);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(p->hit_volumes[0]->active, 0);
}

}  // namespace
