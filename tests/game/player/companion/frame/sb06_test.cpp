// Kind sb06 and its followers from the kind table the start-up installs: presence, flight,
// followers, the area points and their conditions, the heal, the orders, the glare record and
// what the globals keep across an area load.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/calc.h"
#include "class/c_pause.h"
#include "companion_world.h"
#include "fixtures/sb_list_builder.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/object_descriptor.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "game/player/sb06.h"
#include "game/player/sb06_world.h"
#include "game/player/sb_lists.h"
#include "game/player/sb_routines.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

using sbtest::CompanionWorld;

constexpr uint32_t kPresentFlag = 274;

class Sb06 : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    game_flag_set(kPresentFlag);
    sb06_player_fields() = Sb06PlayerFields{};
    sb06_globals() = Sb06Globals{};
    sb06_mode() = 0;
  }
  void TearDown() override {
    game_flag_clear(kPresentFlag);
    sb06_points_copy(nullptr, 0);
    sb06_globals() = Sb06Globals{};
    CompanionWorld::TearDown();
  }
  // Kind 6 or 4 of the variant, past its init.
  static SbWork* make(uint8_t kind, uint8_t variant = 0) {
    SbCreateParams p{};
    p.kind = kind;
    p.weapon = variant;
    GameObject* o = sb_create(&p);
    if (o == nullptr) return nullptr;
    step(sb_of(o));
    return sb_of(o);
  }
  static Sb06Work& work(SbWork* w) { return *sb06_work(w); }
  static bool shown(const GameObject* o) { return (o->flags & kObjVisible) != 0; }
  static void points(const std::vector<fixture::SbPointSpec>& recs) {
    const std::vector<uint8_t> file = fixture::sb_point_file({{g_AreaState.area, recs}});
    ASSERT_EQ(sb06_points_copy(file.data(), uint32_t(file.size())), int32_t(recs.size()));
  }
  static fixture::SbPointSpec point(uint8_t cls, float x, float radius, uint8_t priority,
                                    uint8_t mode = 0, uint32_t a = 0, uint32_t b = 0,
                                    uint32_t c = 0) {
    fixture::SbPointSpec p;
    p.bytes[1] = cls;
    std::memcpy(p.bytes + 0x10, &x, 4);
    std::memcpy(p.bytes + 0x30, &radius, 4);
    p.bytes[0x58] = priority;
    p.bytes[0x5a] = mode;
    std::memcpy(p.bytes + 0x5c, &a, 4);
    std::memcpy(p.bytes + 0x60, &b, 4);
    std::memcpy(p.bytes + 0x64, &c, 4);
    return p;
  }
};

TEST_F(Sb06, SpeedModesHoldMinimumAndFallBackToCruiseAboveTheMaximum) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  struct Case {
    uint8_t mode;
    float dist, speed;
  } cases[] = {{1, 170.0f, 10.0f}, {1, 160.0f, 10.0f}, {1, 4.0f, 0.375f}, {1, 80.0f, 5.0f},
               {2, 170.0f, 5.0f},  {3, 2.0f, 0.1875f}, {0, 4.0f, 10.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(sb06_speed(work(w), c.mode, c.dist), c.speed) << int(c.mode) << " " << c.dist;
}

TEST_F(Sb06, FlyingLevelItTurnsTowardItsWayOfTravelBySixtyFourAFrame) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  Sb06Work& k = work(w);
  k.work_flags |= kSb06Moving | kSb06NoBob;
  k.move_mode = 4;
  k.range_band = 2;
  w->angles.y = 0;
  w->position = Vec4{0.0f, 100.0f, 0.0f, 1.0f};
  k.follow_point = Vec4{3000.0f, 100.0f, 0.0f, 1.0f};  // straight along +x: yaw 1024
  std::vector<int16_t> yaws;
  for (int i = 0; i < 3; ++i) {
    w->prev_position = w->position;
    sb06_move(w);
    yaws.push_back(w->angles.y);
  }
  EXPECT_EQ(w->sb.goal_angle, 1024);
  EXPECT_EQ(yaws, (std::vector<int16_t>{64, 128, 192}));
}

TEST_F(Sb06, CharacterThreeOrAreaOneElevenNeverShowsItEvenWithTheFlag) {
  struct Case {
    uint8_t character;
    uint16_t area;
    bool shown;
  } cases[] = {{0, 0x100, true}, {3, 0x100, false}, {0, 0x111, false}, {2, 0x100, true}};
  for (const Case& c : cases) {
    player->kind = c.character;
    g_AreaState.area = c.area;
    SbWork* w = make(6);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(shown(w), c.shown) << int(c.character) << " " << c.area;
    EXPECT_EQ(sb06_globals().live.get() == w, c.shown);
    destroy_class(kSbClass);
  }
  player->kind = 0;
}

TEST_F(Sb06, BusyTwoRunsThePreStepColoursButNeitherStateNorMovement) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  step(w, 3);
  w->position = Vec4{300.0f, 50.0f, 0.0f, 1.0f};
  work(w).bob_phase = 1024;  // a bob would lift it by a whole unit
  w->busy = 2;
  const uint32_t state = pl_state_word(w);
  sb06_mode() = 2;
  step(w);
  EXPECT_EQ(w->position.x, 300.0f);
  EXPECT_EQ(w->position.y, 50.0f);
  EXPECT_EQ(pl_state_word(w), state);
  EXPECT_EQ(sb06_player_fields().glare_rgb[2], 158);
  EXPECT_EQ(sb06_player_fields().body_rgb[2], 144);
  w->busy = 1;
  step(w);
  EXPECT_NE(w->position.x, 300.0f);
}

TEST_F(Sb06, AFollowerWithTimerTwoStaysHiddenForItsFirstTwoFrames) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  SbWork* f = nullptr;
  for (GameObject* o = obj_first(kSbClass); o; o = obj_next())
    if (o->kind == 4 && o->sub == 2) f = sb_of(o);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(sb06_timer(f), 2);
  step(f);  // its init
  std::vector<bool> seen;
  for (int i = 0; i < 3; ++i) {
    step(w);
    step(f);
    seen.push_back(shown(f));
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(f->position.y, w->position.y + 4.0f);
}

TEST_F(Sb06, TheBobPhaseAfterZeroStepsToTheStartNotBelowZero) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  work(w).bob_phase = 0;
  sb06_move(w);
  EXPECT_EQ(work(w).bob_phase, 0xfff);
  sb06_move(w);
  EXPECT_EQ(work(w).bob_phase, 0xfff - 60);
}

TEST_F(Sb06, PointConditionsScoreByModeBits) {
  constexpr uint32_t kA = 3101, kB = 3102;
  game_flag_set(kA);
  struct Case {
    uint8_t mode;
    uint32_t a, b, c;
    bool holds;
  } cases[] = {
      {0x1, kA, 0, 0, false},  // -1 + F(B) + F(C) = 1
      {0x3, kA, 0, 0, true},   // -1 - 1 = -2, above 3 as unsigned
      {0x1, kB, 0, 0, true},   // A clear: 3 + 2
      {0x0, kA, kB, 0, false}, // 1 + 0 + 1
      {0x0, kA, 0, 0, true},
      {0x2, kA, 0, kA, true},  // 1 - 1 + 3 for the set C
  };
  for (const Case& c : cases) {
    const fixture::SbPointSpec p = point(0, 0, 0, 0, c.mode, c.a, c.b, c.c);
    EXPECT_EQ(sb06_point_condition(p.bytes), c.holds) << int(c.mode) << " " << c.a;
  }
  game_flag_clear(kA);
}

TEST_F(Sb06, AFailingPointStopsTheScanAndEqualPrioritiesTakeTheLater) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  constexpr uint32_t kSet = 3111;
  game_flag_set(kSet);
  // Two visits of the player in range, then a failing point, then one more in range.
  SbWork* other = make(1);
  ASSERT_NE(other, nullptr);
  other->number = 0;
  fixture::SbPointSpec later = point(1, 0, 500, 4);
  later.bytes[2] = 1;
  points({point(0, 0, 500, 4), later, point(0, 0, 500, 0, 0x1, kSet), point(0, 0, 500, 9)});
  EXPECT_EQ(sb06_order_choose(w), 1);
  EXPECT_EQ(w->sub_state, 2);
  EXPECT_EQ(work(w).follow_target.get(), other);
  game_flag_clear(kSet);
}

TEST_F(Sb06, TheHealWaitsTwoHundredFortyOneIdleFramesThenAveragesAtTheSpot) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  sb06_mode() = 4;
  player->state = 0;  // an idle state
  player->hp = 10;
  player->hp_max = 10000;
  for (int i = 0; i < 241; ++i) sb06_pre_step(w);
  EXPECT_EQ(work(w).healing, 0);
  EXPECT_EQ(player->hp, 10);
  sb06_pre_step(w);
  EXPECT_EQ(work(w).healing, 1);
  EXPECT_EQ(work(w).heal_frames, 1);
  work(w).at_spot = 1;
  const int32_t before = player->hp;
  for (int i = 0; i < 100; ++i) sb06_pre_step(w);
  // 0x70000 a frame against 358400 a hit point: 1.28 a frame.
  EXPECT_EQ(player->hp - before, 128);
  player->state = 10;
  sb06_pre_step(w);
  EXPECT_EQ(work(w).healing, 0);
  EXPECT_EQ(work(w).rest_frames, 0);
}

// The heal's sum gains 0x18000 a frame, 0x70000 with the stick moved or at the spot and 0xa0000
// with both; a hit point goes over for each whole 358400 the sum is above.
TEST_F(Sb06, TheHealsRateGoesByTheStickAndTheSpot) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  sb06_mode() = 4;
  player->state = 0;  // an idle state
  player->hp = 10;
  player->hp_max = 10000;
  constexpr uint32_t kHpUnit = 358400;
  struct Case {
    bool stick, spot;
    uint32_t rate;
  } cases[] = {
      {false, false, 0x18000}, {true, false, 0x70000}, {false, true, 0x70000}, {true, true, 0xa0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stick << " " << c.spot);
    work(w).rest_frames = 241;  // the rest before the heal is over
    work(w).at_spot = c.spot ? 1 : 0;
    pl_block_of(player)->input_analog_changed = c.stick ? 1 : 0;
    // This frame's gain brings the sum to two points exactly: one goes over, one stays.
    work(w).heal_accum = 2 * kHpUnit - c.rate;
    const int32_t before = player->hp;
    sb06_pre_step(w);
    EXPECT_EQ(work(w).healing, 1);
    EXPECT_EQ(player->hp - before, 1);
    EXPECT_EQ(work(w).heal_accum, kHpUnit);
  }
  pl_block_of(player)->input_analog_changed = 0;
}

// The heal order runs while the player rests; once the player stirs it ends, and resting again
// starts the count of idle frames from the beginning before the next heal.
TEST_F(Sb06, AHealOrderThatEndsWaitsAWholeRestBeforeTheNextHeal) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  sb06_mode() = 4;
  player->state = 0;  // an idle state
  player->hp = 10;
  player->hp_max = 10000;
  step(w, 242);
  ASSERT_EQ(work(w).healing, 1);
  pl_state_word_set(w, 0x0602);  // the heal order
  step(w, 3);
  ASSERT_EQ(w->state, 2);
  ASSERT_EQ(w->sub_state, 6);
  player->state = 10;  // the player stirs for a frame
  step(w);
  player->state = 0;
  step(w);
  EXPECT_NE(w->state, 2) << "the order has ended";
  int frames = 0;
  while (work(w).healing == 0 && frames < 400) {
    step(w);
    ++frames;
  }
  EXPECT_EQ(frames + 1, 242) << "idle frames from the stir to the next heal, as from the start";
}

TEST_F(Sb06, TheAttackOrderArrivesAtAKind52EnemyWithinFiveHundred) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  sb06_mode() = 1;
  pl_block_of(player)->lockon_flags |= 0x1;
  struct Case {
    uint8_t kind;
    float x;
    uint8_t step;
  } cases[] = {{52, 450.0f, 2}, {52, 550.0f, 1}, {7, 150.0f, 1}, {7, 50.0f, 2}};
  for (const Case& c : cases) {
    GameObject* e = make_enemy(c.kind);
    ASSERT_NE(e, nullptr);
    e->position = Vec4{w->position.x + c.x, 0.0f, w->position.z, 1.0f};
    static_cast<ActorObject*>(e)->hp = 10;
    work(w).follow_target = e;
    pl_state_word_set(w, 0x00010002);
    sb06_order_step(w);
    EXPECT_EQ(sb06_step(w), c.step) << int(c.kind) << " " << c.x;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Sb06, TheSkipButtonCutsTheWarpFlightShortButNoOtherButtonDoes) {
  constexpr uint32_t kWarpFlag = 133;
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  CharacterBlock* pb = pl_block_of(player);
  for (const uint32_t pressed : {0x0u, 0x1u, 0x4u, 0x8u}) {
    game_flag_clear(kWarpFlag);
    work(w).follow_point = Vec4{w->position.x + 5000.0f, 0.0f, w->position.z, 1.0f};
    pl_state_word_set(w, 0x00010402);  // the warp's flight, still far from its point
    pb->input_pressed = pressed;
    sb06_order_step(w);
    const bool skipped = pressed == 0x8;
    EXPECT_EQ(sb06_step(w), skipped ? 3 : 1) << pressed;
    EXPECT_EQ(game_flag_test(kWarpFlag), skipped) << pressed;
  }
  pb->input_pressed = 0;
  game_flag_clear(kWarpFlag);
}

TEST_F(Sb06, AVisitOfThePlayerEndsOnItsFirstFrame) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  points({point(0, 0, 500, 1)});
  ASSERT_EQ(sb06_order_choose(w), 1);
  sb06_order_start(w);
  EXPECT_EQ(w->state, 2);
  EXPECT_EQ(w->sub_state, 2);
  step(w);
  EXPECT_EQ(w->state, 1);
  EXPECT_EQ(w->sub_state, 1);
  EXPECT_EQ(sb06_player_fields().flags & kSb06OrderRuns, 0);
}

// A visit of a stage object holds the character there for one to four seconds by the order's
// draw, then ends on the frame after the count runs out.
TEST_F(Sb06, AVisitOfAStageObjectHoldsForTheSecondsItsDrawGives) {
  obj_descriptor_install(5, nullptr);
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  for (uint32_t draw = 0; draw < 4; ++draw) {
    SCOPED_TRACE(draw);
    GameObject* post = obj_create(ObjectCreateParams{5, 85, 0, 0, 0, 0, 0});
    ASSERT_NE(post, nullptr);
    post->position = Vec4{w->position.x + 40.0f, w->position.y, w->position.z, 1.0f};
    work(w).follow_target = post;
    work(w).act = 0;
    w->sub_state = 2;  // the visit
    sb06_order_start(w);
    enemytest::script_rand({draw});
    uint32_t frames = 0;
    while (w->state == 2 && frames < 400) {
      step(w);
      ++frames;
    }
    EXPECT_EQ(frames, (draw + 1) * 60 + 2);
    obj_destroy(post);
    obj_remove_marked_all();
  }
}

TEST_F(Sb06, TheGlareRecordAtCreationAndPerFrameForBothGlows) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  sb06_colour_update(w);
  alignas(16) uint8_t bytes[sizeof(LightGlareModule)] = {};
  auto* g = reinterpret_cast<LightGlareModule*>(bytes);
  const auto f32 = [&](int at) {
    float v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  const auto u32 = [&](int at) {
    uint32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  sb06_glare_fill_new(*g);
  EXPECT_EQ(bytes[0x35], 128);
  EXPECT_EQ(bytes[0x45], 255);
  EXPECT_EQ(u32(0x54), 2u);
  EXPECT_EQ(u32(0x60), 52u);
  EXPECT_FLOAT_EQ(f32(0x28), 22.0f);
  sb06_glare_fill_frame(w, *g);
  EXPECT_EQ(u32(0x20), 0x809e8d70u);
  EXPECT_EQ(u32(0x24), 0x3b2429u);
  EXPECT_FLOAT_EQ(f32(0x28), 22.0f);
  EXPECT_EQ(u32(0x5c), 18u);
  EXPECT_FLOAT_EQ(f32(0x64), 0.18f);
  work(w).glow = 1;
  sb06_glare_fill_frame(w, *g);
  EXPECT_EQ(u32(0x20), 0xc0decdb0u);
  EXPECT_FLOAT_EQ(f32(0x28), 32.0f);
  EXPECT_FLOAT_EQ(f32(0x64), 0.06f);
  EXPECT_FLOAT_EQ(f32(0x70), 4.69f);
  sb06_mode() = 4;
  sb06_colour_update(w);
  sb06_glare_fill_frame(w, *g);
  EXPECT_EQ(u32(0x20), 0xc0ffffffu);
}

TEST_F(Sb06, ALockedEnemyIsHoveredAtTheHeightOfItsKindsRowOverItsJoint) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  GameObject* e = make_enemy(7);
  ASSERT_NE(e, nullptr);
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < 14; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  ASSERT_NE(give_model(e, spec), nullptr);
  e->position = Vec4{700.0f, 20.0f, -40.0f, 1.0f};
  pl_block_of(player)->lockon_target = e;
  struct Case {
    uint8_t kind;
    float above;  // the row's height over its joint
  };
  for (const Case& c : {Case{33, 51.0f}, Case{35, 49.0f}}) {
    e->kind = c.kind;
    work(w).work_flags |= kSb06AutoArmed | kSb06Reset;
    work(w).move_mode = 0;
    sb06_hover_point(w);
    const Vec4 joint = sb06_joint(e, 9);
    EXPECT_FLOAT_EQ(work(w).follow_point.x, joint.x) << int(c.kind);
    EXPECT_FLOAT_EQ(work(w).follow_point.y, joint.y + c.above) << int(c.kind);
    EXPECT_FLOAT_EQ(work(w).follow_point.z, joint.z) << int(c.kind);
  }
  pl_block_of(player)->lockon_target = nullptr;
}

TEST_F(Sb06, AHoverTargetOfAKindPastTheTableHoversAtItsPosition) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  GameObject* e = make_enemy(7);
  ASSERT_NE(e, nullptr);
  // A locked object of a kind whose row would lie past the table, with a model of its own.
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < 14; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  ASSERT_NE(give_model(e, spec), nullptr);
  e->kind = 60;
  e->position = Vec4{700.0f, 20.0f, -40.0f, 1.0f};
  pl_block_of(player)->lockon_target = e;
  work(w).work_flags |= kSb06AutoArmed | kSb06Reset;
  work(w).move_mode = 0;
  sb06_hover_point(w);
  EXPECT_EQ(work(w).follow_point.x, 700.0f);
  EXPECT_EQ(work(w).follow_point.z, -40.0f);
  EXPECT_EQ(sb06_player_fields().order_target.get(), e);
  pl_block_of(player)->lockon_target = nullptr;
}

TEST_F(Sb06, APointSlotPastTheTableIsRefused) {
  fixture::SbPointSpec p = point(0, 0, 1, 1);
  EXPECT_TRUE(sb06_point_copy(p.bytes, 47));
  EXPECT_FALSE(sb06_point_copy(p.bytes, 48));
}

TEST_F(Sb06, NothingNamedOfAFreedRoomIsKept) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  step(w);
  ASSERT_EQ(sb06_globals().live.get(), w);
  // The room's objects go with their release hook; the area after it has no sb06 to clear its
  // own pointer.
  obj_destroy_pool(0);
  EXPECT_EQ(sb06_globals().live.get(), nullptr);
  sb06_globals().pickup = player;
  sb06_globals().particles = 0x1234;
  sb_lists_read();
  EXPECT_EQ(sb06_globals().pickup.get(), nullptr);
  EXPECT_EQ(sb06_particle_count(), 0u);
}

TEST_F(Sb06, TheSparklesAgeOutAfterThirtyTwoFramesAndWantTheWarpObject) {
  sb06_particle_add();
  EXPECT_EQ(sb06_particle_count(), 0u);
  // The table gives the warp object no row of its own here; it takes the first stage row.
  std::vector<ObjectDescriptor> rows5;
  for (const ObjectDescriptor* r = obj_descriptor_table(5); r->cls != kDescriptorEnd; ++r)
    rows5.push_back(*r);
  ObjectDescriptor row = rows5.front();
  row.kind = 40;
  rows5.insert(rows5.begin(), row);
  rows5.push_back(ObjectDescriptor{kDescriptorEnd});
  obj_descriptor_install(5, rows5.data());
  GameObject* warp = obj_create(ObjectCreateParams{5, 40, 0, 0, 0, 0, 0});
  obj_descriptor_install(5, nullptr);
  ASSERT_NE(warp, nullptr);
  sb06_particle_add();
  sb06_particle_add();
  ASSERT_EQ(sb06_particle_count(), 2u);
  const Sb06Particle* n = emu::to_ptr<Sb06Particle>(sb06_globals().particles);
  const float size = n->size, vx = n->velocity.x;
  sb06_particle_update();
  EXPECT_FLOAT_EQ(n->size, size + 2.8f);
  EXPECT_FLOAT_EQ(n->velocity.x, vx * 0.995f);
  for (int i = 0; i < 31; ++i) sb06_particle_update();
  EXPECT_EQ(sb06_particle_count(), 2u);
  sb06_particle_update();
  EXPECT_EQ(sb06_particle_count(), 0u);
  obj_destroy(warp);
  obj_remove_marked_all();
}

// Flying onto its point exactly, the character stays there: no step is taken toward a point it
// already stands on; half a unit short of it, it still moves.
TEST_F(Sb06, OnItsFollowPointItStaysPutAndJustShortOfItItMoves) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  Sb06Work& k = work(w);
  for (const uint8_t mode : {0, 2, 4}) {
    for (const float short_by : {0.0f, 0.5f}) {
      SCOPED_TRACE(::testing::Message() << int(mode) << " " << short_by);
      k.work_flags |= kSb06Moving | kSb06NoBob;
      k.move_mode = mode;
      k.range_band = 2;
      const Vec4 at{100.0f, 50.0f, -30.0f, 1.0f};
      w->position = w->prev_position = at;
      k.follow_point = Vec4{at.x + short_by, at.y, at.z, 1.0f};
      sb06_move(w);
      if (short_by == 0.0f) {
        EXPECT_EQ(w->position, at);
      } else {
        EXPECT_GT(w->position.x, at.x);
        EXPECT_FLOAT_EQ(w->position.z, at.z);
      }
    }
  }
}

uint8_t g_variants[2] = {};  // characters 0 and 1

// Over the hero (character 0) of variant 2 the character hovers at the variant's own point; the
// variant of another character does not choose it.
TEST_F(Sb06, OverTheHeroOfVariantTwoItHoversAtThatVariantsPoint) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < 14; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  ASSERT_NE(give_model(player, spec), nullptr);
  player->kind = 0;
  player->position = Vec4{300.0f, 0.0f, 200.0f, 1.0f};
  const Sb06World saved = sb06_world();
  Sb06World world = saved;
  world.variant_of = [](const GameObject*, int32_t c) {
    return c < 2 ? g_variants[c] : uint8_t(0);
  };
  sb06_world_install(world);
  struct Case {
    uint8_t hero, other;
    bool alt;
  };
  for (const Case& c : {Case{2, 0, true}, Case{0, 2, false}}) {
    SCOPED_TRACE(::testing::Message() << int(c.hero) << " " << int(c.other));
    g_variants[0] = c.hero;
    g_variants[1] = c.other;
    work(w).move_mode = 0;
    sb06_hover_point(w);
    const Vec4 want = sb06_hover_at(player, c.alt ? kHoverPointAlt : kHoverPointTable[0]);
    EXPECT_EQ(work(w).follow_point, want);
  }
  sb06_world_install(saved);
}

// Taking the gifts the character brought ends its delivery: on its next frame it is free again.
TEST_F(Sb06, TakingTheBroughtGiftsEndsTheDeliveryOnTheNextFrame) {
  obj_descriptor_install(5, nullptr);
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  step(w);
  GameObject* gift = obj_create(ObjectCreateParams{5, 0xa3, 0, 0, 0, 0, 0});
  ASSERT_NE(gift, nullptr);
  gift->sub = 0;
  gift->state = 0;
  pl_state_word_set(w, 0x00020101);  // the follow's delivery
  w->busy = 1;
  work(w).work_flags |= kSb06GiftsPending;
  work(w).gifts_at_start = 1;
  sb06_player_fields().flags |= kSb06Delivering;
  step(w);
  ASSERT_EQ(sb06_step(w), 2);
  ASSERT_EQ(w->busy, 1);
  EXPECT_NE(sb06_interact(), 0) << "the map triggers wait this frame";
  EXPECT_EQ(gift->state, 1) << "the gift is taken";
  pause_source_clear(kPauseE, 0x20000000);
  step(w);
  EXPECT_EQ(sb06_step(w), 3);
  EXPECT_EQ(w->busy, 0);
  obj_destroy(gift);
  obj_remove_marked_all();
}

// The follow flies the character toward the player from its first frame.
TEST_F(Sb06, TheFollowFliesTowardThePlayerFromItsFirstFrame) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  player->position = Vec4{w->position.x + 2000.0f, w->position.y, w->position.z, 1.0f};
  pl_state_word_set(w, 0x0101);
  w->busy = 0;
  const float before = calc_vec_distance(w->position, player->position);
  step(w, 5);
  EXPECT_EQ(w->state, 1);
  EXPECT_LT(calc_vec_distance(w->position, player->position), before - 10.0f);
}

// A hover row's offset from its joint turns with the target: over character 2 it is row 2's
// (-9, 10, 0) from joint 14, over an enemy of kind 12 row 15's (0, -35, -33) from joint 0.
TEST_F(Sb06, AHoverRowsOffsetTurnsWithTheTargetsYaw) {
  SbWork* w = make(6);
  ASSERT_NE(w, nullptr);
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < 16; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  GameObject* e = make_enemy(12);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(give_model(e, spec), nullptr);
  ASSERT_NE(give_model(player, spec), nullptr);
  e->position = Vec4{700.0f, 20.0f, -40.0f, 1.0f};
  struct Case {
    bool enemy;
    int16_t yaw;
    uint32_t joint;
    Vec4 offset;  // in the world, the yaw applied
  };
  const Case cases[] = {{false, 0, 14, {-9, 10, 0, 0}},
                        {false, 1024, 14, {0, 10, 9, 0}},
                        {true, 0, 0, {0, -35, -33, 0}},
                        {true, 1024, 0, {-33, -35, 0, 0}}};
  player->kind = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enemy << " " << c.yaw);
    GameObject* t = c.enemy ? static_cast<GameObject*>(e) : player;
    t->angles.y = c.yaw;
    pl_block_of(player)->lockon_target = c.enemy ? e : nullptr;
    work(w).work_flags |= kSb06AutoArmed | kSb06Reset;
    work(w).move_mode = 0;
    sb06_hover_point(w);
    const Vec4 joint = sb06_joint(t, c.joint);
    EXPECT_NEAR(work(w).follow_point.x, joint.x + c.offset.x, 1e-3f);
    EXPECT_NEAR(work(w).follow_point.y, joint.y + c.offset.y, 1e-3f);
    EXPECT_NEAR(work(w).follow_point.z, joint.z + c.offset.z, 1e-3f);
  }
  pl_block_of(player)->lockon_target = nullptr;
  player->angles.y = 0;
  player->kind = 0;
}

}  // namespace
