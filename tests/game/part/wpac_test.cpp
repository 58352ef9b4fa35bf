// em03's staff and ground wave: the wave's run along the floor, its strikes and its ends, the
// staff's tables by its owner's kind, its heavy hit kind by action and motion frame, and the
// spin of its rings.
#include <gtest/gtest.h>

#include "enemy_parts_world.h"
#include "game/object/object_code.h"
#include "game/part/wpac.h"

namespace {

using parttest::EnemyParts;
using parttest::kWallX;

// Fixture for the staff and the wave it sends out. The wave's effects and bursts are recorded as
// calls, and the tests read those lists to see when and where they were made.
class Staff : public EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    // The call lists are not part of the fixture, so entries from an earlier test must be dropped
    // before sizes are compared.
    em03_wave_effects_calls().clear();
    em03_wave_burst_calls().clear();
  }
  // By default the owner stands at x 100, 50 above height 0, and its yaw of 0x400 sends the wave
  // toward +x.
  ActorObject* em03(uint8_t kind = 0x03, Vec4 at = Vec4{100, 50, 100, 1}, int16_t yaw = 0x400) {
    auto* o = static_cast<ActorObject*>(make(2, kind));
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->position = at;
    o->angles.y = yaw;
    o->hp = o->hp_max = 1000;
    return o;
  }
  // Returns a wave already past its set-up, so the frames a test counts start with the first one
  // of the main routine.
  static PartObject* wave(GameObject* owner) {
    PartObject* w = wpac_spawn(owner);
    EXPECT_NE(w, nullptr);
    if (w != nullptr) part_dispatch(w);  // init
    return w;
  }
  static const StaffWork& work(const PartObject* p) {
    return *reinterpret_cast<const StaffWork*>(p->extra_work.get());
  }
};

TEST_F(Staff, TheWaveStrikesAllItPassesAndEndsOnItsHundredTwentySecondFrame) {
  ActorObject* owner = em03(0x31);
  PartObject* w = wave(owner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->part_key, 1);
  sounds_clear();
  int frames = 0;
  while (w->routine == kRoutineMain && frames < 200) {
    // Two separate hits, on the sixth and the tenth frame, show that the wave goes on after each;
    // each must also give its own strike sound.
    const bool strikes = frames == 5 || frames == 9;
    w->hits_dealt = strikes ? 1 : 0;
    part_dispatch(w);
    ++frames;
    if (strikes) {
      EXPECT_EQ(w->routine, kRoutineMain) << "striking does not stop it";
    }
  }
  EXPECT_EQ(frames, 122);
  EXPECT_EQ(w->routine, kRoutineFree) << "no fade";
  EXPECT_EQ(sounds(0x3a000302), 2u);
  EXPECT_EQ(w->attack.damage, 170) << "row 13 of the kind-0x03 table under kind 0x31 too";
  EXPECT_EQ(em03_wave_effects_calls().size(), 1u);
  // The first frame sets the wave off without moving it, so 122 frames make 121 steps of 25: 100 +
  // 3025 = 3125.
  EXPECT_NEAR(w->position.x, 100.0f + 121 * 25.0f, 1e-2);
}

TEST_F(Staff, TheWaveFollowsTheFloorButNotInAreaD09) {
  struct Case {
    const char* what;
    uint16_t area;
    float floor;
    float y;  // after its second frame
  } cases[] = {
      {"floor 30", 0x101, 30.0f, 30.0f},
      {"floor", 0x101, 0.0f, 0.0f},
      {"area 0xd09", 0xd09, 0.0f, 50.0f},
  };
  // The owner stands at height 50 in each case, so a wave that finds the floor drops to 30 or 0,
  // while in area 0xd09 it keeps the 50 it started with.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::CollisionChunkSpec spec;
    probetest::add_floor(spec, 0, 0, 2048, c.floor);
    probetest::load_chunk(spec);
    g_AreaState.area = c.area;
    PartObject* w = wave(em03());
    ASSERT_NE(w, nullptr);
    part_dispatch(w);
    part_dispatch(w);
    EXPECT_NEAR(w->position.y, c.y, 1e-3);
  }
}

TEST_F(Staff, AWallOrAGuardEndsTheWaveAtOnceWithItsBurst) {
  stage(0x100);
  PartObject* w = wave(em03());
  ASSERT_NE(w, nullptr);
  sounds_clear();
  const int frames = run_out(w, 200);
  // The first frame sets it off; the frame that crosses the wall ends it.
  EXPECT_EQ(frames, 1 + int((kWallX - 100.0f) / 25.0f) + 1);
  EXPECT_EQ(w->routine, kRoutineFree);
  EXPECT_EQ(sounds(0x38000302), 1u);
  ASSERT_EQ(em03_wave_burst_calls().size(), 1u);
  // The burst is placed on the wall's face, not at the point the step would have reached behind
  // it.
  EXPECT_NEAR(em03_wave_burst_calls()[0].at.x, kWallX, 1e-2);

  // The wall's burst is removed so that the single call expected below can only be the guard's.
  em03_wave_burst_calls().clear();
  PartObject* g = wave(em03());
  ASSERT_NE(g, nullptr);
  part_dispatch(g);
  // The guard is reported through the struck volume's flags alone, with no hit dealt. Its burst
  // points straight up.
  g->struck_volume_flags = 0x8;
  part_dispatch(g);
  EXPECT_EQ(g->routine, kRoutineFree);
  ASSERT_EQ(em03_wave_burst_calls().size(), 1u);
  EXPECT_EQ(em03_wave_burst_calls()[0].direction, (Vec4{0, 1, 0, 0}));
}

TEST_F(Staff, TheHeldStaffTakesItsOwnersTableAndItsHeavyHitKindByActionAndFrame) {
  for (uint8_t kind : {uint8_t(0x03), uint8_t(0x31)}) {
    SCOPED_TRACE(int(kind));
    ActorObject* owner = em03(kind);
    owner->motion_links.motion_current = nullptr;  // a plain controller, whose frame is set here
    PartObject* p = attach(owner, kind == 0x03 ? 0xac : 0xad);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    ASSERT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(frame(p, {0x80000000, 0}).damage, kind == 0x03 ? 180 : 230);
    struct Case {
      uint8_t action;
      int32_t motion_frame;
      uint8_t hit_kind;
    } cases[] = {{1, 61, 2}, {1, 62, 9}, {5, 62, 9}, {3, 90, 2}, {11, 0, 9}};
    // Actions 1 and 5 turn heavy (kind 9) from motion frame 62, with 61 still kind 2. Action 3
    // stays at 2 even on frame 90, and action 11 is heavy from frame 0.
    for (const Case& c : cases) {
      motion_of(owner)->frame = c.motion_frame;
      frame(p, {0, c.action});
      EXPECT_EQ(p->hit_volumes[0]->kind, c.hit_kind) << int(c.action) << " " << c.motion_frame;
    }
  }
}

TEST_F(Staff, TheRingsSpinWhileTheSpinByteIsOneAndStopWhenTheOwnerDies) {
  ActorObject* owner = em03();
  PartObject* p = attach(owner, 0xac);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  wpac_throw_mode_set(p, 1);
  // The hook is called directly, without a dispatch, so each call is exactly one turn of the
  // rings.
  for (int i = 0; i < 3; ++i) obj_code_call(p->frame_hook, p);
  EXPECT_EQ(wpac_turn_count(p), 3);
  EXPECT_EQ(work(p).ring_angles[0][2], 3 * 660);
  // The second ring turns the other way, wrapped to 12 bits: 4096 - 1980 = 2116.
  EXPECT_EQ(work(p).ring_angles[1][2], (4096 - 3 * 660) & 0xfff);
  wpac_throw_mode_set(p, 2);
  obj_code_call(p->frame_hook, p);
  EXPECT_EQ(work(p).ring_angles[0][2], 3 * 660) << "only 1 spins";
  wpac_throw_mode_set(p, 1);
  owner->hp = -1;
  // Stopping takes two calls: the first finds the owner dead and sets the mode to 0, and the next,
  // seeing that mode, clears the turn count.
  obj_code_call(p->frame_hook, p);
  EXPECT_EQ(wpac_throw_mode(p), 0);
  obj_code_call(p->frame_hook, p);
  EXPECT_EQ(wpac_turn_count(p), 0);
}

TEST_F(Staff, TheStaffEndsWithItsOwnerAndEmptiesItsOwnersSlots) {
  ActorObject* owner = em03();
  PartObject* p = attach(owner, 0xac);
  // This second part is never dispatched, so its slot can only be emptied by the staff, which
  // clears the owner's whole list and not just its own entry.
  PartObject* other = attach(owner, parttest::kHigh);
  ASSERT_TRUE(p != nullptr && other != nullptr);
  part_dispatch(p);
  owner->routine = kRoutineEnd;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(p->owner.get(), nullptr);
  for (const auto& slot : owner->children) EXPECT_EQ(slot.get(), nullptr);
}

}  // namespace
