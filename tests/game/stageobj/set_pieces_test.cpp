/*
 * Runs scripted stage objects frame by frame and checks their states, poses, sounds and collision.
 * A test describes an object with five(), creates it with place(), and lets the first step() do
 * its set-up. It then sets game flags and, for timed pieces, the event frame, and reads the record
 * that step() returns for each frame. Flags set before the first step can instead put an object
 * straight into its end pose or end it. Flags and the event frame live in shared progress state,
 * so the order of setting them and stepping matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/object/object_descriptor.h"
#include "game/record/game_record.h"
#include "game/stageobj/set_piece_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// Places the object at x = z = 0 and leaves the keys at their defaults. Tests that need another
// place or key change it before the first step.
KindCase five(uint8_t kind, uint8_t number = 0, float y = 0.0f) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  c.position = Vec4{0.0f, y, 0.0f, 1.0f};
  return c;
}
// Counts calls, not frames, so a sound started twice in one frame counts as two and fails a check
// for exactly one.
int count_sound(const std::vector<FrameRecord>& f, uint32_t id) {
  int n = 0;
  for (const FrameRecord& r : f)
    n += int(std::count_if(r.sounds.begin(), r.sounds.end(),
                           [id](const sotest::SoundCall& s) { return s.id == id; }));
  return n;
}
// Tests use a null answer as proof that an owner made no such companion, and a non-null one to get
// hold of what it made.
GameObject* only(uint8_t cls, uint8_t kind) { return obj_find_numbered(cls, kind, 0, 0); }
bool part_hidden(const GameObject* o, uint32_t p) {
  return (model_part(o->model.get(), p)->flags & kPartHidden) != 0;
}

// ---- the dropping block ----

constexpr float kBlockStart = 2043.0f + 29.0f * 5 + 10.0f;

// Moves the shared player object, which the block reads on its next step to test its quad.
void player_at(float x, float z) {
  CharacterObject& p = game_player();
  p.position = Vec4{x, 0.0f, z, 1.0f};
}

TEST_F(StageObjWorld, BlockDropsOnceWhenThePlayerWalksIntoItsQuad) {
  player_at(0.0f, 0.0f);
  GameObject* o = place(five(0x87, 0, kBlockStart), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 0);
  EXPECT_EQ(f[2].flags & kObjVisible, 0);  // not drawn until it drops
  player_at(1300.0f, 1850.0f);
  // The fall runs at a constant 29 a frame and first shows in f[1]. Forty frames leave ample time
  // to land and show that the landing sound isn't repeated.
  f = step(o, 40);
  EXPECT_EQ(count_sound(f, 0x8705), 1);
  EXPECT_EQ(count_sound(f, 0x1008705), 1);
  EXPECT_NE(f[1].flags & kObjVisible, 0);
  EXPECT_FLOAT_EQ(f[1].position.y, kBlockStart - 29.0f);
  EXPECT_FLOAT_EQ(f[2].position.y, kBlockStart - 58.0f);
  // The start height is 2043 + 145 + 10 = 2198. Five drops of 29 leave 2053 and a sixth would
  // reach 2024, so the block has to be stopped at 2043 rather than pass through it.
  for (const FrameRecord& r : f) EXPECT_GE(r.position.y, 2043.0f);
  EXPECT_FLOAT_EQ(o->position.y, 2043.0f);
  EXPECT_EQ(o->state, 4);
  // The block sets this flag itself; the test has set no flag up to here.
  EXPECT_TRUE(game_flag_test(314));
  EXPECT_EQ(o->sphere_flags & 0x46, 0x44u);
  // Down for good: it neither drops nor sounds again.
  f = step(o, 30);
  EXPECT_EQ(count_sound(f, 0x1008705), 0);
  EXPECT_FLOAT_EQ(o->position.y, 2043.0f);
}

TEST_F(StageObjWorld, BlockAlreadySeenIsShownDownOnItsFirstStep) {
  // Set before the first step, with the player outside the quad, so the flag alone must bring the
  // block down, and without a landing sound.
  game_flag_set(541);
  player_at(0.0f, 0.0f);
  GameObject* o = place(five(0x87, 0, kBlockStart), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 4);
  EXPECT_NE(f[1].flags & kObjVisible, 0);
  EXPECT_FLOAT_EQ(f[1].position.y, 2043.0f);
  EXPECT_EQ(count_sound(f, 0x1008705), 0);
}

// ---- the chained gate and its hung part ----

TEST_F(StageObjWorld, ChainedGateLowersWaitsAndTurnsOpen) {
  // Joints 1 and 12 are both read below, so the model needs at least 13 joints.
  GameObject* o = place(five(0x86), test_model(4, 13));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->sphere_count, 1);
  const ModelJoint* j1 = model_joint(o->model.get(), 1);
  const ModelJoint* j12 = model_joint(o->model.get(), 12);
  EXPECT_FLOAT_EQ(j12->local.row[3].x, 116.0f);
  EXPECT_FLOAT_EQ(j12->local.row[3].y, -249.0f);
  game_flag_set(3075);
  // Flag 3075 alone isn't enough: at event frame 414 the gate stays in state 0, and 415 is the
  // first frame that starts it.
  progress().event_frame = 414;
  EXPECT_EQ(step(o, 1)[0].state, 0);
  progress().event_frame = 415;
  // One step starts the gate and 76 move it. Joint 1 goes 1 a frame, from -116 to -40, and joint
  // 12 goes 0.5 a frame, from -249 to -211.
  std::vector<FrameRecord> f = step(o, 77);
  EXPECT_EQ(f[75].state, 1);
  EXPECT_EQ(f[76].state, 2);
  EXPECT_FLOAT_EQ(j1->local.row[3].x, -116.0f + 76.0f);
  EXPECT_NEAR(j12->local.row[3].y, -249.0f + 76 * 0.5f, 1e-3);
  // State 2 is the wait between lowering and turning; it has given way to state 3 by the 31st of
  // these frames.
  f = step(o, 32);
  EXPECT_EQ(f[30].state, 3);
  f = step(o, 223);
  EXPECT_EQ(f[221].state, 3);
  EXPECT_EQ(f[222].state, 4);
  // The played turn stops at 896, while a gate already seen is set to 900 in the next test. The
  // two end angles differ, so don't merge them into one constant.
  EXPECT_EQ(o->angles.x, 896);
  // Bit 0x1 switches the collision sphere off, so the open gate no longer blocks.
  EXPECT_NE(o->sphere_flags & 0x1, 0u);
}

TEST_F(StageObjWorld, ChainedGateSeenAtInitReachesItsEndPoseTwoFramesLater) {
  // With this flag set at the first step the gate starts in state 2, skipping the lowering, and
  // passes through 3 to 4 one frame at a time.
  game_flag_set(466);
  GameObject* o = place(five(0x86), test_model(3, 13));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_TRUE(part_hidden(o, 1) && part_hidden(o, 2) && !part_hidden(o, 0));
  EXPECT_EQ(f[1].state, 3);
  EXPECT_EQ(f[2].state, 4);
  EXPECT_EQ(o->angles.x, 900);
}

// The hung part ends with its gate, and also when the gate's slot is found holding another
// object: it never follows what is not its gate.
TEST_F(StageObjWorld, HungPartEndsWhenItsGateIsGoneOrReplaced) {
  for (bool replaced : {false, true}) {
    GameObject* gate = place(five(0x86), test_model(1, 13));
    ASSERT_NE(gate, nullptr);
    step(gate, 1);
    // The gate makes its hung part during its own first step and becomes the part's owner.
    GameObject* part = only(5, 0x85);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->owner.get(), gate);
    // The part was made by the gate and not by place(), so the test supplies the model that the
    // hanging needs.
    part->model = test_model(1, 1);
    EXPECT_EQ(step(part, 2)[1].routine, kRoutineMain);
    EXPECT_EQ(test::joint_hung_on(part->model.get(), 0, gate->model.get()), 0);
    if (replaced) {
      // Imitates a slot taken over by another object: the owner link still leads to a live object,
      // but its kind is no longer that of a gate. A check for a missing owner alone would not
      // notice.
      gate->kind = 0x97;
    } else {
      obj_destroy(gate);
      obj_remove_marked_all();
    }
    EXPECT_EQ(step(part, 1)[0].routine, kRoutineEnd);
    obj_destroy(part);
    // In the replaced case the gate is still alive and must be removed here; in the other case it
    // is already gone.
    if (replaced) obj_destroy(gate);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, SlidingPlateSlidesToThreeHundredOrSnaps) {
  GameObject* o = place(five(0x85), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // Just 2 short of the end position, so the whole slide fits into the eleven steps below.
  o->position.x = 302.0f;
  step(o, 1);
  game_flag_set(3075);
  progress().event_frame = 10;
  std::vector<FrameRecord> f = step(o, 11);
  EXPECT_EQ(f[8].state, 1);
  EXPECT_EQ(f[10].state, 2);
  EXPECT_LE(o->position.x, 300.0f);
  GameObject* p = place(five(0x85, 1), test_model(1, 1));
  // Plate number 1 starts 100 away and listens to flag 3074. It reaches 300 in a single step, so
  // this is a jump and not a quick slide.
  p->position.x = 400.0f;
  step(p, 1);
  game_flag_set(3074);
  f = step(p, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(p->position.x, 300.0f);
}

// ---- the hatches ----

TEST_F(StageObjWorld, HatchesOpenByFourAFrameOrAtOnce) {
  game_flag_set(489);  // hatch 1 already open
  GameObject* o = place(five(0xa9), test_model(1, 9));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Hatch i turns joint i + 1. The pointer is looked up on each call, so the value is that of the
  // latest step.
  auto angle = [&](uint32_t i) { return model_joint(o->model.get(), i + 1)->angles[0]; };
  EXPECT_EQ(angle(0), 0);
  EXPECT_EQ(angle(1), 256);
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 5)->local.row[3].y, 500.0f);
  game_flag_set(3073);
  step(o, 1);
  game_flag_clear(3073);  // once started it opens on
  // One step has already opened the hatch by 4, so 62 more make 63 * 4 = 252. The 64th reaches
  // 256, where it must stop.
  step(o, 62);
  EXPECT_EQ(angle(0), 252);
  step(o, 1);
  EXPECT_EQ(angle(0), 256);
  step(o, 3);
  EXPECT_EQ(angle(0), 256);
  // This flag opens hatch 2 fully in one step instead of by 4 a frame, and leaves hatch 3 closed.
  game_flag_set(3079);
  step(o, 1);
  EXPECT_EQ(angle(2), 256);
  EXPECT_EQ(angle(3), 0);
}

// ---- the pillars ----

class PillarTest : public StageObjWorld {
 protected:
  // Falls from y until its third bounce.
  GameObject* pillar(uint8_t number, float y, uint32_t parts = 6, uint32_t joints = 7) {
    // The set-up step has already run when this returns, so companions such as the glow or the lid
    // exist. A null from place() is passed on for the caller to assert.
    GameObject* o = place(five(0xaa, number, y), test_model(parts, joints));
    if (o != nullptr) step(o, 1);
    return o;
  }
  void start_fall(GameObject* o) {
    // Pillars 0 to 3 each have their own start flag, for example 3075 for number 2. Don't use this
    // helper for a higher number, which reads number 0's flags instead.
    game_flag_set(3073 + o->number);
    // The fall starts in a step taken at event frame 130. Moving on to 131 afterwards keeps later
    // steps from meeting the start condition again.
    progress().event_frame = 130;
    step(o, 1);
    progress().event_frame = 131;
  }
};

TEST_F(PillarTest, TippingPillarBouncesThreeTimesThenTipsCarryingItsGlow) {
  GameObject* o = pillar(1, 600.0f);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->sphere_count, 2);
  EXPECT_FALSE(part_hidden(o, 2));
  EXPECT_TRUE(part_hidden(o, 3));
  GameObject* glow = only(5, 0x58);
  ASSERT_NE(glow, nullptr);
  // The glow rides 80 above the pillar: 600 + 80 here, and 499 + 80 = 579 once the pillar is down.
  EXPECT_FLOAT_EQ(glow->position.y, 680.0f);
  // The keys belong to ActorObject, hence the cast.
  const uint16_t* keys = static_cast<ActorObject*>(glow)->trigger_keys;
  EXPECT_EQ(keys[0], 2339);
  EXPECT_EQ(keys[2], 416);
  EXPECT_EQ(keys[3], 1);
  start_fall(o);
  EXPECT_EQ(o->state, 1);
  std::vector<FrameRecord> f = step(o, 400);
  // Every bounce puts it on the floor; the third one starts the tip.
  const auto tipping = std::find_if(f.begin(), f.end(), [](auto& r) { return r.state == 2; });
  ASSERT_NE(tipping, f.end());
  // Landings are counted as frames at exactly the floor height 499. The + 1 includes the frame in
  // which state 2 begins, as the third landing happens there.
  EXPECT_EQ(std::count_if(f.begin(), tipping + 1, [](auto& r) { return r.position.y == 499.0f; }),
            3);
  EXPECT_EQ(f.back().state, 255);
  const int16_t hinge = model_joint(o->model.get(), 1)->angles[1];
  // The played tip is checked against a range; the snapped pose has the exact angle -1536, which
  // lies within it.
  EXPECT_LT(hinge, -1200);
  EXPECT_GT(hinge, -2048);
  EXPECT_FLOAT_EQ(glow->position.y, 579.0f);
}

TEST_F(PillarTest, SnapFlagLaysThePillarDownAndTheLidRidesOnTop) {
  GameObject* o = pillar(3, 560.0f);
  ASSERT_NE(o, nullptr);
  GameObject* lid = only(5, 0xe7);
  ASSERT_NE(lid, nullptr);
  EXPECT_NE(lid->sphere_flags & 0x1, 0u);
  EXPECT_EQ(static_cast<ActorObject*>(lid)->trigger_keys[1], 3085);
  // No fall is started. This flag alone must take the pillar to state 255 in one step, with the
  // lid 73 above it at 499 + 73 = 572.
  game_flag_set(3080);
  step(o, 1);
  EXPECT_EQ(o->state, 255);
  EXPECT_FLOAT_EQ(o->position.y, 499.0f);
  EXPECT_EQ(model_joint(o->model.get(), 1)->angles[1], -1536);
  EXPECT_FLOAT_EQ(lid->position.y, 572.0f);
}

// A carried object that ended, or whose slot holds another object, is let go and never moved.
TEST_F(PillarTest, CarriedObjectThatEndsOrIsReplacedIsLetGo) {
  for (int c = 0; c < 2; ++c) {
    GameObject* o = pillar(1, 600.0f);
    ASSERT_NE(o, nullptr);
    GameObject* glow = only(5, 0x58);
    ASSERT_NE(glow, nullptr);
    // The first pass ends the glow's routine, the second changes its kind as if the slot had been
    // reused. Either must make the pillar let go.
    if (c == 0)
      glow->routine = kRoutineEnd;
    else
      glow->kind = 0x97;
    // A marker height that carrying would overwrite, so any later move by the pillar shows up.
    glow->position.y = 42.0f;
    start_fall(o);
    step(o, 20);
    EXPECT_FLOAT_EQ(glow->position.y, 42.0f);
    // Makes the glow look valid again. A pillar that merely skipped bad frames, but kept its link,
    // would resume moving it now.
    glow->routine = kRoutineMain;
    glow->kind = 0x58;
    step(o, 5);
    EXPECT_FLOAT_EQ(glow->position.y, 42.0f) << "let go for good";
    obj_destroy(o);
    obj_destroy(glow);
    obj_remove_marked_all();
  }
}

TEST_F(PillarTest, BreakingPillarShattersAtFrame290AndEnds) {
  GameObject* o = pillar(2, 520.0f);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(only(5, 0x58), nullptr);
  EXPECT_EQ(only(5, 0xe7), nullptr);
  EXPECT_TRUE(part_hidden(o, 2));
  start_fall(o);
  step(o, 20);
  o->position.x = 1000.0f;
  // Gives joint 4 a known offset after the set-up. With the pillar moved to x = 1000, the freed
  // piece must start at 1000 + 100 = 1100.
  model_joint(o->model.get(), 4)->local.row[3] = Vec4{100.0f, 40.0f, 0.0f, 1.0f};
  // The shatter depends on the event frame and not on how long the pillar has fallen, so the test
  // can jump straight to it.
  progress().event_frame = 290;
  step(o, 1);
  EXPECT_EQ(o->state, 2);
  // Freed into the world at its rest offset, flying off at 0.05 of it.
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 4)->local.row[3].x, 1100.0f);
  EXPECT_TRUE(part_hidden(o, 0) && part_hidden(o, 1));
  EXPECT_FALSE(part_hidden(o, 3));
  EXPECT_NE(model_part(o->model.get(), 4)->flags & 0x8, 0u);
  std::vector<FrameRecord> f = run_posed(o, 1);
  // The first posed frame adds 100 * 0.05 = 5 to x.
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 4)->local.row[3].x, 1105.0f);
  f = run_posed(o, 199);
  // Counting the single posed frame above, the pieces fly for 180 frames and the pillar ends on
  // the 181st.
  EXPECT_EQ(f[178].routine, kRoutineMain);
  EXPECT_EQ(f[179].routine, kRoutineEnd);
}

TEST_F(PillarTest, SeenPillarsStartInTheirEndPose) {
  // The seen flags are 488 plus the pillar number, so 488 is for number 0 and 491 for number 3.
  // Both are set before the pillars take their first step.
  game_flag_set(488);
  game_flag_set(491);
  GameObject* broken = pillar(0, 700.0f);
  GameObject* tipped = pillar(3, 700.0f);
  ASSERT_NE(broken, nullptr);
  ASSERT_NE(tipped, nullptr);
  EXPECT_FLOAT_EQ(broken->position.y, 499.0f);
  EXPECT_FALSE(part_hidden(broken, 0));
  EXPECT_TRUE(part_hidden(broken, 1));
  EXPECT_FLOAT_EQ(tipped->position.y, 499.0f);
  EXPECT_EQ(model_joint(tipped->model.get(), 1)->angles[1], -1536);
  // A seen pillar does not fall again.
  game_flag_set(3073);
  game_flag_set(3076);
  // Flags and event frame now meet the same start condition as in start_fall(), so a pillar that
  // ignored its seen state would leave the floor.
  progress().event_frame = 130;
  step(broken, 3);
  step(tipped, 3);
  EXPECT_FLOAT_EQ(broken->position.y, 499.0f);
  EXPECT_FLOAT_EQ(tipped->position.y, 499.0f);
}

// A number past 3 has no routine of its own: it reads number 0's flags and falls and breaks.
TEST_F(PillarTest, NumberPastThreeActsAsNumberZero) {
  // This is number 0's seen flag. Number 6 must obey it and appear on the floor at 499 instead of
  // at its placed height of 700.
  game_flag_set(488);
  GameObject* o = pillar(6, 700.0f);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->position.y, 499.0f);
  EXPECT_TRUE(part_hidden(o, 1));
  EXPECT_EQ(o->sphere_count, 0);
  EXPECT_EQ(only(5, 0x58), nullptr);
}

// Creators that answer null: the owner carries on without what it would have made.
TEST_F(StageObjWorld, SetPiecesWorkWithoutTheObjectsTheyMake) {
  // Copies the table without the kinds of the hung part, the glow and the lid. The copy must be
  // complete before its data pointer is installed, since a later push_back could move the rows.
  std::vector<ObjectDescriptor> rows;
  for (const ObjectDescriptor* d = obj_descriptor_table(5); d->cls != kDescriptorEnd; ++d)
    if (d->kind != 0x85 && d->kind != 0x58 && d->kind != 0xe7) rows.push_back(*d);
  // Readers of a table stop at this end marker, and the copying loop left it out.
  rows.push_back(ObjectDescriptor{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  obj_descriptor_install(5, rows.data());
  std::vector<ObjectDescriptor> parts;
  // Does the same for the shared table, keeping class 4 rows except kind 0x76.
  for (const ObjectDescriptor* d = obj_descriptor_table(kDescriptorShared);
       d->cls != kDescriptorEnd; ++d)
    if (d->cls == 4 && d->kind != 0x76) parts.push_back(*d);
  parts.push_back(ObjectDescriptor{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  obj_descriptor_install(kDescriptorShared, parts.data());
  KindCase crusher = five(0xce, 9);
  crusher.keys[2] = 0;
  game_flag_set(483);
  GameObject* piston = place(crusher, test_model(1, 1));
  ASSERT_NE(piston, nullptr);
  step(piston, 1);
  EXPECT_EQ(piston->children[0].get(), nullptr);
  const float x = step(piston, 1)[0].position.x;
  // Two successive steps give different x values, so the piston keeps moving without its child.
  EXPECT_NE(step(piston, 1)[0].position.x, x);
  GameObject* gate = place(five(0x86), test_model(1, 13));
  GameObject* glow_pillar = place(five(0xaa, 1, 600.0f), test_model(4, 2));
  GameObject* lid_pillar = place(five(0xaa, 3, 600.0f), test_model(4, 2));
  ASSERT_TRUE(gate && glow_pillar && lid_pillar);
  step(gate, 1);
  step(glow_pillar, 1);
  step(lid_pillar, 1);
  // The piston, the gate and the two pillars make four; a fifth would mean that a companion had
  // been created after all.
  EXPECT_EQ(count(5), 4u);
  game_flag_set(3075);
  progress().event_frame = 415;
  step(gate, 2);
  EXPECT_EQ(gate->state, 1);
  // The start flags of pillars 1 and 3, again 3073 plus the number.
  game_flag_set(3074);
  game_flag_set(3076);
  progress().event_frame = 130;
  step(glow_pillar, 2);
  step(lid_pillar, 2);
  EXPECT_EQ(glow_pillar->state, 1);
  EXPECT_EQ(lid_pillar->state, 1);
}

// ---- the rubble, the rising gate, the door, the sinking pieces and the flag prop ----

TEST_F(StageObjWorld, RubbleScattersFromFrame60UntilFrame150) {
  GameObject* o = place(five(0xa0), test_model(1, 4));
  ASSERT_NE(o, nullptr);
  // Moved before the first step, because that step frees the pieces into world space: 1000 + 10 =
  // 1010.
  o->position = Vec4{1000.0f, 0.0f, 0.0f, 1.0f};
  model_joint(o->model.get(), 2)->local.row[3] = Vec4{10.0f, 20.0f, 30.0f, 1.0f};
  step(o, 1);
  const ModelJoint* piece = model_joint(o->model.get(), 2);
  EXPECT_FLOAT_EQ(piece->local.row[3].x, 1010.0f);  // freed into the world at its rest offset
  game_flag_set(3075);
  // Flag 3075 is set but frame 60 hasn't come, so three steps must leave the piece at rest.
  progress().event_frame = 59;
  step(o, 3);
  EXPECT_FLOAT_EQ(piece->local.row[3].y, 20.0f);
  progress().event_frame = 60;
  step(o, 1);
  // Velocity (6, 15, -8) from the first frame on, falling by 15 / 12 a frame.
  EXPECT_FLOAT_EQ(piece->local.row[3].x, 1016.0f);
  EXPECT_FLOAT_EQ(piece->local.row[3].y, 35.0f);
  EXPECT_FLOAT_EQ(piece->local.row[3].z, 22.0f);
  progress().event_frame = 61;
  step(o, 1);
  // The first frame moves by the full 15; gravity takes 1.25 off from the second one on, which
  // gives 35 + 13.75 = 48.75.
  EXPECT_FLOAT_EQ(piece->local.row[3].y, 35.0f + 15.0f - 1.25f);
  progress().event_frame = 150;
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, RubbleEndsOnItsFlags) {
  game_flag_set(481);
  GameObject* seen = place(five(0xa0), test_model(1, 4));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(step(seen, 1)[0].routine, kRoutineEnd);
  // Cleared so that the second rubble isn't ended at its first step; number 1 is then ended while
  // running, by flag 3076.
  game_flag_clear(481);
  GameObject* o = place(five(0xa0, 1), test_model(1, 4));
  step(o, 2);
  game_flag_set(3076);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, RisingGateRisesOneAFrameAndDropsItsSphereAtTheTop) {
  GameObject* o = place(five(0xa5), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FLOAT_EQ(o->position.y, 226.69f);
  EXPECT_EQ(o->sphere_count, 1);
  game_flag_set(3075);
  const std::vector<FrameRecord> f = step(o, 300);
  EXPECT_NEAR(f[0].position.y, 227.69f, 1e-3);
  EXPECT_NEAR(f[1].position.y, 228.69f, 1e-3);
  const auto top = std::find_if(f.begin(), f.end(), [](auto& r) { return r.state == 2; });
  ASSERT_NE(top, f.end());
  // The rise from 226.69 to 506.69 is 280 frames at 1 a frame, so the top is at index 279. One
  // frame of tolerance allows for rounding in the repeated float additions.
  EXPECT_NEAR(double(top - f.begin()), 279.0, 1.0);
  EXPECT_FLOAT_EQ(top->position.y, 506.69f);
  EXPECT_FLOAT_EQ(o->position.y, 506.69f);
  EXPECT_EQ(o->sphere_count, 0);
  // A gate already seen starts at the top without a sphere, so the way is open from its first
  // step.
  game_flag_set(475);
  GameObject* seen = place(five(0xa5, 1), test_model(1, 1));
  step(seen, 1);
  EXPECT_FLOAT_EQ(seen->position.y, 506.69f);
  EXPECT_EQ(seen->sphere_count, 0);
}

TEST_F(StageObjWorld, DoorSlidesOpenAndPiecesSinkOnTheirFlags) {
  GameObject* door = place(five(0xa6), test_model(1, 1));
  GameObject* pieces = place(five(0xa7), test_model(3, 6));
  ASSERT_TRUE(door && pieces);
  step(door, 2);
  step(pieces, 2);
  EXPECT_EQ(door->sphere_count, 2);
  EXPECT_EQ(door->sphere_flags & 0x1, 0u);
  const ModelJoint* j5 = model_joint(pieces->model.get(), 5);
  EXPECT_FLOAT_EQ(j5->local.row[3].z, 993.417f);
  EXPECT_FLOAT_EQ(j5->local.row[3].y, 467.835f);
  EXPECT_TRUE(part_hidden(pieces, 0) && part_hidden(pieces, 2));
  game_flag_set(3074);
  step(door, 1);
  EXPECT_FLOAT_EQ(door->position.z, 1300.0f);
  // The sphere is switched off in the same step as the slide to z = 1300. Unlike the rising gate,
  // the door isn't required to drop its spheres.
  EXPECT_NE(door->sphere_flags & 0x1, 0u);
  game_flag_set(318);
  step(pieces, 1);
  // The pieces sink by 20 in the first step after the flag: 467.835 - 20.
  EXPECT_FLOAT_EQ(j5->local.row[3].y, 447.835f);
}

TEST_F(StageObjWorld, FlagPropIsHiddenUntilItsFlag) {
  GameObject* o = place(five(0x97), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 3);
  // The prop is hidden through its model's flag, not by ending it, so it goes on stepping and can
  // notice its flag later.
  EXPECT_NE(o->model.get()->flags & kModelFlagHidden, 0u);
  game_flag_set(2570);
  step(o, 1);
  EXPECT_EQ(o->model.get()->flags & kModelFlagHidden, 0u);
}

}  // namespace
