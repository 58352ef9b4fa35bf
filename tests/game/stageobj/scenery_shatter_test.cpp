/*
 * Checks scenery that breaks up or plays a short show: a panel (0x31), a sign (0x32), a boulder
 * (0x5b) and a prop with arms (0x48). Story flags move each object from whole to broken, and flags
 * set before placement stand for an area entered after the event. A break generally takes one
 * frame to change the state and a second to launch the pieces, so the tests step past both before
 * measuring flight. Piece data is read from the object's extra work memory through casts that fit
 * one kind each, and visibility from the flags of the model's parts. Loops that wait for a state
 * are capped, so a piece that never settles fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/scroll_layer.h"
#include "game/object/obj_angle.h"
#include "game/stageobj/shatter_kinds.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// Here the second argument is a height, not the placement number that sotest::six takes. Height
// matters because the panel's pieces vanish below 1000.
KindCase six(uint8_t kind, float y = 0.0f) {
  KindCase c = sotest::six(kind);
  c.position = Vec4{0.0f, y, 0.0f, 1.0f};
  return c;
}
// Tests one part of the model. The object itself can be shown while some of its parts are hidden.
bool hidden(const GameObject* o, uint32_t part) {
  return (model_part(o->model.get(), part)->flags & kPartHidden) != 0;
}
// Views the extra work memory as PanelWork, which is valid for a kind 0x31 object only. Other
// kinds keep a different structure there.
const PanelWork* panel(const GameObject* o) {
  return reinterpret_cast<const PanelWork*>(o->extra_work.get());
}

TEST_F(StageObjWorld, PanelKeepsStepZeroThirtyFramesThenEightStepsOfThree) {
  GameObject* o = place(six(0x31), test_model(8, 3));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  game_flag_set(513);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  // One bit for each of parts 0 to 5, the panel proper. The pieces start at part 6 and own none of
  // these bits.
  EXPECT_EQ(panel(o)->own_packets, 0x3f);
  f = step(o, 56);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(f[i].sub_state, 0) << i;
  for (int k = 1; k <= 8; ++k)
    for (int i = 0; i < 3; ++i) {
      // Step k covers three frames from index 30 + 3 * (k - 1): step 1 is 30 to 32 and step 8 is
      // 51 to 53. Index 54 is then the first frame of state 2.
      EXPECT_EQ(f[30 + 3 * (k - 1) + i].sub_state, k) << k << " " << i;
      EXPECT_EQ(f[30 + 3 * (k - 1) + i].state, 1) << k << " " << i;
    }
  EXPECT_EQ(f[54].state, 2);
}

TEST_F(StageObjWorld, PanelEnteredAfterItsFlagsStartsCrackedOrBroken) {
  struct Case {
    bool shattered;
    // Flag 513 alone gives the cracked panel in state 2. With 529 as well the panel starts in
    // state 4, its own parts hidden and its pieces shown, and it takes no packets.
    uint8_t state;
    uint8_t own_packets;
  } cases[] = {{false, 2, 0x3f}, {true, 4, 0}};
  for (const Case& c : cases) {
    progress_init();
    game_flag_set(513);
    if (c.shattered) game_flag_set(529);
    GameObject* o = place(six(0x31, 1500.0f), test_model(8, 3));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 20);
    EXPECT_EQ(f[19].state, c.state) << c.shattered;
    EXPECT_EQ(panel(o)->own_packets, c.own_packets) << c.shattered;
    EXPECT_EQ(hidden(o, 0), c.shattered) << c.shattered;
    EXPECT_EQ(hidden(o, 6), !c.shattered) << c.shattered;
    // Nothing was launched: the pieces' joints stand where the model put them.
    EXPECT_FLOAT_EQ(model_joint(o->model.get(), 1)->local.row[3].y, 0.0f) << c.shattered;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// A piece hides the first frame its height is below 1000; the panel finishes once all have.
TEST_F(StageObjWorld, ShatteredPiecesHideAsTheyFallBelowOneThousand) {
  game_flag_set(513);
  // Ten parts are the six of the panel and four pieces, and five joints are the root and one for
  // each piece. Piece n is therefore part 6 + n on joint 1 + n.
  GameObject* o = place(six(0x31, 1010.0f), test_model(10, 5));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(529);
  std::vector<FrameRecord> f = step(o, 2);  // panel parts hidden, then the launch
  EXPECT_EQ(f[0].state, 3);
  EXPECT_TRUE(hidden(o, 0));
  EXPECT_FALSE(hidden(o, 6));
  const Model* m = o->model.get();
  // The joint started at height 0, so 1010 shows that the launch moved it to the object's own
  // height.
  EXPECT_FLOAT_EQ(model_joint(m, 1)->local.row[3].y, 1010.0f);
  // A launch sets the low byte of a piece's joint flags to 8. The tests with too many pieces use
  // the same mark to tell which ones were left alone.
  EXPECT_EQ(model_joint(m, 1)->flags & 0xff, 8);
  bool fell[4] = {};
  int frames = 0;
  while (o->state == 3 && frames < 400) {
    step(o, 1);
    ++frames;
    for (uint32_t n = 0; n < 4; ++n) {
      // Noted before the comparison, so hiding one frame late would fail. The note is never taken
      // back, so a piece must also stay hidden.
      if (model_joint(m, 1 + n)->local.row[3].y < 1000.0f) fell[n] = true;
      EXPECT_EQ(hidden(o, 6 + n), fell[n]) << n << " frame " << frames;
    }
  }
  EXPECT_EQ(o->state, 4);
  for (bool b : fell) EXPECT_TRUE(b);
  // The pieces start just 10 units above the limit, and this makes sure that they fell there over
  // several frames instead of being finished at once.
  EXPECT_GT(frames, 5);
}

TEST_F(StageObjWorld, PanelLaunchesOnlyThePiecesItsWorkHolds) {
  // Eight more pieces than the work memory has room for, each with a part and a joint, so a launch
  // that trusted the model's count would write past the array.
  constexpr uint32_t kPieces = kPanelPieces + 8;
  game_flag_set(513);
  GameObject* o = place(six(0x31, 1500.0f), test_model(6 + kPieces, 1 + kPieces));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(529);
  step(o, 3);
  const Model* m = o->model.get();
  // Pieces start at joint 1, so joint kPanelPieces belongs to the last piece that fits. The joint
  // after it must keep its flags and its height of 0.
  EXPECT_EQ(model_joint(m, kPanelPieces)->flags & 0xff, 8);
  EXPECT_EQ(model_joint(m, kPanelPieces + 1)->flags & 0xff, 0);
  EXPECT_FLOAT_EQ(model_joint(m, kPanelPieces + 1)->local.row[3].y, 0.0f);
  EXPECT_EQ(o->state, 3);
}

// Adds a frame() helper that returns the layer linked during that one step. The list is emptied
// first, so null means that the sign drew nothing.
class SignTest : public StageObjWorld {
 protected:
  // One frame as the system runs it: the scroll-layer list starts empty.
  const UvRect* frame(GameObject* o) {
    g_ScrollLayers = UvRectList{};
    step(o, 1);
    return g_ScrollLayers.tail.get();
  }
};

TEST_F(SignTest, EachRowShowsFiveFramesOnceTheSceneFrameIsPast141) {
  GameObject* o = place(six(0x32), test_model(6, 1));
  ASSERT_NE(o, nullptr);
  frame(o);
  EXPECT_FALSE(hidden(o, 0));
  EXPECT_TRUE(hidden(o, 1));
  game_flag_set(3074);
  progress().event_frame = 141;
  // At 141 the sign already links a layer but has not begun to count. State 0 shows that the frame
  // must be greater than 141.
  for (int i = 0; i < 3; ++i) ASSERT_NE(frame(o), nullptr);
  EXPECT_EQ(o->state, 0);
  progress().event_frame = 142;
  struct Origin {
    // Cells are 85 by 128, six to a line. Row 5 starts at 5 * 85 = 425, and row 6 wraps to u 0 on
    // the second line, at v 128.
    uint16_t u, v;
  } rows[9] = {{0, 0},   {85, 0},  {170, 0},  {255, 0},  {340, 0},
               {425, 0}, {0, 128}, {85, 128}, {170, 128}};
  for (int r = 0; r < 9; ++r)
    for (int i = 0; i < 5; ++i) {
      const UvRect* linked = frame(o);
      ASSERT_NE(linked, nullptr) << r << " " << i;
      EXPECT_EQ(linked->x, rows[r].u) << r << " " << i;
      EXPECT_EQ(linked->y, rows[r].v) << r << " " << i;
      EXPECT_EQ(linked->w, 85);
      EXPECT_EQ(linked->h, 128);
    }
  // Nine rows of five frames use up 45 frames. The next one links nothing and moves to state 4,
  // and the sign stays silent after that.
  EXPECT_EQ(frame(o), nullptr);
  EXPECT_EQ(o->state, 4);
  EXPECT_EQ(frame(o), nullptr);
}

TEST_F(SignTest, SignOfAFinishedSceneShowsItsLastRowOnceAndStops) {
  game_flag_set(3074);
  game_flag_set(3072);
  GameObject* o = place(six(0x32), test_model(6, 1));
  ASSERT_NE(o, nullptr);
  frame(o);
  const UvRect* linked = frame(o);
  ASSERT_NE(linked, nullptr);
  // This is the origin of the ninth row, (170, 128). With the scene already over, the rows before
  // it are skipped.
  EXPECT_EQ(linked->x, 170);
  EXPECT_EQ(linked->y, 128);
  EXPECT_EQ(o->state, 4);
  EXPECT_EQ(frame(o), nullptr);
}

}  // namespace

namespace {

// As with panel(), the cast is valid for one kind only, here the boulder, 0x5b.
const BoulderWork* boulder(const GameObject* o) {
  return reinterpret_cast<const BoulderWork*>(o->extra_work.get());
}

TEST_F(StageObjWorld, BoulderGoneBeforeTheAreaLoadedEndsAtOnce) {
  // The same flag the boulder sets itself when it breaks, so one that broke earlier does not come
  // back when the area is loaded again.
  game_flag_set(767);
  GameObject* o = place(six(0x5b), test_model(5, 4));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, BoulderStandsByTheSceneFrameOrInItsPlayPlace) {
  GameObject* o = place(six(0x5b), test_model(5, 4));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  // No scene is running yet, so the boulder stands in its play place and shows part 4 instead of
  // part 0.
  EXPECT_FLOAT_EQ(o->position.x, 5986.0f);
  EXPECT_FLOAT_EQ(o->position.z, 5761.0f);
  EXPECT_TRUE(hidden(o, 0));
  EXPECT_FALSE(hidden(o, 4));
  EXPECT_TRUE(hidden(o, 1));
  EXPECT_EQ(o->sphere_count, 1);
  state_word_a() |= kSAEventRuns;
  struct Case {
    uint16_t frame;
    float x, y;
    // With the scene running, the scene frame chooses the place. 221 and 300 give the same one,
    // and by 381 the boulder is back at x 5715 with a yaw.
    int16_t yaw;
  } cases[] = {{1, 5715, 500, 0}, {221, 5995, 520, 0}, {300, 5995, 520, 0}, {381, 5715, 500, 3876}};
  for (const Case& c : cases) {
    progress().event_frame = c.frame;
    step(o, 1);
    EXPECT_FLOAT_EQ(o->position.x, c.x) << c.frame;
    EXPECT_FLOAT_EQ(o->position.y, c.y) << c.frame;
    EXPECT_EQ(o->angles.y, c.yaw) << c.frame;
    EXPECT_FALSE(hidden(o, 0)) << c.frame;
    EXPECT_TRUE(hidden(o, 4)) << c.frame;
  }
  // The bit sits in a word shared beyond this object, so it is cleared by hand.
  state_word_a() &= ~kSAEventRuns;
}

// Every piece lands twice on 500, each landing turning its fall into a rise of a quarter; then
// 128 frames of fade.
TEST_F(StageObjWorld, BoulderPiecesBounceTwiceThenFade) {
  Model* m = test_model(5, 4);
  GameObject* o = place(six(0x5b), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3075);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FALSE(hidden(o, 1));
  EXPECT_TRUE(hidden(o, 4));
  EXPECT_TRUE(game_flag_test(767));
  step(o, 1);  // the launch
  const BoulderWork* w = boulder(o);
  uint8_t bounces[3] = {};
  int frames = 0;
  while (o->sub_state == 1 && frames < 600) {
    float vy_before[3];
    // The speed has to be saved before the step, because the landing overwrites it.
    for (int n = 0; n < 3; ++n) vy_before[n] = w->pieces[n].velocity[1];
    step(o, 1);
    ++frames;
    for (int n = 0; n < 3; ++n) {
      // A piece's state counts its landings, so an unchanged value means that it did not land on
      // this frame.
      if (w->pieces[n].state == bounces[n]) continue;
      // This frame it landed: on the floor, its fall turned.
      EXPECT_FLOAT_EQ(model_joint(m, 1 + n)->local.row[3].y, 500.0f) << n;
      // Gravity is added before the bounce: a fall that reaches -8 with gravity included leaves at
      // +2.
      EXPECT_NEAR(w->pieces[n].velocity[1], -0.25f * (vy_before[n] + w->pieces[n].gravity), 1e-4)
          << n;
      bounces[n] = w->pieces[n].state;
    }
  }
  for (uint8_t b : bounces) EXPECT_EQ(b, 2);
  EXPECT_EQ(o->sub_state, 2);
  EXPECT_EQ(w->fade, 128);
  f = step(o, 129);
  // The panel of 129 frames starts with the fade at 128: the first 128 stay in state 1, and the
  // last one moves on to state 2.
  EXPECT_EQ(f[127].state, 1);
  EXPECT_EQ(f[128].state, 2);
}

TEST_F(StageObjWorld, BoulderPieceAimedIntoTheClosedSectorFliesAlongItsEdge) {
  struct Case {
    int32_t aim;
    // Angles run to 4096 for a full turn. Aims of 3000 and 3300 lie inside the closed sector and
    // go to the nearer edge, about 2690 and 3510. 2000 lies outside and must stay as it is.
    int32_t low, high;  // where the direction goes
  } cases[] = {{3000, 2680, 2700}, {3300, 3500, 3520}, {2000, 2000, 2000}};
  for (const Case& c : cases) {
    progress_init();
    Model* m = test_model(3, 2);
    // Puts the single piece 100 units from the centre in the wanted direction, with sine on x and
    // cosine on z, since the launch takes its direction from where the piece stands.
    model_joint(m, 1)->local.row[3] =
        Vec4{calc_sin(c.aim) * 100.0f, 0.0f, calc_cos(c.aim) * 100.0f, 1.0f};
    GameObject* o = place(six(0x5b), m);
    ASSERT_NE(o, nullptr);
    step(o, 1);
    game_flag_set(3075);
    step(o, 2);
    const Vec4 at = model_joint(m, 1)->local.row[3];
    const float dx = at.x - o->position.x, dz = at.z - o->position.z;
    const int32_t d = angle_of_points(o->position.x, o->position.z, at.x, at.z);
    EXPECT_GE(d, c.low - 1) << c.aim;
    EXPECT_LE(d, c.high + 1) << c.aim;
    // The distance is still 100, so the launch swings the piece around the centre without pulling
    // it in or pushing it out.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 100.0f, 0.01f) << c.aim;
    const FallPiece& p = boulder(o)->pieces[0];
    // A piece with no sideways speed has no direction to compare, so the check is made only when
    // there is one.
    if (p.velocity[0] != 0.0f || p.velocity[2] != 0.0f) {
      const int32_t v = angle_of_points(0, 0, p.velocity[0], p.velocity[2]);
      EXPECT_NEAR(v, d, 2) << c.aim;
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, BoulderEndsOnTheSceneEndFlagsInAnyState) {
  for (uint32_t flag : {3077u, 3078u}) {
    progress_init();
    GameObject* o = place(six(0x5b), test_model(5, 4));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    game_flag_set(3075);
    step(o, 3);
    game_flag_set(flag);
    const std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(f[0].routine, kRoutineEnd) << flag;
    for (uint32_t p = 0; p < 5; ++p) EXPECT_TRUE(hidden(o, p)) << flag << " part " << p;
    obj_destroy(o);
    obj_remove_marked_all();
    // The boulder's own flag must outlive the object, or the boulder would stand whole again at
    // the next placement.
    EXPECT_TRUE(game_flag_test(767)) << flag;
  }
}

}  // namespace

namespace {

TEST_F(StageObjWorld, BoulderLaunchesOnlyThePiecesItsWorkHolds) {
  // Six more pieces than BoulderWork holds. The model also needs two parts and one joint that
  // belong to no piece.
  constexpr uint32_t kPieces = kBoulderPieces + 6;
  Model* m = test_model(kPieces + 2, kPieces + 1);
  GameObject* o = place(six(0x5b), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3075);
  step(o, 3);
  EXPECT_EQ(model_joint(m, kBoulderPieces)->flags & 0xff, 8);
  EXPECT_EQ(model_joint(m, kBoulderPieces + 1)->flags & 0xff, 0);
  EXPECT_EQ(o->state, 1);
}

}  // namespace

namespace {

const ArmWork* arms(const GameObject* o) {
  return reinterpret_cast<const ArmWork*>(o->extra_work.get());
}
// Builds a mask with bit d set for each active volume d. With four volumes, 0xd means that volume
// 1 is off and 0xb that volume 2 is.
uint32_t active_volumes(const GameObject* o) {
  uint32_t mask = 0;
  for (uint32_t d = 0; d < o->hit_volume_count; ++d)
    if (o->hit_volumes[d].get()->active) mask |= 1u << d;
  return mask;
}

TEST_F(StageObjWorld, ArmBrokenBeforeTheAreaLoadedIsMissingAndTheOthersStand) {
  game_flag_set(800);
  GameObject* o = place(six(0x48), test_model(26, 13));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_EQ(o->sphere_count, 3);
  EXPECT_EQ(active_volumes(o), 0xdu);
  // Each arm has three parts from 14 + 3 * arm: the whole arm, then its two pieces. Arm 1 is 17 to
  // 19, and since it broke earlier, its pieces stay hidden too. Arm 0 is 14 to 16 and still
  // stands.
  EXPECT_TRUE(hidden(o, 17));
  EXPECT_FALSE(hidden(o, 14));
  EXPECT_TRUE(hidden(o, 15));
  EXPECT_TRUE(hidden(o, 19));
  EXPECT_EQ(o->sphere_flags & 0x46, 0x44u);
  EXPECT_NE(o->frame_hook, 0u);
}

// A struck arm sets its flag, loses its volume and sphere, shows its pieces; they fly for at most
// 120 frames, then fade by 2 from 128 to below 0.
TEST_F(StageObjWorld, StruckArmBreaksFliesAndFades) {
  GameObject* o = place(six(0x48, 2000.0f), test_model(26, 13));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Stands in for a hit: the object looks at which of its own volumes was struck, so naming volume
  // 2 breaks arm 2 on the next step.
  o->last_hit.own_volume = o->hit_volumes[2];
  step(o, 1);
  EXPECT_TRUE(game_flag_test(801));
  EXPECT_FALSE(game_flag_test(800));
  EXPECT_EQ(active_volumes(o), 0xbu);
  EXPECT_TRUE(hidden(o, 20));
  EXPECT_FALSE(hidden(o, 21));
  EXPECT_FALSE(hidden(o, 22));
  EXPECT_FALSE(hidden(o, 14));
  // A reference into the live work memory, so the loops below see each change. Arm 2 owns slots 4
  // and 5, two for each arm, and the pair spins in opposite directions.
  const ArmSlot& first = arms(o)->slots[4];
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.timer, 120);
  EXPECT_LT(arms(o)->slots[4].spin[1], 0);
  EXPECT_GT(arms(o)->slots[5].spin[1], 0);
  EXPECT_EQ(arms(o)->slots[4].velocity[2], 0.0f);  // arms 0 and 2 spread along x
  EXPECT_EQ(model_joint(o->model.get(), 8)->flags & 0xff, 8);
  int flying = 0;
  while (first.status == 1 && flying < 200) {
    step(o, 1);
    ++flying;
  }
  EXPECT_LE(flying, 120);
  EXPECT_EQ(first.fade, 128);
  int fading = 0;
  while (first.status == 2 && fading < 200) {
    step(o, 1);
    ++fading;
  }
  EXPECT_EQ(fading, 66);  // 128, 126 ... 0, then the frame that finds it below 0
  EXPECT_EQ(first.status, 3);
  // Slot 0 belongs to arm 0, so breaking arm 2 must leave it at status 0.
  EXPECT_EQ(arms(o)->slots[0].status, 0);
}

TEST_F(StageObjWorld, FlagThreeThousandSeventyThreeResetsJointZeroAndIsCleared) {
  Model* m = test_model(26, 13);
  GameObject* o = place(six(0x48), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Any nonzero angle would do. It makes sure that the later 0 comes from the reset and not from
  // the model's starting pose.
  model_joint(m, 0)->angles[1] = 700;
  game_flag_set(3073);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(model_joint(m, 0)->angles[1], 0);
  // The joint's matrix is rebuilt together with its angle, so the reset shows on the same frame.
  EXPECT_FLOAT_EQ(model_joint(m, 0)->local.row[0].x, 1.0f);
  ASSERT_EQ(f[0].flags_cleared.size(), 1u);
  // The object clears the flag itself, which makes it a one-time request that can be set again
  // later.
  EXPECT_EQ(f[0].flags_cleared[0], 3073u);
}

}  // namespace
