// The breakables: containers and props that shatter on a hit, their pieces' flight, floor
// bounces and fades, the blows they ignore, their drops and the flags that keep them broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "shatter_world.h"

namespace {

using shattertest::kAt;
using shattertest::kFloorY;
using shattertest::Shatter;
using sotest::FrameRecord;
using sotest::KindCase;

// The same container is broken twice, first with nothing beneath it so that only the timers end
// its states, then over a floor so that the landings end the flight early.
TEST_F(Shatter, SmallContainerFliesAtMost120FramesThenFades65) {
  KindCase c = at_floor(0x16);
  c.keys[0] = 700;
  GameObject* o = place(c, shell(4, 4));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  EXPECT_EQ(o->target_class, 2);
  strike(o);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(f[0].state, 1);
  // Key 0 is the flag the break sets. The record lists the flags set on that frame, so this also
  // shows that no other flag is touched.
  EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{700});
  ASSERT_EQ(f[0].sounds.size(), 1u);
  EXPECT_EQ(f[0].sounds[0].id, 0x1705u);
  EXPECT_NE(model_part(o->model.get(), 0)->flags & kPartHidden, 0u);
  // Masking with both bits and comparing with 0x8 checks two things at once: the fragment part is
  // no longer hidden and its 0x8 bit is set.
  EXPECT_EQ(model_part(o->model.get(), 1)->flags & (kPartHidden | 0x8), 0x8u);
  // No floor: the flight runs its 120 frames, the fade its 65 (alpha 128 down to 0 by 2); the
  // last of each ends it.
  f = run(o, 400);
  // The break frame was run before these records, and indices start at zero. So f[119] is the
  // 120th flight frame and already shows state 2, and f[184] is the 65th fade frame, on which the
  // object leaves its main routine.
  EXPECT_EQ(first_state(f, 2), 120 - 1);
  EXPECT_EQ(end_frame(f), 120 + 65 - 1);
  // A floor under it: every fragment lands three times and the fade starts on that frame.
  progress_init();
  floor();
  // The keys are reused, so this placement relies on progress_init having cleared flag 700, which
  // the first break set. A container whose flag is already set ends on its first frame, as
  // BrokenContainerIsNotPlacedAgain shows.
  o = place(c, shell(4, 4));
  run(o, 1);
  strike(o);
  run(o, 1);
  int landed_at = -1;
  // One frame is run at a time because trigger key 1 is read from the live object, not from the
  // records. The loop stops at 119 frames, one short of the timer's end, so state 2 can only have
  // come from the landings.
  for (int i = 0; i < 119 && landed_at < 0; ++i) {
    f = run(o, 1);
    if (key(o, 1) == 3) landed_at = i;
    if (landed_at < 0) EXPECT_EQ(f[0].state, 1) << i;
  }
  ASSERT_GE(landed_at, 0) << "the fragments land before the flight time is over";
  EXPECT_EQ(o->state, 2);
  // Joint 0 is the root and not a fragment. After the break the fragments' translations are
  // compared with the floor's world height, although shell() laid them out relative to the root.
  for (uint32_t j = 1; j < 4; ++j)
    EXPECT_FLOAT_EQ(model_joint(o->model.get(), j)->local.row[3].y, kFloorY) << j;
}

TEST_F(Shatter, LargeContainerIgnoresBlowsWithFlag0x1000) {
  struct Case {
    uint32_t attack_flags;
    // 0x1001 shows that the bit counts even when others are set with it, and 0x0800 that a
    // different bit does not stop the break.
    bool breaks;
  } cases[] = {{0x1000, false}, {0x1001, false}, {0x0800, true}};
  for (const Case& k : cases) {
    progress_init();
    KindCase c = at_floor(0x18);
    c.keys[0] = 701;
    GameObject* o = place(c, shell(5, 4));
    ASSERT_NE(o, nullptr);
    run(o, 1);
    strike(o, k.attack_flags);
    std::vector<FrameRecord> f = run(o, 1);
    // The hit is consumed whether or not it breaks the container, so an ignored blow is not looked
    // at again on the next frame.
    EXPECT_EQ(o->hits_taken, 0);
    EXPECT_EQ(f[0].state, k.breaks ? 1 : 0) << std::hex << k.attack_flags;
    EXPECT_EQ(game_flag_test(701), k.breaks);
    if (k.breaks) {
      EXPECT_EQ(f[0].sounds.at(0).id, 0x1805u);
      EXPECT_EQ(model_part(o->model.get(), 1)->flags & kPartHidden, 0u) << "the base stays";
      // Without a floor the break lasts exactly 192 frames.
      f = run(o, 300);
      // Records 0 to 191 are still in the main routine and f[192] is the first outside it, so
      // there is no "- 1" here as there is for the small container.
      EXPECT_EQ(end_frame(f), 192);
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, ContainerDropsItsPickupOnlyWithKey3) {
  // The loop value serves both as key 3 and as the expected rise in the pickup count.
  for (uint16_t drop : {1, 0}) {
    progress_init();
    KindCase c = at_floor(0x16);
    c.keys[3] = drop;
    c.keys[4] = 120;
    GameObject* o = place(c, shell(3, 3));
    run(o, 1);
    // The count is taken afresh in each pass and only the difference is checked, because the
    // pickup from the first pass is not destroyed here and may still be in the world.
    const uint32_t before = obj_count(5, 0xa3, kObjMatchAny);
    strike(o);
    // Six frames are run, not one, so that a pickup made again on a later frame of the flight
    // would show in the count.
    run(o, 6);
    EXPECT_EQ(obj_count(5, 0xa3, kObjMatchAny), before + drop) << "made once";
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, BrokenContainerIsNotPlacedAgain) {
  // The flag has to be set before the object's first frame, since this is what stands for a
  // container broken on an earlier visit. An end_frame of 0 means that even the first record is
  // outside the main routine.
  game_flag_set(702);
  KindCase c = at_floor(0x17);
  c.keys[0] = 702;
  GameObject* o = place(c, shell(3, 3));
  std::vector<FrameRecord> f = run(o, 3);
  EXPECT_EQ(end_frame(f), 0);
}

TEST_F(Shatter, HitGuardDisablesTheVolumesWhileUp) {
  GameObject* o = place(at_floor(0x74), shell(4, 4));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->active, 1);
  EXPECT_EQ(v->start_radius, 60.0f);
  EXPECT_EQ(v->flags & kHitDisabled, 0u);
  // The guard drops by one each frame, and the volume follows the value after that step. From 2,
  // the first frame leaves 1 and the volume disabled, and the second leaves 0 and enables it
  // again.
  shatter_work(o)->guard = 2;
  run(o, 1);
  EXPECT_NE(v->flags & kHitDisabled, 0u) << "guard 1";
  run(o, 1);
  EXPECT_EQ(v->flags & kHitDisabled, 0u) << "guard 0";
}

TEST_F(Shatter, Prop74IgnoresSomeWeapons) {
  // The last two rows show that neither value decides alone: part kind 0x25 is ignored with attack
  // 0x9f but breaks the prop with 0x9e, and attack 0x9f from part kind 0x01 breaks it too.
  struct Case {
    uint8_t part_kind, attack_id;
    bool breaks;
  } cases[] = {{0x29, 0x00, false},
               {0x06, 0x9e, false},
               {0x25, 0x9f, false},
               {0x25, 0x9e, true},
               {0x01, 0x9f, true}};
  auto* weapon = emu::console_static<GameObject>(1);
  for (const Case& k : cases) {
    progress_init();
    KindCase c = at_floor(0x74);
    c.keys[0] = 703;
    GameObject* o = place(c, shell(4, 4));
    run(o, 1);
    *weapon = GameObject{};
    weapon->class_id = 4;
    weapon->kind = k.part_kind;
    strike(o);
    // strike() fills in only the hit count and the attack flags, so the attacker and attack id are
    // added by hand before the next frame reads the blow.
    o->last_hit.attacker = weapon;
    o->last_hit.attack_id = k.attack_id;
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.breaks ? 1 : 0) << int(k.part_kind) << " " << int(k.attack_id);
    EXPECT_EQ(game_flag_test(703), k.breaks);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, PieceOverAMovingGroupTurnsBackEveryFifthFrame) {
  floor(0x10000003);  // the floor is a moving group's
  GameObject* o = place(at_floor(0x6a), shell(2, 2));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  strike(o);
  run(o, 2);  // the piece's sample is taken on its own frames
  // This is a reference into the object's work area, so p shows the new velocity after each later
  // run.
  const ShatterPiece& p = shatter_work(o)->pieces[0];
  std::vector<int> turns, z_turns;
  float vx = p.velocity[0], vz = p.velocity[2];
  // A turn is found by comparing signs, and zero would pass for positive, so both components must
  // start away from zero.
  ASSERT_NE(vx, 0.0f);
  ASSERT_NE(vz, 0.0f);
  for (int i = 0; i < 15; ++i) {
    run(o, 1);
    if ((p.velocity[0] < 0) != (vx < 0)) turns.push_back(i);
    if ((p.velocity[2] < 0) != (vz < 0)) z_turns.push_back(i);
    vx = p.velocity[0];
    vz = p.velocity[2];
  }
  // The spacing loop below compares neighbouring turns and would check nothing with fewer than two
  // of them.
  ASSERT_GE(turns.size(), 2u);
  EXPECT_EQ(z_turns, turns) << "x and z turn together";
  for (size_t t = 1; t < turns.size(); ++t) EXPECT_EQ(turns[t] - turns[t - 1], 5);
}

TEST_F(Shatter, ModelWithMoreJointsThanRecordsBreaksCleanly) {
  // The root takes no piece record, so joints 1 to kShatterPieces use up all the records and the
  // last five joints are left without one.
  constexpr uint32_t kJoints = kShatterPieces + 6;
  Model* m = shell(3, kJoints);
  GameObject* o = place(at_floor(0x6a), m);
  ASSERT_NE(o, nullptr);
  run(o, 1);
  strike(o);
  run(o, 30);
  // The joint that takes the last record has its type byte changed to 8. The joints after it must
  // keep the 1 that shell() wrote, and their resting height of 15 + 4 j, which shows that nothing
  // was written past the records.
  EXPECT_EQ(emu::to_ptr<uint8_t>(m->types)[kShatterPieces], 8);
  for (uint32_t j = kShatterPieces + 1; j < kJoints; ++j) {
    EXPECT_EQ(emu::to_ptr<uint8_t>(m->types)[j], 1) << j;
    const Vec4& t = model_joint(m, j)->local.row[3];
    EXPECT_FLOAT_EQ(t.y, 15.0f + 4.0f * j) << j;
  }
}

TEST_F(Shatter, GlobalFlagEndsEveryProp36WithoutPieces) {
  KindCase c = at_floor(0x36);
  c.keys[0] = 704;
  GameObject* o = place(c, shell(3, 3));
  run(o, 2);
  // No blow is struck: flag 267 alone ends the prop. Its own flag 704 is still set, but the break
  // sound is not played.
  game_flag_set(267);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_TRUE(f[0].sounds.empty());
  EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{704});
  EXPECT_NE(f[0].routine, kRoutineMain);
}

TEST_F(Shatter, BrokenProp53StaysAsItsBase) {
  game_flag_set(705);
  KindCase c = at_floor(0x53);
  c.keys[0] = 705;
  GameObject* o = place(c, shell(5, 4));
  std::vector<FrameRecord> f = run(o, 3);
  // Unlike a container whose flag is set, this prop is not removed: -1 means it stayed in its main
  // routine for every record. It goes to state 255 with parts 1 and 2 hidden and the other three
  // left showing.
  EXPECT_EQ(end_frame(f), -1);
  EXPECT_EQ(f.back().state, 255);
  Model* m = o->model.get();
  for (uint32_t p = 0; p < 5; ++p)
    EXPECT_EQ((model_part(m, p)->flags & kPartHidden) != 0, p == 1 || p == 2) << p;
  strike(o);
  f = run(o, 2);
  EXPECT_EQ(f.back().state, 255) << "no longer breaks";
}

TEST_F(Shatter, RiverJarPiecesFallThroughTheFloor) {
  // The floor is loaded once for both passes, so the only difference between them is key 2.
  floor();
  for (uint16_t river : {1, 0}) {
    progress_init();
    KindCase c = at_floor(0x32);
    c.keys[2] = river;
    GameObject* o = place(c, shell(4, 4));
    ASSERT_NE(o, nullptr);
    run(o, 1);
    strike(o);
    run(o, 1);
    std::vector<FrameRecord> f = run(o, 64);
    float lowest = 1e9f;
    for (uint32_t j = 1; j < 4; ++j)
      lowest = std::min(lowest, model_joint(o->model.get(), j)->local.row[3].y);
    if (river) {
      EXPECT_LT(lowest, kFloorY - 100.0f) << "falls freely";
      EXPECT_EQ(first_state(f, 2), -1);
      f = run(o, 200);
      // These records carry on from the 64 above, in which state 2 never appeared. Index 0 is
      // therefore the 65th frame after the break frame, and f[65] is the first record after 65
      // frames of fading.
      EXPECT_EQ(first_state(f, 2), 0) << "64 flight frames";
      EXPECT_EQ(end_frame(f), 65) << "then 65 fade frames";
    } else {
      EXPECT_GE(lowest, kFloorY) << "stops on the floor";
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, JarIgnoresBlowsWithFlag0x1000) {
  KindCase c = at_floor(0x32);
  c.keys[0] = 706;
  GameObject* o = place(c, shell(3, 3));
  run(o, 1);
  strike(o, 0x1000);
  EXPECT_EQ(run(o, 1)[0].state, 0);
  EXPECT_FALSE(game_flag_test(706));
  // The same jar is struck again, which shows that the ignored blow left it whole and still
  // breakable.
  strike(o, 0);
  EXPECT_EQ(run(o, 1)[0].state, 1);
  EXPECT_TRUE(game_flag_test(706));
}

TEST_F(Shatter, BlockPiecesFlyAwayFromTheBlow) {
  // The table maps the blow's direction class to the axis and sign of flight: 0 is +z, 1 is -z, 2
  // is -x and 3 is +x.
  struct Case {
    uint8_t quadrant;
    int axis;
    float sign;
  } cases[] = {{0, 2, 1.0f}, {1, 2, -1.0f}, {2, 0, -1.0f}, {3, 0, 1.0f}};
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = place(at_floor(0x26), shell(4, 4));
    ASSERT_NE(o, nullptr);
    run(o, 1);
    strike(o);
    o->last_hit.direction_class = k.quadrant;
    std::vector<FrameRecord> f = run(o, 1);
    ASSERT_EQ(f[0].state, 1);
    EXPECT_EQ(f[0].sounds.at(0).id, 0x2605u);
    for (uint32_t j = 1; j < 4; ++j) {
      // Joint j flies by record j - 1, as the root has none. Multiplying by the sign lets one
      // comparison serve both ways: a velocity of -5 on x with sign -1 gives 5, which is above 4.
      const float v = shatter_work(o)->pieces[j - 1].velocity[k.axis];
      EXPECT_GT(v * k.sign, 4.0f) << int(k.quadrant) << " piece " << j;
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, BlockSetsUpNoMoreThanItsTwoVolumes) {
  // This row gives the block three hit volumes, one more than it sets up. It must be installed
  // before the object is placed, and the third volume must then stay inactive with radius 0.
  const ObjectDescriptor rows[] = {
      {5, 0x26, 3, 1, 0, 0, 0, 0, 0, 0, obj_work_size(5), kShatterWorkBytes},
      {kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  obj_descriptor_install(5, rows);
  GameObject* o = place(at_floor(0x26), shell(3, 3));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  ASSERT_EQ(o->hit_volume_count, 3);
  const float z[2] = {-100.0f, 100.0f};
  for (int i = 0; i < 2; ++i) {
    const HitVolume* v = o->hit_volumes[i].get();
    EXPECT_EQ(v->start_radius, 280.0f);
    EXPECT_EQ(v->local_start.z, z[i]);
    EXPECT_EQ(v->active, 1);
  }
  EXPECT_EQ(o->hit_volumes[2].get()->active, 0);
  EXPECT_EQ(o->hit_volumes[2].get()->start_radius, 0.0f);
}

TEST_F(Shatter, BlockIsMovedAsideDuringTheScene) {
  // During the scene the block is at 20370 on frame 4560, back at its own x of 500 one frame
  // later, and at 20520 on both 5310 and 6000. The last row shows that the frame number has no
  // effect without the scene bit.
  struct Case {
    bool scene;
    uint16_t frame;
    float x;
  } cases[] = {{true, 4560, 20370},
               {true, 4561, 500},
               {true, 5310, 20520},
               {true, 6000, 20520},
               {false, 4560, 500}};
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = place(at_floor(0x26), shell(3, 3));
    run(o, 1);
    g_System.state_b = k.scene ? 0x40000000 : 0;
    progress().event_frame = k.frame;
    run(o, 1);
    EXPECT_EQ(o->position.x, k.x) << k.scene << " " << k.frame;
    // The scene bit sits in a global, so it is cleared here to keep it from the next case and from
    // later tests.
    g_System.state_b = 0;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, HangingCrateDropsIntoPlaceOnceTheFlagBeforeItsOwnIsSet) {
  floor();
  KindCase c = at_floor(0xdc);
  c.number = 1;
  c.keys[0] = 710;
  // The crate comes to rest with its origin 60 above the floor, so it hangs at 20 + 60 + 120 = 200
  // and falls 120 to 80.
  c.position.y = kFloorY + 60.0f + 120.0f;
  GameObject* o = place(c, shell(3, 3));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = run(o, 60);
  EXPECT_EQ(f.back().position.y, c.position.y) << "hangs while flag 709 is clear";
  game_flag_set(709);
  std::vector<uint8_t> steps;
  // Sub-state 255 marks the crate at rest, and the limit of 400 frames ends the loop if it never
  // gets there. Only changes of step are kept, so {2, 1, 0} is the order of the steps and not
  // their lengths.
  for (int i = 0; i < 400 && o->sub_state != 255; ++i) {
    f = run(o, 1);
    if (steps.empty() || steps.back() != f[0].step) steps.push_back(f[0].step);
  }
  EXPECT_EQ(o->sub_state, 255);
  EXPECT_EQ(steps, (std::vector<uint8_t>{2, 1, 0})) << "two bounces";
  EXPECT_FLOAT_EQ(o->position.y, kFloorY + 60.0f);
  run(o, 10);
  EXPECT_FLOAT_EQ(o->position.y, kFloorY + 60.0f) << "rests";

  // Already down at the next visit; with flag 0 there is no flag before it and it never falls.
  struct Case {
    uint16_t flag;
    float y;
  } cases[] = {{710, c.position.y - 120.0f}, {0, c.position.y}};
  obj_destroy(o);
  obj_remove_marked_all();
  for (const Case& k : cases) {
    progress_init();
    // Here flag 709 is set before the crate is placed. With its own flag 710 it is found at 200 -
    // 120 = 80, while with flag 0 it stays at 200 even though 709 is set.
    game_flag_set(709);
    KindCase d = c;
    d.keys[0] = k.flag;
    GameObject* e = place(d, shell(3, 3));
    f = run(e, 100);
    EXPECT_FLOAT_EQ(f.back().position.y, k.y) << k.flag;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, CrateFlightEndsAfter180FramesAndOnlyTheBigCrateDrops) {
  struct Case {
    uint8_t kind;
    uint16_t key3;
    // The third row gives kind 0xea the same key 3 that makes 0xdc drop a pickup, and still
    // expects none.
    uint32_t drops, sound;
  } cases[] = {{0xdc, 1, 1, 0xdc05}, {0xdc, 0, 0, 0xdc05}, {0xea, 1, 0, 0xea05}};
  for (const Case& k : cases) {
    progress_init();
    KindCase c = at_floor(k.kind);
    c.keys[0] = 711;
    c.keys[3] = k.key3;
    c.keys[4] = 120;
    GameObject* o = place(c, shell(3, 3));
    ASSERT_NE(o, nullptr);
    run(o, 1);
    const uint32_t before = obj_count(5, 0xa3, kObjMatchAny);
    strike(o);
    std::vector<FrameRecord> f = run(o, 1);
    // The pickup is already there on the break frame itself.
    EXPECT_EQ(obj_count(5, 0xa3, kObjMatchAny), before + k.drops) << int(k.kind);
    EXPECT_EQ(f[0].sounds.at(0).id, k.sound);
    EXPECT_TRUE(game_flag_test(711));
    f = run(o, 300);
    EXPECT_EQ(first_state(f, 2), 180 - 1) << "no floor: the pieces still fly";
    EXPECT_EQ(end_frame(f), 180 + 65 - 1);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Shatter, SparklingBreakableDropsLowerAndSoundsOnePieceLanding) {
  floor();
  KindCase c = at_floor(0xee);
  c.keys[3] = 1;
  c.keys[4] = 120;
  GameObject* o = place(c, shell(5, 4));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  strike(o);
  const uint32_t before = obj_count(5, 0xa3, kObjMatchAny);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(obj_count(5, 0xa3, kObjMatchAny), before + 1);
  // The object itself has moved from 20 to -40, not only the pickup.
  EXPECT_FLOAT_EQ(o->position.y, kFloorY - 60.0f) << "the drop is made 60 lower";
  Model* m = o->model.get();
  EXPECT_EQ(model_part(m, 3)->flags & kPartHidden, 0u);
  EXPECT_NE(model_part(m, 4)->flags & kPartHidden, 0u) << "the last part is never shown";
  // The sound is counted over the whole flight and fade, so the total of one holds although
  // several pieces land.
  int landings = 0;
  f = run(o, 400);
  for (const FrameRecord& r : f)
    for (const sotest::SoundCall& s : r.sounds) landings += s.id == 0x100ee05;
  EXPECT_EQ(landings, 1);
  EXPECT_LT(first_state(f, 2), 300) << "all pieces settle before the flight time";
  EXPECT_GE(end_frame(f), 0);
}

TEST_F(Shatter, Prop6cBreaksWhenAnotherObjectSetsItsStep) {
  g_AreaState.area = 0x501;
  GameObject* o = place(at_floor(0x6c), shell(3, 3));
  ASSERT_NE(o, nullptr);
  run(o, 2);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->active, 0) << "not to be struck in area 0x501 before flag 460";
  // The condition is looked at again while the prop stands: its volume turns active on the next
  // frame without a new placement.
  game_flag_set(460);
  run(o, 1);
  EXPECT_EQ(v->active, 1);
  // No hit is given, so the break comes from the step alone.
  o->step = 1;
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_EQ(f[0].sounds.at(0).id, 0x6c05u);
  EXPECT_EQ(v->active, 0);
}

TEST_F(Shatter, EveryPropBreaksLandsItsPiecesAndEndsInTime) {
  floor();
  struct Case {
    uint8_t kind;
    // The sound is the prop's kind followed by 05, except for 0x6a, which plays the small
    // container's 0x1705.
    uint32_t sound;
    int longest;  // flight frames plus fade frames (and the idle frame between)
  } cases[] = {{0x36, 0x3605, 192 + 1},
               {0x53, 0x5305, 180 + 65},
               {0x6a, 0x1705, 120 + 65},
               {0x6c, 0x6c05, 180 + 1 + 65},
               {0x74, 0x7405, 180 + 1 + 129}};
  for (const Case& k : cases) {
    progress_init();
    KindCase c = at_floor(k.kind);
    c.keys[0] = 720;
    GameObject* o = place(c, shell(6, 6));
    ASSERT_NE(o, nullptr);
    run(o, 2);
    strike(o);
    std::vector<FrameRecord> f = run(o, 1);
    ASSERT_EQ(f[0].state, 1) << int(k.kind);
    EXPECT_EQ(f[0].sounds.at(0).id, k.sound);
    EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{720});
    // Floors are tested every other frame, so a piece may sink one frame's fall before it is
    // put back; at the end every piece lies on the floor, none has fallen on through it.
    float lowest = 0.0f;
    int frames = 0;
    // The height is read before each frame is run, because the model may be gone once the object
    // ends. Starting again from 1e9 each time means that the value left after the loop is the
    // lowest piece on the last frame the object was alive.
    for (; frames < 600 && obj_is_valid(o) && o->routine == kRoutineMain; ++frames) {
      Model* m = o->model.get();
      lowest = 1e9f;
      for (uint32_t j = 2; j < 6; ++j) lowest = std::min(lowest, model_joint(m, j)->local.row[3].y);
      run(o, 1);
    }
    EXPECT_LE(frames, k.longest) << int(k.kind);
    EXPECT_GE(lowest, kFloorY - 20.0f) << int(k.kind) << ": the pieces stop on the floor";
    EXPECT_LE(lowest, kFloorY + 30.0f) << int(k.kind) << ": the pieces came down";
    // The prop may already have removed itself when its fade ended, so it is destroyed only if it
    // is still valid.
    if (obj_is_valid(o)) obj_destroy(o);
    obj_remove_marked_all();
  }
}

}  // namespace
