// The parts of em25 to em28 and em33: the claw's and body volumes' windows and tables, the body
// volume that lives for one attack, the spit that stops with its thrower's motion, and the
// tongue that stretches 300 down, each with its own ends.
#include <gtest/gtest.h>

#include "enemy_parts_world.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpd8_wpe1.h"
#include "game/part/wpde_spawn.h"

namespace {

using parttest::EnemyParts;
using parttest::OwnerFrame;

// The helpers run a part's first dispatch before they return it, and that first call is its
// start-up. A test's next dispatch is therefore the part's first working frame, and the frame
// counts below start from there.
class Em25To33Parts : public EnemyParts {
 protected:
  ActorObject* owner_of(uint8_t kind) {
    auto* o = static_cast<ActorObject*>(make(2, kind));
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->motion_links.motion_current = nullptr;  // a plain controller
    // Called for its effect on the actor, since the result is dropped. It comes after the line
    // that clears the current motion.
    motion_of(o);
    o->model = posed_model(16);
    return o;
  }
  PartObject* part_on(GameObject* owner, uint8_t kind, uint8_t key = 0) {
    PartObject* p = attach(owner, kind);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // The key and the model go in before the dispatch below, because the start-up is the first
    // code to see them.
    p->part_key = key;
    p->model = posed_model(1);
    part_dispatch(p);
    return p;
  }
  PartObject* spit_of(ActorObject* owner) {
    PartObject* s = part_spawn(owner, 0xda, 0, 0, 0, 0);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    auto* w = reinterpret_cast<ThrownPartWork*>(s->extra_work.get());
    EXPECT_NE(w, nullptr);
    Vu0IdentityMatrix(w->matrix);
    w->velocity = Vec4{0, -6, 10, 0};
    w->owner = emu::to_addr(owner);
    // This vector is the acceleration: each step adds 0.1 to the y velocity, so -6 becomes -5.9 in
    // the first step.
    s->second_vector = Vec4{0, 0.1f, 0, 0};
    s->position = Vec4{100, 200, 100, 1};
    // Without this flag the spit ends in its next step, as the "act flag 0x4 clear" case shows, so
    // it must be set before the first dispatch.
    owner->actor_flags |= 0x4;
    part_dispatch(s);
    return s;
  }
};

// 0x80000000 is bit 31 and 0x08000000 is bit 27. The shut cases raise a bit the volume must
// ignore, which proves that it tests its own bit and not just a nonzero word. The e1 case passes
// row 7 and still expects 100, the damage of row 0.
TEST_F(Em25To33Parts, EachVolumeOpensOnItsOwnBitAndStrikesWithItsTable) {
  struct Case {
    const char* what;
    uint8_t owner, kind;
    uint32_t keys;
    uint8_t row;
    bool open;
    int32_t damage;
  } cases[] = {
      {"claw, row 4", 0x28, 0xd8, 0x80000000, 4, true, 150},
      {"claw, row 10 repeats 4", 0x28, 0xd8, 0x80000000, 10, true, 150},
      {"claw off bit 27", 0x28, 0xd8, 0x08000000, 4, false, 0},
      {"em33's claw", 0x28, 0xdb, 0x80000000, 12, true, 60},
      {"joint volume", 0x26, 0xdc, 0x80000000, 0, true, 50},
      {"body volume, row 0 always", 0x25, 0xe1, 0x80000000, 7, true, 100},
      {"body volume shut", 0x25, 0xe1, 0x40000000, 0, false, 0},
  };
  // A fresh owner and part for each case keeps an open window or a loaded row from carrying over
  // into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = part_on(owner_of(c.owner), c.kind);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->hit_volume_count, 1);
    const parttest::PartFrame f = frame(p, OwnerFrame{c.keys, c.row});
    EXPECT_EQ(f.row_loaded, c.open);
    EXPECT_EQ(f.active, c.open ? 1u : 0u);
    // With the window shut no row is loaded, so the damage has no meaning to compare.
    if (c.open) {
      EXPECT_EQ(f.damage, c.damage);
    }
  }
}

// The order of the frames matters, since one part goes through them all: state 0 while it waits,
// state 1 once bit 27 opens it, then the end routine in the first frame with the bit clear again.
TEST_F(Em25To33Parts, TheAttackVolumeLivesForOneWindowOfBit27WhileItsOwnerActs) {
  ActorObject* o = owner_of(0x28);
  o->state = 2;
  o->busy = 1;
  PartObject* p = part_on(o, 0xd9, 1);
  ASSERT_NE(p, nullptr);
  // Shut before the window: it waits.
  EXPECT_EQ(frame(p, OwnerFrame{0, 1}).routine, kRoutineMain);
  EXPECT_EQ(p->state, 0);
  const parttest::PartFrame open = frame(p, OwnerFrame{0x08000000, 1});
  EXPECT_TRUE(open.row_loaded);
  EXPECT_EQ(open.damage, 120);
  EXPECT_EQ(p->state, 1);
  // A second frame with the bit still up must not end it; the bit has to fall first.
  EXPECT_EQ(frame(p, OwnerFrame{0x08000000, 1}).routine, kRoutineMain);
  EXPECT_EQ(frame(p, OwnerFrame{0, 1}).routine, kRoutineEnd) << "the window has closed";

  // The owner stops acting: it ends at once, window or not.
  struct Case {
    uint8_t state, busy;
    bool lives;
  } cases[] = {{4, 1, true}, {2, 0, false}, {3, 1, false}};
  // Bit 27 is up in all three cases, so a closed window can't be what ends the part. With the run
  // above, states 2 and 4 keep it alive while busy is set; state 3, or busy at 0, ends it.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " " << int(c.busy));
    ActorObject* q = owner_of(0x28);
    q->state = c.state;
    q->busy = c.busy;
    PartObject* v = part_on(q, 0xd9, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(frame(v, OwnerFrame{0x08000000, 0}).routine, c.lives ? kRoutineMain : kRoutineEnd);
  }
}

TEST_F(Em25To33Parts, TheSpitStopsInTheFirstFrameItsThrowerIsPastFrame144OrStopsSpitting) {
  struct Case {
    const char* what;
    int32_t motion_frame;
    bool spitting;
    uint8_t hits_dealt;
    bool flies;
  } cases[] = {
      {"frame 144", 144, true, 0, true},
      {"frame 145", 145, true, 0, false},
      {"act flag 0x4 clear", 10, false, 0, false},
      {"it struck", 10, true, 1, false},
  };
  // The spit starts under good conditions and the case is applied afterwards, so the one dispatch
  // that follows is the first to see it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActorObject* o = owner_of(0x28);
    PartObject* s = spit_of(o);
    ASSERT_NE(s, nullptr);
    motion_of(o)->frame = c.motion_frame;
    if (!c.spitting) o->actor_flags &= ~0x4u;
    s->hits_dealt = c.hits_dealt;
    part_dispatch(s);
    EXPECT_EQ(s->routine, c.flies ? kRoutineMain : kRoutineEnd);
    if (!c.flies) continue;
    // It gains its acceleration before it moves, strikes with row 0 and swells by one.
    const auto* w = reinterpret_cast<const ThrownPartWork*>(s->extra_work.get());
    // Acceleration comes first: -6 + 0.1 = -5.9, then 200 - 5.9 = 194.1. Moving before
    // accelerating would give 194. On z nothing accelerates, so 100 + 10 = 110, and the matrix's
    // last row must carry the same position.
    EXPECT_FLOAT_EQ(w->velocity.y, -5.9f);
    EXPECT_FLOAT_EQ(s->position.y, 194.1f);
    EXPECT_FLOAT_EQ(s->position.z, 110.0f);
    EXPECT_FLOAT_EQ(w->matrix.row[3].z, 110.0f);
    EXPECT_TRUE(s->attack_found);
    EXPECT_EQ(s->attack.damage, 110);
    EXPECT_FLOAT_EQ(s->hit_volumes[0]->start_radius, 26.0f);
  }
}

TEST_F(Em25To33Parts, TheSpitLastsFifteenFramesAndStopsWhereItMeetsTheFloor) {
  ActorObject* o = owner_of(0x28);
  PartObject* s = spit_of(o);
  ASSERT_NE(s, nullptr);
  // The count leaves out the start-up dispatch. From 200 the fifteen steps drop it by 90 - 12 =
  // 78, to about 122, so it is the life that ends it here and not a floor.
  EXPECT_EQ(run_out(s, 100), 15);

  stage();
  PartObject* low = spit_of(o);
  ASSERT_NE(low, nullptr);
  // From 8 the first step goes to 8 - 5.9 = 2.1, and the second would reach 2.1 - 5.8 = -3.7. That
  // step crosses the floor, so the spit must be put back at 0.
  low->position = Vec4{100, 8, 100, 1};
  part_dispatch(low);
  part_dispatch(low);
  EXPECT_EQ(low->routine, kRoutineEnd);
  EXPECT_NEAR(low->position.y, 0.0f, 1e-3f) << "at the floor it met";
}

TEST_F(Em25To33Parts, TheTongueReachesDownTo297AndIsFreedTwentyFramesAfterStep110) {
  ActorObject* o = owner_of(0x27);
  PartObject* t = wpde_spawn(o);
  ASSERT_NE(t, nullptr);
  part_dispatch(t);  // init
  auto* w = reinterpret_cast<TongueWork*>(t->extra_work.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(t->attack_found) << "armed from the start";
  EXPECT_EQ(active_mask(t), 1u);
  // Each step lowers the end by 300 / 110, about 2.727, so after 109 steps it is at 109 * 300 /
  // 110 = 297.27 below the start.
  for (int step = 1; step <= 109; ++step) part_dispatch(t);
  EXPECT_NEAR(w->end.y, -297.27f, 0.01f);
  EXPECT_NEAR(t->hit_volumes[0]->local_end.y, -297.27f, 0.01f) << "the volume follows its end";
  // A second tongue starts at 0 and leaves the first one's end where it is.
  PartObject* other = wpde_spawn(o);
  ASSERT_NE(other, nullptr);
  part_dispatch(other);
  // The second call is the new tongue's first real step. If the two shared one end, the first
  // tongue's value would now be near 0.
  part_dispatch(other);
  EXPECT_NEAR(w->end.y, -297.27f, 0.01f);
  part_dispatch(t);  // step 110: it holds there
  // The 110th step changes the sub-state in place of moving; one more move would have brought the
  // end to -300.
  EXPECT_EQ(t->sub_state, 1);
  EXPECT_NEAR(w->end.y, -297.27f, 0.01f);
  int frames = 0;
  // The cap of 100 makes a tongue that never leaves its main routine fail the count below instead
  // of hanging the test.
  while (t->routine == kRoutineMain && frames < 100) {
    part_dispatch(t);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(t->routine, kRoutineFree);
  // Counted with the second tongue already listed, so a drop of one is the first tongue alone.
  const uint32_t before = parts_listed();
  part_dispatch(t);
  // The removal pass takes out what the dispatch before it marked, so the two calls must come in
  // this order.
  obj_remove_marked_all();
  EXPECT_EQ(parts_listed(), before - 1) << "freed at once, without a fade";
}

TEST_F(Em25To33Parts, ATongueThatStrikesSplashesWhereItStruckAndIsFreedAtOnce) {
  PartObject* t = wpde_spawn(owner_of(0x27));
  ASSERT_NE(t, nullptr);
  part_dispatch(t);
  part_dispatch(t);
  // The splash the start-up names em27's; here it records where it is asked for.
  static Vec4 splash_at;
  // Static because the lambda below captures nothing and can reach no ordinary local. A static
  // outlives the test, hence the reset.
  static int splashes;
  splashes = 0;
  ::PartWorld world{};
  world.splash_effect = [](GameObject*, const Vec4& at) {
    splash_at = at;
    ++splashes;
  };
  // Installed after the start-up and one step, so the strike is what the recorder sees.
  part_world_install(world);
  sounds_clear();
  t->hits_dealt = 1;
  t->contact_point = Vec4{10, -120, 30, 1};
  part_dispatch(t);
  EXPECT_EQ(sounds(0x12002702), 1u);
  EXPECT_EQ(splashes, 1);
  EXPECT_FLOAT_EQ(splash_at.y, -120.0f);
  EXPECT_EQ(t->routine, kRoutineFree);
  EXPECT_EQ(t->state, 1);
}

TEST_F(Em25To33Parts, TheJointVolumeEndsAfterSixtyFramesOrWithItsOwner) {
  ActorObject* o = owner_of(0x26);
  PartObject* p = part_on(o, 0xdc);
  ASSERT_NE(p, nullptr);
  // Sixty frames after the start-up dispatch, with no strike and no change in the owner.
  EXPECT_EQ(run_out(p, 200), 60);
  PartObject* q = part_on(o, 0xdc);
  ASSERT_NE(q, nullptr);
  // The next frame has bit 31 up, which would hold the window open, so the owner's routine is the
  // one reason left for the end.
  o->routine = kRoutineEnd;
  EXPECT_EQ(frame(q, OwnerFrame{0x80000000, 0}).routine, kRoutineEnd);
}

}  // namespace
