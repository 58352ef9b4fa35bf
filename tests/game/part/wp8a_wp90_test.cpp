// The foot soldier's thrown blade and the special enemy's chain weapon as the program's kind
// table and start-up wire them: the blade's straight throw and lob, its end on a strike, a wall,
// its thrower's end or its life; the chain's reach and slack, its owner's end, its trail by key
// bit 30 and its window on the owner's action.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_jchain.h"
#include "enemy_parts_world.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em21.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/wp8a_wp90.h"
#include "game/sound/sound_manager.h"
#include "test_model.h"

namespace {

// Runs two enemy parts in the start-up's own part world and checks them frame by frame. Blades
// makes a thrower with a placed hand, takes a blade through held() and thrown(), and steers it by
// the signal flags in the thrower's work. EnemyChain hangs a chain on an owner and drives it
// through the owner's motion events, action code and hit stop. The parts take their cues from that
// enemy, so a test changes the enemy first and then dispatches the part.
constexpr uint8_t kBlade = 0x8a, kChain = 0x90;
constexpr uint32_t kHum = 0x2f000202, kWallSound = 0x2b000202;
constexpr uint8_t kHand = 12;
const Vec4 kHandAt{0, 100, 100, 1};

class Blades : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    ASSERT_NE(asset_new(4, kBlade, 0, 0), nullptr);  // what the blade's model is built from
    thrower = make(2, 0x21);
    ASSERT_NE(thrower, nullptr);
    ASSERT_NE(thrower->extra_work.get(), nullptr);
    thrower->routine = kRoutineMain;
    // Joint 12 must exist, so the model needs 13 joints. Row 3 of the joint's world matrix is its
    // place, and the blade leaves from there.
    thrower->model = test::test_model(1, kHand + 1);
    model_world_matrix(thrower->model.get(), kHand)->row[3] = kHandAt;
  }
  void TearDown() override {
    // A test may have loaded a stage, whose walls must not reach the next test.
    collision_world_reset();
    EnemyParts::TearDown();
  }
  Em21KindWork& signals() { return *reinterpret_cast<Em21KindWork*>(thrower->extra_work.get()); }
  // A blade in the thrower's hand, through its first frame, its target at `target`.
  PartObject* held(const Vec4& target) {
    PartObject* p = part_spawn(thrower, kBlade, 0xfe, 0, 0, 1);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->owner = thrower;
    p->model = test::test_model(1, 1);
    // The thrower's move_vel carries the point to throw at here, not a speed, and is set before
    // the blade runs its first frame.
    enemy_of(thrower)->move_vel = target;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  // A blade released at the target: through its release frame, flying.
  PartObject* thrown(const Vec4& target) {
    PartObject* p = held(target);
    if (p == nullptr) return nullptr;
    // A release takes two frames: the blade sees the flag in the first and leaves the hand in the
    // second, which already moves it one step.
    signals().signal_flags = kEm21SignalLoad | kEm21SignalFire;
    part_dispatch(p);  // the release bit seen
    part_dispatch(p);  // off the hand
    return p;
  }
  static bool hum_stopped(const PartObject* p) {
    const SoundManager& m = sound_manager();
    // The stop must carry this blade's address as well as the hum's id, or another blade's stop
    // would pass for it.
    for (uint32_t i = 0; i < m.stop_count; ++i)
      if (m.stops[i].id == kHum && m.stops[i].param == emu::to_addr(p)) return true;
    return false;
  }
  GameObject* thrower = nullptr;
};

TEST_F(Blades, ANearThrowFliesStraightAndAFarOneLobsUnderItsFall) {
  // Throws of 700 and 800 fly level. At 1000 the climb is 6.25 in the release frame, then 5.91,
  // 5.57 and so on, 0.34 less each frame.
  struct Case {
    float distance;
    float rise;  // the first frame's climb
    float fall;  // taken off the climb every frame after
  } cases[] = {{700, 0, 0}, {800, 0, 0}, {1000, 6.25f, 0.34f}, {6000, 25, 0.34f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    PartObject* p = thrown(Vec4{0, kHandAt.y, kHandAt.z + c.distance, 1});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->state, 2);
    EXPECT_EQ(p->owner.get(), p) << "in flight it is its own";
    EXPECT_NEAR(p->position.y - kHandAt.y, c.rise, 1e-3f);
    EXPECT_NEAR(p->position.x, 0.0f, 1e-3f);
    float climb = c.rise;
    for (int f = 0; f < 5; ++f) {
      const Vec4 before = p->position;
      part_dispatch(p);
      climb -= c.fall;
      EXPECT_NEAR(p->position.y - before.y, climb, 1e-3f) << f;
      if (c.fall == 0) {
        EXPECT_NEAR(p->position.z - before.z, 25.0f, 1e-3f) << f;
      }
    }
    EXPECT_EQ(p->attack.id & 0xff, 10u) << "row 10 of the enemies' table";
    // The hum follows the tip (90 ahead of the blade's joint 0) every frame.
    sounds_clear();
    part_dispatch(p);
    const SoundManager& m = sound_manager();
    ASSERT_EQ(sounds(kHum), 1u);
    for (uint32_t i = 0; i < m.request_count; ++i)
      if (m.requests[i].id == kHum) {
        EXPECT_EQ(m.requests[i].flags & 0x4u, 0x4u);
        // Measured from joint 0's matrix and not from the blade's position, which is already
        // beyond z = 100.
        EXPECT_FLOAT_EQ(m.requests[i].position.z, 90.0f);
      }
    EXPECT_EQ(active_volumes(p), 2u);
    obj_destroy(p);
  }
}

TEST_F(Blades, AStrikingBladeIsGoneTheNextFrameWithoutFadingAndItsHumStops) {
  PartObject* p = thrown(Vec4{0, kHandAt.y, kHandAt.z + 700, 1});
  ASSERT_NE(p, nullptr);
  sound_manager().stop_count = 0;
  p->hits_dealt = 1;
  part_dispatch(p);
  // A strike goes straight to the free routine, past the end routine that a wall or a lost thrower
  // leads to. The frame after it takes the blade away.
  EXPECT_EQ(p->routine, kRoutineFree);
  EXPECT_TRUE(hum_stopped(p));
  part_dispatch(p);
  EXPECT_EQ(p->flags & (kObjVisible | kObjTakenAway | kObjHidden), kObjTakenAway | kObjHidden);
}

TEST_F(Blades, ABladeWhoseThrowerEndsBeforeTheReleaseVanishesAtOnce) {
  struct Case {
    const char* what;
    uint8_t routine, state;
    bool freed;
  } cases[] = {{"routine 2", kRoutineEnd, 0, false},
               {"routine 3", kRoutineFree, 0, false},
               {"state 3 of routine 1", kRoutineMain, 3, false},
               {"freed", kRoutineMain, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!obj_is_valid(thrower)) {
      thrower = make(2, 0x21);
      ASSERT_NE(thrower, nullptr);
      thrower->model = test::test_model(1, kHand + 1);
      model_world_matrix(thrower->model.get(), kHand)->row[3] = kHandAt;
    }
    // The case before may have left the thrower ending, so it is set back before a new blade is
    // made.
    thrower->routine = kRoutineMain;
    thrower->state = 0;
    PartObject* p = held(Vec4{0, 0, 700, 1});
    ASSERT_NE(p, nullptr);
    // Without the fire bit the blade is drawn but stays in the hand, where it still depends on its
    // thrower.
    signals().signal_flags = kEm21SignalLoad;
    part_dispatch(p);
    EXPECT_TRUE(p->flags & kObjVisible) << "the show bit draws it";
    sound_manager().stop_count = 0;
    thrower->routine = c.routine;
    // State 3 counts as an end although the routine is still the main one.
    thrower->state = c.state;
    if (c.freed) {
      obj_destroy(thrower);
      obj_remove_marked_all();
    }
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
    EXPECT_FALSE(p->flags & kObjVisible);
    EXPECT_TRUE(hum_stopped(p));
    obj_destroy(p);
  }
}

TEST_F(Blades, AWallEndsTheFlightWithSparksAndItsSoundAndTheLifeEndsAnUnstoppedOne) {
  stage();
  PartObject* wall = thrown(Vec4{2000, kHandAt.y, kHandAt.z, 1});
  ASSERT_NE(wall, nullptr);
  sounds_clear();
  const int frames = run_out(wall, 200);
  EXPECT_EQ(wall->routine, kRoutineEnd);
  // The blade covers 25 a frame and made its first step in the release frame, hence the 25 taken
  // off. A wall at x = 500 would be met after (500 - 25) / 25 = 19 more frames; an uneven division
  // is rounded up.
  EXPECT_EQ(frames, int(std::ceil((parttest::kWallX - 25.0f) / 25.0f)));
  EXPECT_EQ(sounds(kWallSound), 1u);
  EXPECT_LT(wall->position.x, parttest::kWallX + 25.0f);
  // Away from the wall it lives out its 180 frames.
  PartObject* free_flight = thrown(Vec4{-2000, kHandAt.y, kHandAt.z, 1});
  ASSERT_NE(free_flight, nullptr);
  EXPECT_EQ(run_out(free_flight, 400), 180);
  EXPECT_EQ(free_flight->routine, kRoutineEnd);
}

class EnemyChain : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    owner = make(2, 0x1c);
    ASSERT_NE(owner, nullptr);
    owner->routine = kRoutineMain;
    motion_of(owner);
  }
  // The chain on the owner with a 20-joint model, each joint 10 from its parent, through its
  // first frame.
  PartObject* weapon() {
    PartObject* p = part_create(owner, kChain, 0, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    constexpr uint32_t kJoints = 20;
    Model* m = test::test_model(1, kJoints);
    // Each joint has four floats, zeros and then its length of 10. Joint 0 is its own parent and
    // the others hang on the joint before them, which makes one unbranched line.
    auto* binds = static_cast<float*>(emu::console_static_bytes(kJoints * 4 * sizeof(float), 16));
    for (uint32_t j = 0; j < kJoints; ++j) {
      binds[4 * j + 0] = binds[4 * j + 1] = binds[4 * j + 2] = 0.0f;
      binds[4 * j + 3] = 10.0f;
      model_joint(m, j)->parent = uint8_t(j == 0 ? 0 : j - 1);
    }
    m->binds = emu::to_addr(binds);
    p->model = m;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  static JointChain* chain(PartObject* p) {
    return reinterpret_cast<JointChain*>(p->extra_work.get());
  }
  static void stretch(JointChain* c) {
    // Takes the length and spring of the joints and the tip away from their base values, so that a
    // return to rest can be told from no change.
    chain_blend_length(c, kChainJoints, 33.0f, 0);
    chain_blend_length(c, kChainTip, 33.0f, 0);
    chain_blend_spring(c, kChainJoints, 0.33f, 0);
    chain_blend_spring(c, kChainTip, 0.33f, 0);
  }
  static bool rested(const JointChain* c) {
    auto at_rest = [](const ChainLink& l) {
      // Equal values are not enough: a link whose blend is still flagged is not at rest, so both
      // flags must be clear too.
      return l.length == l.base_length && l.spring == l.base_spring &&
             (l.flags & (kLinkLengthBlend | kLinkSpringBlend)) == 0;
    };
    for (uint32_t j = c->first; j <= c->last; ++j)
      if (!at_rest(c->joints[j])) return false;
    return at_rest(c->tip);
  }
  GameObject* owner = nullptr;
};

TEST_F(EnemyChain, ItStartsSlackAndReachesOverTwelveFramesOnlyFromAnotherState) {
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  JointChain* c = chain(p);
  EXPECT_EQ(c->mode, kChainModeFollow);
  EXPECT_TRUE(rested(c));
  // Turning on from follow mode, or turning off, puts the chain at rest in follow mode at once.
  // Turning on from simulate or settle-follow gives settle-follow, with length and spring blending
  // over 12 frames.
  struct Case {
    uint32_t from;
    int32_t on;
    uint32_t to;
    bool at_once;
  } cases[] = {{kChainModeFollow, 1, kChainModeFollow, true},
               {kChainModeSettleFollow, 0, kChainModeFollow, true},
               {kChainModeSimulate, 1, kChainModeSettleFollow, false},
               {kChainModeSettleFollow, 1, kChainModeSettleFollow, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " on " << k.on);
    stretch(c);
    c->mode = k.from;
    wp90_trail_set(p, k.on);
    EXPECT_EQ(c->mode, k.to);
    EXPECT_EQ(rested(c), k.at_once);
    if (!k.at_once) {
      EXPECT_EQ(c->joints[c->first].length_total, 12u);
      EXPECT_EQ(c->tip.spring_total, 12u);
    }
  }
}

TEST_F(EnemyChain, AnOwnerThatIsGoneOrEndingEndsTheChain) {
  struct Case {
    const char* what;
    uint8_t routine;
    bool freed;
  } cases[] = {{"routine 2", kRoutineEnd, false},
               {"routine 3", kRoutineFree, false},
               {"freed", kRoutineMain, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!obj_is_valid(owner)) {
      owner = make(2, 0x1c);
      ASSERT_NE(owner, nullptr);
      motion_of(owner);
    }
    owner->routine = kRoutineMain;
    PartObject* p = weapon();
    ASSERT_NE(p, nullptr);
    owner->routine = c.routine;
    if (c.freed) {
      obj_destroy(owner);
      obj_remove_marked_all();
    }
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
    obj_destroy(p);
  }
}

TEST_F(EnemyChain, TheTrailRunsOnKeyBitThirtyBrighterForTheOwnersFirstNumber) {
  // Bit 30 is 0x40000000, and the current event decides: the row that has it only in before gets
  // no trail. Number 1 gets trail 2 and number 0 gets 1.
  struct Case {
    uint8_t number;
    uint32_t now, before;
    uint8_t trail;
  } cases[] = {{0, 0x40000000, 0, 1},
               {1, 0x40000000, 0, 2},
               {1, 0x40000000, 0x40000000, 2},
               {1, 0, 0x40000000, 0},
               {2, 0, 0, 0}};
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.number) << " " << std::hex << c.now);
    owner->number = c.number;
    motion_of(owner)->event = c.now;
    motion_of(owner)->prev_event = c.before;
    part_dispatch(p);
    EXPECT_EQ(p->effect_flag, c.trail);
    EXPECT_TRUE(chain(p)->flags & kChainActive);
  }
}

TEST_F(EnemyChain, ItsWindowStrikesWithTheRowOfTheOwnersActionAndHoldsUnderHitStop) {
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  auto* actor = static_cast<ActorObject*>(owner);
  // The keys go into prev_event here, where the trail test uses event. The second row closes the
  // window of action 3, so action 8 opens a new one with its own damage, 500 instead of 380. The
  // last row keeps keys and action and adds hit stop, which takes the ten volumes away.
  struct Case {
    uint8_t action;
    uint32_t keys;
    uint8_t hit_stop;
    uint32_t volumes;
    int32_t damage;
  } cases[] = {{3, 0x80000000, 0, 10, 380},
               {3, 0, 0, 0, 0},
               {8, 0x80000000, 0, 10, 500},
               {8, 0x80000000, 2, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.action) << " keys " << std::hex << c.keys);
    actor->action_code = c.action;
    actor->actor_flags = c.hit_stop != 0 ? 0x4 : 0;
    owner->hit_stop_prev = c.hit_stop;
    motion_of(owner)->prev_event = c.keys;
    part_dispatch(p);
    // The part's frame hook is run by hand after the dispatch, and the volumes are counted only
    // then.
    obj_code_call(p->frame_hook, p);
    EXPECT_EQ(active_volumes(p), c.volumes);
    if (c.damage > 0) {
      EXPECT_EQ(p->attack.damage, c.damage);
    }
  }
}

}  // namespace
