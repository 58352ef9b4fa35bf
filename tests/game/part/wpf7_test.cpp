// em34's burrowing creature as the program's kind table steps it, on small motions of its own:
// the dig and the rise, the stand and the two strikes, the sinking, the probe of its run
// underground, the blow that kills it, and what it reads of and marks on its summoner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_motion.h"
#include "enemy_parts_world.h"
#include "fixtures/fixtures.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part_kinds.h"
#include "game/part/wpf7_wpf8.h"
#include "test_model.h"

namespace {

// The tests register a small motion bank, spawn the creature from a summoner and call
// part_dispatch once per frame, comparing routine, state, step, active volumes and sound counts
// with what the motions should give. The frame numbers they expect rest partly on the lengths and
// keys in kMotions. The ground must be loaded before creature() is called, because that helper
// already runs the first frame, which looks for the floor. Loops over a life carry a frame cap, so
// a creature that never ends fails the test and does not hang it.
constexpr uint8_t kCreature = 0xf7;
constexpr uint32_t kEmergeSound = 0x18003402, kStrikeSound = 0x15003402, kSinkSound = 0x19003402,
                   kHitSound = 0x1e003402, kCriticalSound = 0x1c003402;
constexpr uint32_t kNearKey = 0x80, kWindowKey = 0x80000000;
constexpr uint8_t kStand = 7, kSubmerge = 8, kDie = 9;

// Its motions: 0 the rise from the ground (played backwards to sink), 1 the rise after the run,
// 2 the stand (key 7 up all through), 3 the death, 4 and 5 the strikes; all but the stand and the
// death with an attack key over frames 20-24.
struct MotionSpec {
  uint16_t frames;
  uint32_t every_frame = 0;
  bool window = false;
};
// The index in this array is the motion number, since creature_bank writes the records in the same
// order; an entry inserted in the middle renumbers those after it. The death needs its length too:
// the blow test expects a sound at frame 109 of its 120.
constexpr MotionSpec kMotions[] = {{30, 0, true}, {30, 0, true}, {40, kNearKey},
                                   {120},         {50, 0, true}, {60, 0, true}};

fixture::Bytes creature_bank() {
  std::vector<fixture::Bytes> records;
  for (const MotionSpec& m : kMotions) {
    fixture::MotionRecordSpec r;
    r.frames = m.frames;
    // The curves hold only zeros, so what the tests observe comes from each record's length and
    // event words.
    r.channels.push_back({kChannelRotation, 1,
                          fixture::motion_curves({{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}})});
    r.events.assign(m.frames, m.every_frame);
    // The key is added to whatever every_frame put there. A motion with the window set needs at
    // least 25 frames, or this loop writes past the end of events.
    if (m.window)
      for (int f = 20; f < 25; ++f) r.events[f] |= kWindowKey;
    records.push_back(fixture::motion_record(r));
  }
  return fixture::motion_bank(records);
}

class Creature : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    const fixture::Bytes bank = creature_bank();
    // The bank is copied to console memory because registration takes an address there, and the
    // local vector is gone when SetUp returns.
    void* at = emu::console_static_bytes(uint32_t(bank.size()), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, bank.data(), bank.size());
    motion_bank_register(emu::to_addr(at), uint32_t(bank.size()));
    bank_at = emu::to_addr(at);
    summoner = make(2, 0x0c);  // the creature reads nothing of its summoner's kind
    ASSERT_NE(summoner, nullptr);
    ASSERT_NE(summoner->extra_work.get(), nullptr);
    // From a creature at (1000, 1000) this is 500 away on both axes, about 707 in all, which the
    // marking test counts on as too far.
    summoner->position = Vec4{1500, 0, 1500, 1};
    player->position = Vec4{0, 0, 0, 1};
  }
  void TearDown() override {
    // Drops the ground a test loaded, so that the test without ground does not inherit a floor.
    collision_world_reset();
    EnemyParts::TearDown();
  }
  // A creature at `at` as em34 puts it down, through its first frame.
  PartObject* creature(const Vec4& at, uint8_t parameter = 0, int16_t yaw = 0) {
    PartObject* p = part_spawn(summoner, kCreature, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    MotionController* c = p->motion_links.motion_current.get();
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return nullptr;
    // The bank has to be in place before the first dispatch below. A test that sets bank_at to 0
    // gets a creature with no motions.
    c->motion_bank[0] = bank_at;
    p->model = test::test_model(1, 4);
    p->position = at;
    p->parameter = parameter;
    p->angles.y = yaw;
    p->owner = summoner;
    // This frame leaves the creature in kRoutineMain on ground and in kRoutineEnd without it, so a
    // non-null result does not mean it is running; callers check the routine.
    part_dispatch(p);
    return p;
  }
  static bool part0_hidden(const PartObject* p) {
    return (model_part(p->model.get(), 0)->flags & kPartHidden) != 0;
  }
  static int32_t frame_of(PartObject* p) {
    auto* l = static_cast<MotionControllerLayers*>(p->motion_links.motion_current.get());
    return motion_get_frame(l, 0);
  }
  // The mark is a byte in the summoner's own extra work, which is why SetUp insists that this work
  // exists.
  uint8_t summoner_mark() const { return summoner->extra_work.get()[kBurrowerSummonerByte]; }

  uint32_t bank_at = 0;
  GameObject* summoner = nullptr;
};

// One frame of the creature's life.
struct Step {
  // Sampled after each dispatch. The sound fields are running totals, so the last entry holds the
  // counts for the whole life.
  uint8_t routine, state, step;
  bool hidden;
  uint32_t volumes;
  int32_t damage;
  uint32_t emerge_sounds, strike_sounds, sink_sounds;
};

TEST_F(Creature, ItDigsUpStandsStrikesOnceAndSinksBack) {
  stage();
  // It starts 40 above the floor so that the drop to height 0 in its first frame shows.
  PartObject* p = creature(Vec4{1000, 40, 1000, 1});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(part_kind_routine(kCreature), wpf7_run);
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_FLOAT_EQ(p->position.y, 0.0f) << "it stands on the ground under it";
  EXPECT_TRUE(part0_hidden(p));
  EXPECT_EQ(p->sphere_count, 1);
  EXPECT_NE(p->extra_work.get(), nullptr) << "its row gives it its own work";
  std::vector<Step> life;
  // The routine was just asserted to be main, so the loop runs at least once and life.back() is
  // valid afterwards.
  while (p->routine == kRoutineMain && life.size() < 400) {
    part_dispatch(p);
    life.push_back({p->routine, p->state, p->step, part0_hidden(p), active_mask(p),
                    p->attack.damage, sounds(kEmergeSound), sounds(kStrikeSound),
                    sounds(kSinkSound)});
  }
  ASSERT_EQ(life.back().routine, kRoutineEnd);
  EXPECT_TRUE(life.back().hidden);
  // Forty frames of digging under the ground, then it breaks out on the next.
  for (size_t f = 0; f < 40; ++f) {
    EXPECT_EQ(life[f].step, 0) << f;
    EXPECT_TRUE(life[f].hidden) << f;
  }
  EXPECT_EQ(life[40].step, 1);
  EXPECT_FALSE(life[40].hidden);
  EXPECT_EQ(life.back().emerge_sounds, 1u);
  EXPECT_EQ(life.back().sink_sounds, 1u);
  // Stand, one strike (its sound once), then it sinks.
  std::vector<uint8_t> states;
  // Runs of the same state collapse to one entry, so 0, 0, 7, 7, 2, 8 becomes 0, 7, 2, 8. The
  // final frame is left out because its routine is no longer main.
  for (const Step& s : life)
    if (s.routine == kRoutineMain && (states.empty() || states.back() != s.state))
      states.push_back(s.state);
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0], 0);
  EXPECT_EQ(states[1], kStand);
  // Either strike is accepted, and the window check below follows whichever one came by using
  // states[2].
  EXPECT_TRUE(states[2] == 2 || states[2] == 3) << int(states[2]);
  EXPECT_EQ(states[3], kSubmerge);
  EXPECT_EQ(life.back().strike_sounds, 1u);
  // The first three flags need just one matching frame in the whole life, while a single open
  // frame is enough to fail window_after.
  bool struck_rising = false, body_in_stand = false, struck_in_attack = false, window_after = false;
  for (const Step& s : life) {
    if (s.state == 0) struck_rising |= (s.volumes & 1) && s.damage == 180;
    if (s.state == kStand) body_in_stand |= (s.volumes & 2) != 0;
    if (s.state == states[2]) struck_in_attack |= (s.volumes & 1) && s.damage == 210;
    // Sinking plays motion 0 backwards, and that motion carries the attack key on frames 20 to 24,
    // so the creature must ignore a key it passes again here.
    if (s.state == kSubmerge && s.step == 1) window_after |= (s.volumes & 1) != 0;
  }
  EXPECT_TRUE(struck_rising) << "row 0 strikes as it breaks out";
  EXPECT_TRUE(body_in_stand) << "the body volume is open while it stands";
  EXPECT_TRUE(struck_in_attack) << "its strike's key opens the window on the strike's row";
  EXPECT_FALSE(window_after) << "the window is shut while it sinks";
}

TEST_F(Creature, WithoutItsMotionsItStillRunsThroughItsLifeToItsEnd) {
  stage();
  // creature() copies this into the controller, so no motion can report its end or raise a key;
  // the life must still finish within 200 frames.
  bank_at = 0;
  PartObject* p = creature(Vec4{1000, 0, 1000, 1});
  ASSERT_NE(p, nullptr);
  int frames = 0;
  while (p->routine == kRoutineMain && frames < 200) {
    part_dispatch(p);
    ++frames;
  }
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(Creature, WithoutGroundUnderItItEndsAtOnce) {
  PartObject* p = creature(Vec4{1000, 40, 1000, 1});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(Creature, TheProbeOfItsRunEndsItOrSettlesItOnTheGroundAhead) {
  struct Case {
    const char* name;
    Vec4 at;
    int16_t yaw;
    float raised;  // the height of a floor block ahead (none at 0)
    bool goes_on;
    float height;
  };
  // Yaw 0 heads along +z and 1024, a quarter turn, along +x into the wall. The raised block begins
  // at z 900, 200 ahead of a creature at z 700. The level floor stops at 2048, leaving only 148
  // ahead of z 1900. The two steps show that a rise of 4 is climbed and one of 10 is not.
  const Case cases[] = {
      {"level ground ahead", {300, 0, 300, 1}, 0, 0.0f, true, 0.0f},
      {"a step of 4 ahead", {1100, 0, 700, 1}, 0, 4.0f, true, 4.0f},
      {"a step of 10 ahead", {1100, 0, 700, 1}, 0, 10.0f, false, 0.0f},
      {"the wall between", {500, 0, 300, 1}, 1024, 0.0f, false, 0.0f},
      {"no ground ahead", {300, 0, 1900, 1}, 0, 0.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, 0);
    probetest::add_wall_x(spec, parttest::kWallX, 0, 2048, -100, 500, 0x1);
    if (c.raised != 0.0f) probetest::add_floor(spec, 1000, 900, 200, c.raised);
    probetest::load_chunk(spec);
    PartObject* p = creature(c.at, 1, c.yaw);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->routine, kRoutineMain);
    // The probe comes on the first main frame, after the one creature() ran: it either moves on to
    // step 1 at the height found ahead or ends the part.
    part_dispatch(p);
    if (c.goes_on) {
      EXPECT_EQ(p->routine, kRoutineMain);
      EXPECT_EQ(p->state, 1);
      EXPECT_EQ(p->step, 1);
      EXPECT_FLOAT_EQ(p->position.y, c.height);
    } else {
      EXPECT_EQ(p->routine, kRoutineEnd);
    }
    // Both the creature and its ground go before the next case, which loads a chunk of its own.
    obj_destroy(p);
    collision_world_reset();
  }
}

TEST_F(Creature, AfterItsRunItRisesAndSinks) {
  stage();
  PartObject* p = creature(Vec4{300, 0, 300, 1}, 1);
  ASSERT_NE(p, nullptr);
  int frames = 0;
  std::vector<uint8_t> states;
  bool struck_rising = false;
  while (p->routine == kRoutineMain && frames < 400) {
    part_dispatch(p);
    ++frames;
    if (p->routine == kRoutineMain && (states.empty() || states.back() != p->state))
      states.push_back(p->state);
    if (frames == 41) {
      EXPECT_EQ(p->step, 2) << "forty frames of its run, then it rises";
      EXPECT_FALSE(part0_hidden(p));
    }
    if (p->state == 1 && (active_mask(p) & 1)) struck_rising |= p->attack.damage == 180;
  }
  EXPECT_EQ(p->routine, kRoutineEnd);
  // The exact list also proves that a creature sent on a run never enters the stand or a strike.
  EXPECT_EQ(states, (std::vector<uint8_t>{1, kSubmerge}));
  EXPECT_TRUE(struck_rising) << "row 1 strikes as it rises";
  EXPECT_EQ(sounds(kEmergeSound), 1u);
}

TEST_F(Creature, ABlowSoundsByItsFlagsAndKillsIt) {
  struct Case {
    uint32_t flags, hit_sound;
    uint32_t first, second;  // sounds expected: its own cry and the blow's
  };
  // Flag 0x1000 selects the critical cry in place of the ordinary one. A blow sound of -1 means
  // none, and the 0 beside it skips that check.
  const Case cases[] = {
      {0x1000, 0x11110000, kCriticalSound, 0x11110000},
      {0, 0x22220000, kHitSound, 0x22220000},
      {0, uint32_t(-1), kHitSound, 0},
  };
  stage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    sounds_clear();
    PartObject* p = creature(Vec4{1000, 0, 1000, 1});
    ASSERT_NE(p, nullptr);
    // The 41st main frame is the first with step 1, when the creature is out of the ground.
    for (int f = 0; f < 41; ++f) part_dispatch(p);
    ASSERT_EQ(p->step, 1);
    p->hits_taken = 1;
    p->last_hit.attack_flags = c.flags;
    p->last_hit.param20 = c.hit_sound;
    part_dispatch(p);
    EXPECT_EQ(p->state, kDie);
    EXPECT_EQ(sounds(c.first), 1u);
    EXPECT_EQ(sounds(kHitSound) + sounds(kCriticalSound), 1u);
    if (c.second != 0) EXPECT_EQ(sounds(c.second), 1u);
    EXPECT_EQ(p->sphere_count, 0);
    EXPECT_EQ(active_mask(p) & 2, 0u);
    // Cleared by hand so that the frames below play out the death without a fresh blow.
    p->hits_taken = 0;
    int frames = 0, sound_frame = -1;
    while (p->routine == kRoutineMain && frames < 400) {
      // The frame is read before the dispatch, so sound_frame names the motion frame on show when
      // the step that made the sound began.
      const int32_t shown = frame_of(p);
      const uint32_t before = sounds(kSinkSound);
      part_dispatch(p);
      if (sounds(kSinkSound) != before) sound_frame = shown;
      ++frames;
    }
    EXPECT_EQ(p->routine, kRoutineEnd);
    EXPECT_TRUE(part0_hidden(p));
    EXPECT_EQ(sounds(kSinkSound), 1u);
    EXPECT_EQ(sound_frame, 109) << "its dying sound";
    obj_destroy(p);
  }
}

TEST_F(Creature, ItMarksANearSummonerAndDiesWithIt) {
  stage();
  PartObject* p = creature(Vec4{1000, 0, 1000, 1});
  ASSERT_NE(p, nullptr);
  while (p->state != kStand && p->routine == kRoutineMain) part_dispatch(p);
  for (int f = 0; f < 3; ++f) part_dispatch(p);
  EXPECT_EQ(summoner_mark(), 0) << "the summoner stands 700 away";
  summoner->position = Vec4{1200, 0, 1200, 1};  // 283 away
  part_dispatch(p);
  EXPECT_EQ(summoner_mark(), 1);
  ASSERT_EQ(p->state, kStand);
  // Death of the summoner is set up as state 3 together with negative hp; the test does not tell
  // which of them the creature looks at.
  summoner->state = 3;
  static_cast<ActorObject*>(summoner)->hp = -1;
  part_dispatch(p);
  EXPECT_EQ(p->state, kDie);
}

TEST_F(Creature, ItForgetsAnEndingSummonerAndRunsOnWhileItTravels) {
  stage();
  PartObject* p = creature(Vec4{300, 0, 300, 1}, 1);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  summoner->state = 3;
  static_cast<ActorObject*>(summoner)->hp = -1;
  part_dispatch(p);
  EXPECT_EQ(p->state, 1) << "a creature still underground does not die with it";
  summoner->routine = kRoutineEnd;
  part_dispatch(p);
  // An ending summoner is replaced by the creature itself as owner, so the link no longer leads to
  // an object about to go away.
  EXPECT_EQ(p->owner.get(), p);
  EXPECT_EQ(p->routine, kRoutineMain);
}

}  // namespace
