// em1a's frame: its set-up, the evasion and the hit rules of its forms, the double's life and
// its maker check, the think's cancel window, the senses' distance band, the glide and the
// hover-point successors; its attacks, reactions and the grab with the held player's step.
#include "game/special/em1a.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/special/em1a_attack.h"
#include "game/special/em1a_moves.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::SpecialHit;

constexpr float kX = 2000.0f, kZ = 2000.0f;

class Em1a : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    spec_ = chain_spec(43);
    spec_.parts.assign(8, fixture::ModelPartSpec{});
    // The model of the class-6 object the init fixes to em1a's joints.
    ASSERT_TRUE(class_model(6, 0x60, chain_spec(4)));
  }
  EnemyObject* make(uint8_t difficulty = 0, Vec4 at = {kX, 0, kZ, 1}, int16_t yaw = 0,
                    uint16_t area = 0xc02) {
    Make m{0x1a};
    m.area = area;
    m.difficulty = difficulty;
    m.position = at;
    m.yaw = yaw;
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // A hit on the volume as the hit test leaves it, its direction code given.
  static void hit_on(EnemyObject* e, uint8_t volume, uint32_t flags, uint8_t direction = 5) {
    SpecialHit h;
    h.volume = volume;
    h.flags = flags;
    h.damage = 100;
    receive(e, h);
    e->last_hit.direction = direction;
    e->last_hit.param20 = uint32_t(-1);
  }
  // Every motion the frame's moves start, each frame with the event word.
  static std::vector<enemytest::MotionScript> motions(uint32_t keys, uint16_t length = 200) {
    std::vector<enemytest::MotionScript> v;
    for (uint16_t m : {0x18, 0x20, 0x21, 0x22, 0x23, 0x50, 0x51, 0x52, 0x53, 0x59, 0x80})
      v.push_back({m, length, std::vector<uint32_t>(length, keys)});
    for (uint16_t m = 0xd0; m <= 0xe6; ++m)
      v.push_back({m, length, std::vector<uint32_t>(length, keys)});
    return v;
  }
  static std::vector<EnemyObject*> em1as() {
    std::vector<EnemyObject*> v;
    for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
      if (o->kind == 0x1a && o->routine != kRoutineFree) v.push_back(enemy_of(o));
    return v;
  }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em1a, SetUpGivesItsVolumesHitPointsAndJointBlock) {
  EnemyObject* e = make(3);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(em1a_layout(e), nullptr);
  EXPECT_EQ(e->hp, 5000);
  EXPECT_EQ(e->hp_max, 5000);
  EXPECT_EQ(e->flags & 0x46u, 0x46u);
  EXPECT_EQ(e->hit_volume_count, 3u);
  EXPECT_EQ(e->sphere_count, 1u);
  ASSERT_NE(e->hit_volumes[2].get(), nullptr);
  EXPECT_EQ(e->hit_volumes[2].get()->flags & 0x80000000u, 0x80000000u);
  bool carried = false;
  for (GameObject* o = obj_first(6); o != nullptr; o = obj_next())
    carried = carried || (o->kind == 0x60 && o->owner.get() == e);
  EXPECT_TRUE(carried) << "the class-6 object of kind 0x60 fixed to its joints";
  EXPECT_EQ(e->effect_params[0], 46);
  EXPECT_EQ(e->effect_params[3], 8);
  const auto* words = reinterpret_cast<const uint32_t*>(e->effect_data[0].get());
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], 12u << 16 | 0x8000u);
  EXPECT_EQ(words[35], 8u << 16 | 0x8000u | 35u);
  EXPECT_EQ(words[36], 7u << 16 | 2u << 8 | 1u);
  EXPECT_EQ(words[53], 10u << 16 | 35u << 8 | 34u);
  const auto* lists = reinterpret_cast<const uint32_t*>(e->effect_data[1].get());
  EXPECT_EQ(lists[0], lists[1]);
  const uint8_t* list3 = emu::to_ptr<uint8_t>(lists[3]);
  EXPECT_EQ(list3[0], 14);
  EXPECT_EQ(emu::to_ptr<uint8_t>(lists[7])[0], 4);
  const ModelPart* p6 = model_part(e->model.get(), 6);
  ASSERT_NE(p6, nullptr);
  EXPECT_NE(p6->flags & kPartHidden, 0u) << "part 6 shows only while motion flag 0x80 is set";
}

TEST_F(Em1a, EvadableHitHopsByItsDirection) {
  struct Case {
    uint8_t direction;
    uint32_t word;
  } cases[] = {{3, 0x2003}, {9, 0x2003}, {4, 0x22003}, {6, 0x22003}, {2, 0x32003}, {8, 0x32003}};
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    enemy_state_word_set(e, 0);
    e->stun = 0;
    e->target_level = 3;
    hit_on(e, 0, 0x1, c.direction);
    const int32_t hp = e->hp;
    EXPECT_EQ(em1a_hit_handler(e), -1) << int(c.direction);
    EXPECT_EQ(state_word(e), c.word) << int(c.direction);
    EXPECT_EQ(e->no_hit_frames, 5) << int(c.direction);
    EXPECT_EQ(e->target_level, 0) << int(c.direction);
    EXPECT_EQ(e->think_mode, 3) << int(c.direction);
    EXPECT_EQ(e->hp, hp) << "an evaded hit does no damage";
  }
}

TEST_F(Em1a, StunnedEvasionRetreatsToTheDiveAgainstAWallElseTheFanShot) {
  EnemyObject* e = make(0);
  ASSERT_NE(e, nullptr);
  specialtest::RandomScript rs;
  // No wall: the fan shot, 40 frames without volumes.
  e->stun = 301;
  hit_on(e, 0, 0x1, 3);
  rs.rand({0, 2});
  EXPECT_EQ(em1a_hit_handler(e), -1);
  EXPECT_EQ(state_word(e), 0x102u);
  EXPECT_EQ(e->no_hit_frames, 40);
  // At the threshold itself, or with the chance's 1 in 4, the hop stands.
  for (auto [stun, draw] : {std::pair{300, 1u}, std::pair{301, 4u}}) {
    e->stun = uint16_t(stun);
    hit_on(e, 0, 0x1, 3);
    rs.rand({0, draw});
    EXPECT_EQ(em1a_hit_handler(e), -1);
    EXPECT_EQ(state_word(e), 0x2003u) << stun << " " << draw;
  }
  // A wall 200 behind: the dive attack.
  Vec4 behind = e->position;
  obj_offset_rotated(behind, Vec4{0, 0, 200, 1}, (e->angles.y + 0x800) & 0xfff);
  wall_box(behind.x - 100, behind.z - 10, behind.x + 100, behind.z + 10);
  e->stun = 301;
  hit_on(e, 0, 0x1, 3);
  rs.rand({0, 1});
  EXPECT_EQ(em1a_hit_handler(e), -1);
  EXPECT_EQ(state_word(e), 0x402u);
  EXPECT_EQ(e->no_hit_frames, 5);
}

TEST_F(Em1a, OwnShotsAndEm1asAreNeverEvadedAndStagger) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  for (auto [cls, kind] : {std::pair{4, 0xe5}, std::pair{2, 0x1a}}) {
    enemy_state_word_set(e, 0);
    e->hp = 3000;
    hit_on(e, 0, 0x1, 3);
    e->last_hit.owner_class = uint8_t(cls);
    e->last_hit.owner_kind = uint8_t(kind);
    EXPECT_EQ(em1a_hit_handler(e), 1);
    EXPECT_EQ(state_word(e), 0x2603u) << cls;
    EXPECT_LT(e->hp, 3000) << cls;
  }
}

TEST_F(Em1a, FormsOneAndTwoTakeNoDamage) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // Form 1: the body cannot be struck at all.
  e->number = 1;
  em1a_work(e)->next_form = 1;
  g_seams.sounds.clear();
  g_seams.voices.clear();
  hit_on(e, 0, 0x2);
  EXPECT_EQ(em1a_hit_handler(e), 0);
  EXPECT_EQ(state_word(e), 0u);
  EXPECT_EQ(e->hp, 3000);
  EXPECT_TRUE(g_seams.sounds.empty());
  EXPECT_TRUE(g_seams.voices.empty());
  // Form 1 elsewhere: the short recoil, hit points kept.
  hit_on(e, 1, 0x2);
  EXPECT_EQ(em1a_hit_handler(e), 1);
  EXPECT_EQ(state_word(e), 0x2203u);
  EXPECT_EQ(e->hp, 3000);
  // Form 2, hp below 0, no armour: lifted to 0 and the fall out of form 2.
  e->number = 2;
  e->hp = -5;
  hit_on(e, 0, 0x2);
  EXPECT_EQ(em1a_hit_handler(e), 1);
  EXPECT_EQ(e->hp, 0);
  EXPECT_EQ(state_word(e), 0x2103u);
  // Form 2, body struck while standing: the reposition.
  enemy_state_word_set(e, 0);
  hit_on(e, 0, 0x2);
  EXPECT_EQ(em1a_hit_handler(e), -1);
  EXPECT_EQ(state_word(e), 0x801u);
  EXPECT_EQ(e->hp, 0);
}

TEST_F(Em1a, TakenHitWithArmourKeepsTheRunningAction) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemy_state_word_set(e, 0x03020502);
  e->prev_frame_flags = 0x8;
  hit_on(e, 1, 0);
  EXPECT_EQ(em1a_hit_handler(e), 1);
  EXPECT_EQ(state_word(e), 0x03020502u);
  EXPECT_LT(e->hp, 3000);
  e->prev_frame_flags = 0;
  hit_on(e, 1, 0);
  EXPECT_EQ(em1a_hit_handler(e), 1);
  EXPECT_EQ(e->state, 3);
}

// The evasion at 40 % of the hit points makes the double; one point more does not.
TEST_F(Em1a, DoubleIsMadeAtFortyPercent) {
  for (auto [hp, made] : {std::pair{1200, true}, std::pair{1201, false}}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    e->hp = hp;
    hit_on(e, 0, 0x1, 3);
    EXPECT_EQ(em1a_hit_handler(e), -1);
    const std::vector<EnemyObject*> all = em1as();
    EXPECT_EQ(all.size(), made ? 2u : 1u) << hp;
    EXPECT_EQ(em1a_words(e)->copy_timer, made ? 600 : 0) << hp;
    for (EnemyObject* o : all) {
      if (o == e) continue;
      EXPECT_EQ(em1a_words(o)->copy_mark, 1);
      EXPECT_EQ(em1a_words(o)->copy_timer, 600);
      EXPECT_EQ(em1a_work(o)->maker, emu::to_addr(static_cast<GameObject*>(e)));
      obj_destroy(o);
    }
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

class Em1aDouble : public Em1a {
 protected:
  void SetUp() override {
    Em1a::SetUp();
    maker_ = make();
    ASSERT_NE(maker_, nullptr);
    maker_->hp = 1000;
    hit_on(maker_, 0, 0x1, 3);
    em1a_hit_handler(maker_);
    for (EnemyObject* o : em1as())
      if (o != maker_) double_ = o;
    ASSERT_NE(double_, nullptr);
    run_frames(double_, 1);  // its init
    ASSERT_EQ(double_->hp, 300);
  }
  EnemyObject* maker_ = nullptr;
  EnemyObject* double_ = nullptr;
};

TEST_F(Em1aDouble, FadesSevenFramesAfterItsLifeThenFreesAndStartsTheCooldown) {
  run_frames(double_, 599);
  EXPECT_EQ(em1a_words(double_)->copy_timer, 1);
  EXPECT_EQ(fade_alpha(double_), 128);
  std::vector<uint16_t> fades;
  for (int f = 0; f < 7; ++f) {
    run_frames(double_, 1);
    ASSERT_EQ(double_->routine, kRoutineMain) << f;
    fades.push_back(fade_alpha(double_));
  }
  EXPECT_EQ(fades, (std::vector<uint16_t>{112, 96, 80, 64, 48, 32, 16}));
  EXPECT_EQ(em1a_work(maker_)->double_cooldown, 0);
  run_frames(double_, 1);
  const std::vector<EnemyObject*> left = em1as();
  EXPECT_EQ(std::count(left.begin(), left.end(), double_), 0) << "freed in the eighth";
  // 720 set in that frame; the maker may have counted it down once since.
  EXPECT_LE(720 - em1a_work(maker_)->double_cooldown, 1);
}

TEST_F(Em1aDouble, TheMakersDeathFreesItAtOnceWithoutCooldown) {
  run_frames(double_, 10);
  maker_->hp = -1;
  run_frames(double_, 1);
  EXPECT_EQ(em1as().size(), 1u);
  EXPECT_EQ(em1a_work(maker_)->double_cooldown, 0);
}

TEST_F(Em1aDouble, AMakerGoneOrReplacedFreesItAndIsNeverWritten) {
  run_frames(double_, 10);
  // The maker's slot taken by something else: no longer an em1a.
  maker_->kind = 0x05;
  run_frames(double_, 1);
  EXPECT_TRUE(em1as().empty()) << "the double freed itself";
  EXPECT_EQ(em1a_work(maker_)->double_cooldown, 0);
}

TEST_F(Em1aDouble, AMakerThatIsItselfADoubleIsNoMaker) {
  em1a_words(maker_)->copy_mark = 1;
  EXPECT_EQ(em1a_maker(double_), nullptr);
  em1a_words(maker_)->copy_mark = 0;
  EXPECT_EQ(em1a_maker(double_), maker_);
  obj_destroy(maker_);
  obj_remove_marked_all();
  EXPECT_EQ(em1a_maker(double_), nullptr);
}

// A running step (0x001 at step 5) keeps its motion going; think mode 8's last sub-mode picks
// 0x001 again from afar and counts think_timer, which shows that the think ran.
class Em1aWindow : public Em1a {
 protected:
  void running(EnemyObject* e) {
    enemy_state_word_set(e, kRunning);
    e->busy = 1;
    enemy_think_set(e, 1);
  }
  void think_again(EnemyObject* e, uint32_t frame_flags) {
    running(e);
    enemy_think_set(e, 8, 1);
    e->think_timer = 0;
    e->target_distance = 1000.0f;
    e->frame_flags = frame_flags;
    em1a_think_runner(e);
  }
  static constexpr uint32_t kRunning = 0x05000001;
};

TEST_F(Em1aWindow, ARepeatedChoiceKeepsTheRunningStepUnlessAskedNotTo) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion(motions(0x20));
  ASSERT_TRUE(motion.install(e));
  ASSERT_TRUE(motion.start(e, 0x20));
  for (int f = 0; f < 3; ++f) {
    running(e);
    run_frames(e, 1);
  }
  think_again(e, 0);
  EXPECT_EQ(e->think_timer, 1) << "thought in the window";
  EXPECT_EQ(state_word(e), kRunning);
  think_again(e, 0x1);
  EXPECT_EQ(e->think_timer, 1);
  EXPECT_EQ(state_word(e), 0x001u) << "restarted at step 0";
}

TEST_F(Em1aWindow, NoWindowUnlessTheEventIsInThisAndTheLastFrame) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> blink = motions(0);
  for (auto& m : blink)
    for (size_t f = 0; f < m.keys.size(); f += 2) m.keys[f] = 0x20;
  enemytest::FakeMotion motion(blink);
  ASSERT_TRUE(motion.install(e));
  ASSERT_TRUE(motion.start(e, 0x20));
  for (int f = 0; f < 4; ++f) {
    running(e);
    run_frames(e, 1);
    think_again(e, 0);
    EXPECT_EQ(e->think_timer, 0) << f;
    EXPECT_EQ(state_word(e), kRunning) << f;
  }
}

TEST_F(Em1a, DistanceBand) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  for (auto [d, band] :
       {std::pair{299.9f, 0}, std::pair{300.0f, 1}, std::pair{550.0f, 1}, std::pair{550.1f, 2}}) {
    e->target_distance = d;
    em1a_sense(e);
    EXPECT_EQ(em1a_work(e)->dist_band, band) << d;
  }
}

TEST_F(Em1a, FormUpdateClearsTheStunGaugeOnlyWhenTheFormStays) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->stun = 50;
  em1a_work(e)->next_form = 2;
  em1a_form_update(e);
  EXPECT_EQ(e->number, 2);
  EXPECT_EQ(e->stun, 50);
  em1a_form_update(e);
  EXPECT_EQ(e->stun, 0);
}

// Entering form 2 glides to the nearest edge anchor: eight moving frames after frame 22 that
// land exactly on it.
TEST_F(Em1a, GlideLandsOnTheNearestEdgeAnchorInEightFrames) {
  EnemyObject* e = make(0, Vec4{1800, 0, 2010, 1}, 0);
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> m{{0xd0, 60, {}}, {0xd1, 60, {}}, {0xd7, 60, {}}};
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  enemy_state_word_set(e, 0x105);
  e->busy = 1;
  run_frames(e, 1);
  EXPECT_EQ(e->parameter, 0);
  EXPECT_EQ(em1a_words(e)->kind_timer2, 0x80) << "(0x400 - 0) >> 3";
  int moving = 0;
  Vec4 last = e->position;
  for (int f = 0; f < 40; ++f) {
    run_frames(e, 1);
    if (e->position.x != last.x || e->position.z != last.z) ++moving;
    last = e->position;
  }
  EXPECT_EQ(moving, 8);
  EXPECT_NEAR(e->position.x, 1714.0f, 1e-3f);
  EXPECT_NEAR(e->position.z, 2000.0f, 1e-3f);
}

TEST_F(Em1a, HoverPointSuccessorsReplaceTheSearch) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  specialtest::RandomScript rs;
  struct Case {
    int32_t previous;
    uint32_t draw;
    int32_t next;
  } cases[] = {{12, 0, 3}, {13, 0, 2}, {14, 0, 1}, {8, 0, 4}, {9, 0, 5},
               {10, 0, 6}, {11, 0, 7}, {0, 1, 4},  {0, 0, 7}};
  for (const Case& c : cases) {
    rs.rand({c.draw});
    EXPECT_EQ(em1a_pick_hover_point(e, c.previous), c.next) << c.previous << " " << c.draw;
  }
}

TEST_F(Em1a, HoverPointSearchTakesTheNearestNearTheLineElseAFallback) {
  EnemyObject* e = make(0, Vec4{2000, 0, 2000, 1}, 0);
  ASSERT_NE(e, nullptr);
  Vec4 ahead = e->position;
  obj_offset_rotated(ahead, Vec4{0, 0, 800, 1}, 0);
  ASSERT_NEAR(ahead.z, 2800.0f, 1e-2f) << "yaw 0 looks along +z";
  // On the line x = 2000 lie points 2 (195 behind), 3 (200 ahead), 12 and 13; a second choice
  // looks only ahead and never takes the first again.
  EXPECT_EQ(em1a_pick_hover_point(e, -1), 2);
  EXPECT_EQ(em1a_pick_hover_point(e, 3), 12);
  // Far outside the arena nothing lies near the line: the nearest point, or the previous one.
  e->position = Vec4{5000, 0, 5000, 1};
  EXPECT_EQ(em1a_pick_hover_point(e, -1), 9);
  EXPECT_EQ(em1a_pick_hover_point(e, 5), 5);
}

TEST_F(Em1a, LineDistance) {
  const Vec4 s{0, 0, 0, 1}, t{0, 0, 10, 1};
  EXPECT_NEAR(em1a_line_distance(Vec4{3, 4, 7, 1}, s, t), 5.0f, 1e-5f);
  EXPECT_NEAR(em1a_line_distance(Vec4{3, 0, -20, 1}, s, t), 3.0f, 1e-5f);
  EXPECT_NEAR(em1a_line_distance(Vec4{10, 0, 0, 1}, s, Vec4{10, 0, 10, 1}), std::sqrt(50.0f),
              1e-4f);
}

}  // namespace

namespace {

// Think mode 0 of form 0 by what the senses found: the state word and think mode it stores.
TEST_F(Em1a, FirstThinkChoosesByBandFacingAndWalls) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  specialtest::RandomScript rs;
  constexpr uint32_t kUnchanged = 0xdead;
  struct Case {
    uint32_t sense;
    uint8_t band;
    std::initializer_list<uint32_t> draws;
    uint32_t word;
    uint8_t mode;
    uint16_t wait_mask = 0;
  } cases[] = {
      {0x8 | 0x2, 0, {}, 0x601, 1},
      {0x8, 0, {}, 0, 7},
      {0, 0, {1}, 0x402, 1},
      {0, 0, {4}, 0x10002, 1},
      {0x100, 0, {0}, 0, 4},
      {0x100 | 0x1 | 0x2, 0, {0}, 0x001, 5},
      {0x100 | 0x2, 0, {16}, 0x402, 6},
      {0x100 | 0x2, 0, {8}, kUnchanged, 0},
      {0, 1, {4}, 0x101, 1},
      {0x100, 1, {1}, 0, 9, 15},
      {0x100, 1, {0, 1}, 0x70002, 1},
      {0x100, 1, {0, 0}, 0x20002, 4},
      {0, 2, {1}, 0x201, 5},
      {0, 2, {0}, 0x301, 5},
      {0x100, 2, {3}, 0, 9, 31},
      {0x100, 2, {4}, 0x902, 1},
      {0x100, 2, {5}, 0, 8},
  };
  int n = 0;
  for (const Case& c : cases) {
    Em1aWork* w = em1a_work(e);
    w->sense_flags = c.sense;
    w->dist_band = c.band;
    w->frames_in_form = 0;
    w->wait_mask = 0;
    enemy_state_word_set(e, kUnchanged);
    enemy_think_set(e, 0);
    rs.rand(c.draws);
    em1a_think_form0(e);
    EXPECT_EQ(state_word(e), c.word) << n;
    EXPECT_EQ(e->think_mode, c.mode) << n;
    EXPECT_EQ(w->wait_mask, c.wait_mask) << n;
    ++n;
  }
  // Double mode first, and after 720 frames in the form a change of form.
  em1a_words(e)->copy_timer = 5;
  enemy_think_set(e, 0);
  em1a_think_form0(e);
  EXPECT_EQ(e->think_mode, 11);
  em1a_words(e)->copy_timer = 0;
  enemy_think_set(e, 0);
  em1a_work(e)->frames_in_form = 721;
  rs.rand({1});
  em1a_think_form0(e);
  EXPECT_EQ(state_word(e), 0x005u);
  EXPECT_EQ(em1a_work(e)->frames_in_form, 0);
}

// The wall run takes side 0 only for a wall at yaw + 0x400.
TEST_F(Em1a, WallRunSideByTheSenses) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion(motions(0));
  ASSERT_TRUE(motion.install(e));
  for (auto [sense, side, run] :
       {std::tuple{0x2u, 0, 0xdd}, std::tuple{0x4u, 1, 0xdb}, std::tuple{0x0u, 1, 0xdb}}) {
    em1a_work(e)->sense_flags = sense;
    enemy_state_word_set(e, 0x601);
    Em1aMoveSteps[6](e);
    EXPECT_EQ(e->parameter, side) << sense;
    EXPECT_EQ(e->busy, 1) << sense;
    EXPECT_EQ(e->body_flags & 0x1u, 0x1u) << sense;
    ASSERT_NE(e->motion_links.motion_current.get(), nullptr);
    EXPECT_EQ(e->motion_links.motion_current.get()->motion, run) << sense;
  }
}

// Entering form 1 keeps the volumes off each frame and leaves the wall body thin and unpushed
// once the form has changed.
TEST_F(Em1a, EnteringFormOneLeavesTheWallBodyThin) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion(motions(0, 30));
  ASSERT_TRUE(motion.install(e));
  enemy_state_word_set(e, 0x005);
  e->busy = 1;
  for (int f = 0; f < 60 && e->number == 0; ++f) {
    run_frames(e, 1);
    if (e->number == 0) EXPECT_GE(e->no_hit_frames, 1) << f;
  }
  EXPECT_EQ(e->number, 1);
  EXPECT_EQ(e->busy, 0);
  ASSERT_NE(e->body.get(), nullptr);
  EXPECT_EQ(e->body_flags & 0x1u, 0x1u);
  EXPECT_EQ(e->body.get()->radius, 1.0f);
}

}  // namespace

namespace {

// The chain's finisher whose tail part struck a guard: em1a recoils, sounding at the strike.
TEST_F(Em1a, TailStrikeOnAGuardRecoilsAfterTheFinisher) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  PartObject* tail = nullptr;
  for (auto& c : e->children)
    if (GameObject* o = c.get(); o != nullptr && o->kind == 0xe4)
      tail = static_cast<PartObject*>(o);
  ASSERT_NE(tail, nullptr) << "the equipment list hangs the tail on em1a";
  const Vec4 at{2050, 40, 2100, 1};
  struct Case {
    uint32_t prev_signals;
    uint8_t hits;
    uint32_t struck_flags;
    bool recoil;
  } cases[] = {
      {0x2, 1, 0x8, true}, {0x0, 1, 0x8, false}, {0x2, 0, 0x8, false}, {0x2, 1, 0x0, false}};
  for (const Case& c : cases) {
    enemy_state_word_set(e, 0);
    enemy_think_set(e, 0);
    g_seams.sounds.clear();
    specialtest::PartsFake::strike(tail, c.hits, at);
    tail->struck_volume_flags = c.struck_flags;
    e->prev_frame_flags = c.prev_signals;
    EXPECT_EQ(em1a_hit_handler(e), c.recoil ? 1 : 0);
    EXPECT_EQ(state_word(e), c.recoil ? 0x2403u : 0u);
    EXPECT_EQ(e->think_mode, c.recoil ? 2 : 0);
    ASSERT_EQ(g_seams.sounds.size(), c.recoil ? 1u : 0u);
    if (!c.recoil) continue;
    EXPECT_EQ(g_seams.sounds[0].id, 0x1a02u);
    EXPECT_EQ(e->last_hit.attacker_position.z, 2100.0f);
  }
}

}  // namespace

namespace {

uint32_t current_motion(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  return c != nullptr ? motion_get_current_motion(c) : 0;
}

// The death never ends; in the arena, with the player alive, it sets the story flag once its
// three-frame count has run out.
TEST_F(Em1a, DeathSetsTheFlagOnlyInTheArenaWhileThePlayerLives) {
  struct Case {
    uint16_t area;
    int32_t player_hp;
    bool flag;
  } cases[] = {{0xc02, 100, true}, {0xc02, 0, true}, {0x302, 100, false}, {0xc02, -1, false}};
  for (const Case& c : cases) {
    game_flag_clear(3073);
    EnemyObject* e = make(0, Vec4{kX, 0, kZ, 1}, 0, c.area);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(player, nullptr);
    player->hp = c.player_hp;
    enemy_state_word_set(e, 0x2503);
    e->busy = 1;
    specialtest::FlagWatch flags;
    run_frames(e, 3);  // step 0, then the count 3 -> 1
    EXPECT_TRUE(flags.set().empty()) << c.area;
    EXPECT_EQ(em1a_words(e)->kind_timer, 1);
    run_frames(e, 1);
    EXPECT_EQ(game_flag_test(3073), c.flag) << c.area << " " << c.player_hp;
    run_frames(e, 100);
    EXPECT_EQ(e->state, 3) << "the action never ends";
    EXPECT_EQ(e->sub_state, 37);
    EXPECT_EQ(e->busy, 1);
    player->hp = 100;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// A reflected shot staggers em1a for 120 frames, then it falls back to form 0.
TEST_F(Em1a, ReflectedShotStaggerHoldsThenReturnsToFormZero) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion(motions(0, 300));
  ASSERT_TRUE(motion.install(e));
  e->number = 2;
  enemy_state_word_set(e, 0x2603);
  e->busy = 1;
  run_frames(e, 1);
  EXPECT_EQ(em1a_words(e)->react_timer, 120);
  EXPECT_EQ(current_motion(e), 0xe5u);
  run_frames(e, 119);
  EXPECT_EQ(em1a_words(e)->react_timer, 1);
  EXPECT_EQ(e->number, 2);
  run_frames(e, 1);
  EXPECT_EQ(e->number, 0);
  EXPECT_EQ(current_motion(e), 0x80u);
  EXPECT_EQ(e->busy, 1);
}

// Chain 7 ends in the finisher 0x53, and only while it plays is the finisher signal up.
TEST_F(Em1a, ChainSignalsItsFinisherWhileItPlays) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  enemytest::FakeMotion motion(motions(0, 60));
  ASSERT_TRUE(motion.install(e));
  enemy_state_word_set(e, 0x70002);
  e->busy = 1;
  int finisher = 0, signalled = 0, mismatched = 0;
  for (int f = 0; f < 200 && (f == 0 || e->busy == 1); ++f) {
    run_frames(e, 1);
    const bool plays = current_motion(e) == 0x53;
    const bool signal = (e->frame_flags & 0x2) != 0;
    finisher += plays;
    signalled += signal;
    mismatched += plays != signal;
  }
  EXPECT_GT(finisher, 0);
  EXPECT_EQ(signalled, finisher);
  EXPECT_EQ(mismatched, 0);
  EXPECT_EQ(e->busy, 0) << "the chain ends";
}

}  // namespace

namespace {

// The reaction table by sub-state: the motion each reaction's first frame starts.
TEST_F(Em1a, ReactionTableStartsEachReactionsMotion) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> m = motions(0);
  for (uint16_t w : {0x81, 0x84, 0x85, 0x86, 0x87, 0x88, 0xc8, 0xc9, 0xca, 0xcb, 0xe7})
    m.push_back({w, 200, std::vector<uint32_t>(200, 0)});
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  struct Case {
    uint8_t sub, param;
    uint32_t motion;
  } cases[] = {{0, 0, 0x80},  {1, 1, 0x81},  {31, 0, 0x80}, {6, 0, 0xe5},  {8, 0, 0xe5},
               {10, 0, 0x80}, {32, 2, 0xca}, {33, 0, 0x86}, {34, 0, 0x87}, {35, 0, 0x88},
               {36, 0, 0xe7}, {37, 0, 0x80}, {38, 0, 0xe5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(motion.start(e, 0x18));
    e->hp = 3000;
    e->stun = 50;
    enemy_state_set(e, 3, c.sub, c.param);
    e->last_hit.attacker_position = Vec4{kX, 0, kZ + 500, 1};  // ahead: a knockback's front
    Em1aReactSteps[c.sub](e);
    EXPECT_EQ(current_motion(e), c.motion) << int(c.sub);
    EXPECT_EQ(e->busy, 1) << int(c.sub);
    if (c.sub == 6) EXPECT_EQ(e->stun, 0) << "the stun empties the gauge";
  }
}

}  // namespace

namespace {

std::vector<PartObject*> shots_of(EnemyObject* e) {
  std::vector<PartObject*> v;
  for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
    if (o->kind == 0xe5 && o->owner.get() == e) v.push_back(static_cast<PartObject*>(o));
  return v;
}

// The leap lands on the far side of the line x = 2188 whatever the start, after 35 frames of
// its motion that move.
TEST_F(Em1a, LeapAcrossLandsBeyondTheLine) {
  for (auto [x, yaw, end] : {std::tuple{1500.0f, 0x400, 2188.0f - 194.648f},
                             std::tuple{2500.0f, 0xc00, 2188.0f + 194.648f}}) {
    EnemyObject* e = make(0, Vec4{x, 0, kZ, 1});
    ASSERT_NE(e, nullptr);
    enemytest::FakeMotion motion(motions(0, 80));
    ASSERT_TRUE(motion.install(e));
    enemy_state_word_set(e, 0x302);
    e->busy = 1;
    int moving = 0;
    float last = e->position.x;
    for (int f = 0; f < 300 && (f == 0 || e->busy == 1); ++f) {
      run_frames(e, 1);
      if (f == 0) EXPECT_EQ(e->angles.y & 0xfff, yaw) << x;
      moving += e->position.x != last;
      last = e->position.x;
    }
    EXPECT_EQ(moving, 35) << x;
    EXPECT_NEAR(e->position.x, end, 0.01f) << x;
    EXPECT_EQ(e->busy, 0) << x;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Pattern 1: four turned shots from joint 14, variant 2, flying at 20.0 toward their points.
TEST_F(Em1a, VolleyPatternsAimTheirShots) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const Vec4 j14 = e->model.get() != nullptr
                       ? Vec4{model_world_matrix(e->model.get(), 14)->row[3].x,
                              model_world_matrix(e->model.get(), 14)->row[3].y,
                              model_world_matrix(e->model.get(), 14)->row[3].z, 1}
                       : e->position;
  e->move_vel = Vec4{kX + 300, 50, kZ + 400, 1};
  em1a_volley(e, 1);
  const std::vector<PartObject*> shots = shots_of(e);
  ASSERT_EQ(shots.size(), 4u);
  const int32_t turns[4] = {0, 0xc0, 0x180, 0x240};
  for (size_t i = 0; i < shots.size(); ++i) {
    const PartObject* s = shots[i];
    EXPECT_EQ(s->number, 2) << i;
    EXPECT_NEAR(s->position.x, j14.x, 1e-3f) << i;
    const Vec4& v = s->destination;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 20.0f, 1e-3f) << i;
    const Vec4 d{e->move_vel.x - j14.x, e->move_vel.y - j14.y, e->move_vel.z - j14.z, 0};
    const Vec4 t = em1a_turned(d, turns[i]);
    const float len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    EXPECT_NEAR(v.x, t.x * 20.0f / len, 1e-3f) << i;
    EXPECT_NEAR(v.z, t.z * 20.0f / len, 1e-3f) << i;
  }
  for (PartObject* s : shots) obj_destroy(s);
  obj_remove_marked_all();
  em1a_volley(e, 3);
  const std::vector<PartObject*> five = shots_of(e);
  ASSERT_EQ(five.size(), 5u);
  for (const PartObject* s : five) EXPECT_EQ(s->number, 1);
}

TEST_F(Em1a, TurningByAQuarterSwapsTheAxes) {
  const Vec4 v = em1a_turned(Vec4{0, 2, 10, 0}, 0x400);
  EXPECT_NEAR(v.x, 10.0f, 1e-4f);
  EXPECT_NEAR(v.y, 2.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

// The armoured swing keeps em1a unpushed after it ends, and is armoured while it plays.
TEST_F(Em1a, ArmouredSwingLeavesItUnpushed) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> m = motions(0, 30);
  m.push_back({0x55, 30, std::vector<uint32_t>(30, 0)});
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  enemy_state_word_set(e, 0x502);
  e->busy = 1;
  for (int f = 0; f < 60 && (f == 0 || e->busy == 1); ++f) {
    run_frames(e, 1);
    if (e->busy == 1) EXPECT_NE(e->frame_flags & 0x8u, 0u) << f;
  }
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->body_flags & 0x1u, 0x1u);
}

}  // namespace

namespace {

// A pounce that meets a wall stops short of it, stumbles and lands in form 0.
TEST_F(Em1a, PounceIntoAWallStumblesBackToFormZero) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(player, nullptr);
  player->position = Vec4{kX, 0, kZ + 700, 1};
  wall_box(kX - 200, kZ + 300, kX + 200, kZ + 320);
  std::vector<enemytest::MotionScript> m = motions(0, 60);
  m.push_back({0x85, 60, std::vector<uint32_t>(60, 0)});
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  e->number = 1;
  em1a_wall_radius(e, 1.0f);  // as entering form 1 leaves it
  enemy_state_word_set(e, 0xa02);
  e->busy = 1;
  bool stumbled = false, flew = false;
  for (int f = 0; f < 300 && e->busy == 1; ++f) {
    run_frames(e, 1);
    flew = flew || (e->coll_flags & 0x1) != 0;
    stumbled = stumbled || current_motion(e) == 0x85;
    EXPECT_LE(e->position.z, kZ + 300) << "never through the wall, frame " << f;
  }
  EXPECT_TRUE(flew);
  EXPECT_TRUE(stumbled);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->number, 0);
  EXPECT_EQ(e->coll_flags & 0x1u, 0u);
}

}  // namespace

namespace {

// The glide pounce glides to the nearest edge anchor, takes off and, flying low over the
// ground, comes down at once in a stumble that ends it in form 0.
TEST_F(Em1a, GlidePounceFromTheAnchorComesDownInFormZero) {
  EnemyObject* e = make(0, Vec4{1800, 0, 2010, 1}, 0);
  ASSERT_NE(e, nullptr);
  std::vector<enemytest::MotionScript> m = motions(0, 100);
  m.push_back({0x85, 60, std::vector<uint32_t>(60, 0)});
  enemytest::FakeMotion motion(m);
  ASSERT_TRUE(motion.install(e));
  e->number = 1;
  enemy_state_word_set(e, 0x902);
  e->busy = 1;
  bool anchored = false, stumbled = false;
  for (int f = 0; f < 600 && e->busy == 1; ++f) {
    run_frames(e, 1);
    anchored = anchored || (std::fabs(e->position.x - 1714.0f) < 1e-3f && e->step == 1);
    stumbled = stumbled || (e->step == 6 && current_motion(e) == 0x85);
  }
  EXPECT_TRUE(anchored);
  EXPECT_TRUE(stumbled);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->number, 0);
  EXPECT_EQ(e->coll_flags & 0x1u, 0u);
}

}  // namespace

namespace {

// The grab's motions, and em1a's bank-1 motions that the held player plays.
std::vector<enemytest::MotionScript> grab_motions() {
  std::vector<enemytest::MotionScript> v;
  for (auto [word, length] : std::initializer_list<std::pair<uint16_t, uint16_t>>{
           {0x5d, 60}, {0x5c, 20}, {0x5a, 300}, {0x5b, 320}, {0x18, 40}, {0x101, 30}, {0x102, 30}})
    v.push_back({word, length, std::vector<uint32_t>(length, 0)});
  return v;
}

// em1a reaching for the player, who stands at the origin (the harness's player has no model:
// its grab joint is its position); its own joints are within 24 of its position. The player has
// no motion controller, so its held motions end as they start.
class Em1aGrab : public Em1a {
 protected:
  void SetUp() override {
    Em1a::SetUp();
    player->hp = player->hp_max = 1000;
    free_player();
  }
  void TearDown() override {
    free_player();
    Em1a::TearDown();
  }
  EnemyObject* grabbing(EnemyObject* e, float distance = 60.0f) {
    if (e == nullptr || !motion_.install(e)) return nullptr;
    e->position = Vec4{0, 0, distance, 1};
    e->angles.y = 0x800;
    enemy_state_word_set(e, 0x802);
    e->busy = 1;
    return e;
  }
  void free_player() {
    pl_interact_end(player, 0);
    pl_block_of(player)->countdown = 0;
    pl_block_of(player)->input_analog_changed = 0;
    player->position = Vec4{0, 0, 0, 1};
  }
  GameObject* partner() { return pl_interact_object(player); }
  // One frame of em1a and, while the player is held, of the player's step.
  int32_t frame_of(EnemyObject* e) {
    run_frames(e, 1);
    return partner() != nullptr ? em1a_grab_player_step(player) : -1;
  }
  // Runs until the player is seized (false when the reach went by), then the player's first
  // held step.
  bool seized(EnemyObject* e) {
    for (int n = 0; n < 60 && partner() == nullptr && e->step <= 1; ++n) run_frames(e, 1);
    if (partner() != e) return false;
    em1a_grab_player_step(player);
    return true;
  }
  enemytest::FakeMotion motion_{grab_motions()};
};

// At difficulty 0 the hold is 50 frames of struggle before frame 232 of motion 0x5a: 50 free the
// player without damage, 49 lead to the bite, which deals 400 at frame 160 of motion 0x5b.
TEST_F(Em1aGrab, FiftyStruggleFramesBreakFreeFortyNineAreBitten) {
  for (int struggle : {50, 49}) {
    EnemyObject* e = grabbing(make(0));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(seized(e)) << struggle;
    EXPECT_EQ(em1a_words(e)->kind_timer, 50);
    EXPECT_NE(pl_block_of(player)->hit_state & 0x2u, 0u);
    EXPECT_NE(player->sphere_flags & 0x200u, 0u);
    EXPECT_NE(e->body_flags & 0x40u, 0u);
    int struggled = 0, bitten_at = -1, freed_with = -1;
    uint32_t bite_motion = 0;
    for (int n = 0; n < 800 && e->busy == 1; ++n) {
      const bool hold = e->step == 3 && struggled < struggle;
      pl_block_of(player)->input_analog_changed = hold ? 1 : 0;
      struggled += hold;
      // The frame the step sees: the controller moves on after it.
      const int32_t hp = player->hp, at = act::motion_frame(e);
      const uint32_t playing = current_motion(e);
      const bool held = partner() != nullptr;
      frame_of(e);
      if (held && partner() == nullptr) freed_with = player->state;
      if (player->hp != hp) {
        bitten_at = at;
        bite_motion = playing;
      }
    }
    EXPECT_EQ(e->busy, 0);
    EXPECT_EQ(e->body_flags & 0x40u, 0u);
    EXPECT_EQ(partner(), nullptr);
    EXPECT_EQ(pl_block_of(player)->hit_state & 0x2u, 0u);
    EXPECT_EQ(player->sphere_flags & 0x200u, 0u);
    if (struggle == 50) {
      EXPECT_EQ(player->hp, 1000) << "broke free";
      EXPECT_EQ(freed_with, 0);
    } else {
      EXPECT_EQ(player->hp, 600);
      EXPECT_EQ(bite_motion, 0x5bu);
      EXPECT_EQ(bitten_at, 160);
      EXPECT_EQ(freed_with, 19) << "the bitten player goes on to its state 19";
    }
    obj_destroy(e);
    obj_remove_marked_all();
    free_player();
    player->hp = 1000;
  }
}

// A player out of reach, or one who may not be seized, is missed.
TEST_F(Em1aGrab, MissesAPlayerOutOfReachOrNotToBeSeized) {
  struct Case {
    float distance;
    uint32_t player_hit_state;
    int32_t hp;
  } cases[] = {{200.0f, 0, 1000}, {60.0f, 0x1, 1000}, {60.0f, 0, -1}};
  for (const Case& c : cases) {
    EnemyObject* e = grabbing(make(0), c.distance);
    ASSERT_NE(e, nullptr);
    pl_block_of(player)->hit_state = c.player_hit_state;
    player->hp = c.hp;
    EXPECT_FALSE(seized(e)) << c.distance;
    EXPECT_EQ(e->step, 10);
    pl_block_of(player)->hit_state = 0;
    player->hp = 1000;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// A held player whose em1a is gone from its grab is let go on its next step: a double freed
// because its maker died, or an em1a whose grab another state replaced.
TEST_F(Em1aGrab, AHolderGoneFromItsGrabLetsThePlayerGo) {
  for (bool double_freed : {true, false}) {
    EnemyObject* maker = make(0, Vec4{kX, 0, kZ, 1});
    ASSERT_NE(maker, nullptr);
    EnemyObject* e = maker;
    if (double_freed) {
      maker->hp = 1000;
      hit_on(maker, 0, 0x1, 3);
      em1a_hit_handler(maker);
      for (EnemyObject* o : em1as())
        if (o != maker) e = o;
      ASSERT_NE(e, maker);
      run_frames(e, 1);  // its init
    }
    ASSERT_EQ(grabbing(e), e);
    ASSERT_TRUE(seized(e));
    for (int n = 0; n < 5; ++n) ASSERT_EQ(frame_of(e), 0);
    if (double_freed) {
      maker->hp = -1;
      run_frames(e, 1);
    } else {
      enemy_state_word_set(e, 0x1);
    }
    EXPECT_EQ(em1a_grab_player_step(player), 1) << double_freed;
    EXPECT_EQ(partner(), nullptr);
    EXPECT_EQ(player->state, 0) << "ended with 0";
    EXPECT_EQ(pl_block_of(player)->hit_state & 0x2u, 0u);
    EXPECT_EQ(player->sphere_flags & 0x200u, 0u);
    for (EnemyObject* o : em1as()) obj_destroy(o);
    obj_remove_marked_all();
    free_player();
  }
}

}  // namespace
