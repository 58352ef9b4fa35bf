/*
 * Runs parts frame by frame through part_dispatch, which steps them from init to main, end and
 * free, and checks the windows that open their attacks and effects. An attack window needs a
 * motion bit, a usable owner and a row in the attack table; an effect window waits while the owner
 * is busy. Both remember in the part what they did on earlier frames, so the order of calls within
 * a test matters.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/object_code.h"
#include "part_world.h"

namespace {

using parttest::kBare;
using parttest::kHigh;
using parttest::kLow;
using parttest::part_volumes;
using parttest::PartWorld;

// What the installed companion hook returns; at file scope because the hook captures nothing.
uint32_t g_companion = 0;

class PartRoutines : public PartWorld {
 protected:
  // Both volumes of the part switched on.
  static void arm(GameObject* p) {
    for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->active = 1;
  }
  static Model* bare_model() {
    Model* m = emu::console_static<Model>(1);
    *m = Model{};
    return m;
  }
  // An attack table in console memory, ended by id 0xff.
  static AttackRecord* table(std::initializer_list<uint32_t> ids) {
    // One record more than the ids, for the end mark that stops a lookup of an id the table does
    // not have.
    auto* t = emu::console_static<AttackRecord>(uint32_t(ids.size()) + 1);
    uint32_t i = 0;
    for (uint32_t id : ids) {
      t[i] = AttackRecord{id, 0, int32_t(10 * (i + 1))};  // row n does 10 n
      ++i;
    }
    t[i].id = kAttackTableEnd;
    return t;
  }
  // Steps the part until its routine leaves `routine`, at most n frames; the frames taken.
  static uint32_t frames_in(PartObject* p, uint8_t routine, uint32_t n) {
    uint32_t f = 0;
    while (p->routine == routine && f < n) {
      part_dispatch(p);
      ++f;
    }
    return f;
  }
};

TEST_F(PartRoutines, DefaultRoutinesRunInitMainFadeAndUnlink) {
  GameObject* owner = actor(3);
  PartObject* p = attach(owner);
  // Cleared so that the two bits checked below can only have been set by the init.
  p->flags = 0;
  part_dispatch(p);  // init
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->flags & 0x0006, 0x0006);
  EXPECT_EQ(p->player_side, 1);
  EXPECT_NE(p->hit_reaction, 0u);
  part_dispatch(p);  // main: the owner is there
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_TRUE(p->part_flags & kPartHasRun);

  owner->routine = kRoutineEnd;
  obj_ring_forget(owner);  // its validity is looked up afresh
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(p->state, 0);
  part_dispatch(p);  // fade state 0: player-side, so no fade
  EXPECT_EQ(p->routine, kRoutineFree);
  EXPECT_EQ(p->flags & (kObjVisible | kObjHidden), kObjHidden);
  // Counted before the first unlink frame, since the volumes must still be held after it and come
  // back only on the second.
  const uint32_t volumes = volumes_free();
  part_dispatch(p);  // unlink: the slot first
  EXPECT_EQ(owner->children[0].get(), nullptr);
  // Of the three bits in the mask, 0x02 must be off and 0x08 and 0x10 on.
  EXPECT_EQ(p->flags & 0x001a, 0x0018);
  EXPECT_EQ(volumes_free(), volumes);
  part_dispatch(p);  // then the volumes and the object
  EXPECT_EQ(volumes_free(), volumes + part_volumes(kLow));
  obj_remove_marked_all();
  EXPECT_EQ(parts_listed(), 0u);
}

TEST_F(PartRoutines, HighKindsStandStillUnderTheCompanionBitButTheirVolumesStillGoOff) {
  part_world_install({nullptr, nullptr, [] { return g_companion; }, nullptr});
  GameObject* owner = actor(2);
  PartObject* high = attach(owner, kHigh);
  PartObject* low = attach(owner, kLow);
  // Set before the first frame, so the high kind has not even had its init when it is stopped.
  g_companion = kCompanionPartsStill;
  part_dispatch(high);
  part_dispatch(low);
  EXPECT_EQ(high->routine, kRoutineInit);  // its kind did not run
  EXPECT_EQ(low->routine, kRoutineMain);
  arm(high);
  part_dispatch(high);
  EXPECT_EQ(active_volumes(high), part_volumes(kHigh));  // the owner is there

  obj_destroy(owner);
  obj_remove_marked_all();
  part_dispatch(high);
  EXPECT_EQ(high->routine, kRoutineInit);
  // The volumes are switched off for the vanished owner even though the kind's own routine is
  // still held back.
  EXPECT_EQ(active_volumes(high), 0u);
  EXPECT_FALSE(high->part_flags & kPartHasRun);

  // Once the bit is gone the part goes on where it stood: first the init it missed, then a main
  // frame that finds no owner.
  g_companion = 0;
  part_dispatch(high);
  EXPECT_EQ(high->routine, kRoutineMain);
  part_dispatch(high);  // main: the owner is gone
  EXPECT_EQ(high->routine, kRoutineEnd);
  EXPECT_FALSE(high->part_flags & kPartHasRun);  // only kinds below 112 mark their frames
}

TEST_F(PartRoutines, AMissingAttackRowKeepsTheWindowShutUntilItReopens) {
  GameObject* owner = actor(2);
  PartObject* p = attach(owner);
  AttackRecord* t = table({1, 2});
  arm(p);
  // The bit opens the window but the table has no id 5, so the volumes armed above go off and the
  // latch records that the lookup was made.
  EXPECT_FALSE(part_hit_window(p, 0x80000000, 0x80000000, t, 5));
  EXPECT_EQ(active_volumes(p), 0u);
  t[1].id = 5;  // a lookup now would find it
  // Bit 0x80000000 is still set, so this is the same window and the table is not searched again,
  // even though row 2 would now match.
  EXPECT_FALSE(part_hit_window(p, 0x80000001, 0x80000000, t, 5));
  EXPECT_EQ(active_volumes(p), 0u);
  EXPECT_EQ(p->attack_latch, 1);
  // 0x1 lacks the window's bit; this closes it and clears the latch, which allows a new lookup.
  EXPECT_FALSE(part_hit_window(p, 0x1, 0x80000000, t, 5));  // closed
  EXPECT_EQ(p->attack_latch, 0);
  EXPECT_TRUE(part_hit_window(p, 0x80000000, 0x80000000, t, 5));
  EXPECT_EQ(active_volumes(p), part_volumes(kLow));
  // Id 5 now stands in the second row, which does 10 * 2 = 20.
  EXPECT_EQ(p->attack.damage, 20);
  EXPECT_FALSE(part_hit_window(p, 0, 0x80000000, t, 5));
  EXPECT_EQ(active_volumes(p), 0u);
}

TEST_F(PartRoutines, AttackWindowStaysShutForADisarmedOrMissingOwner) {
  GameObject* owner = actor(1);
  PartObject* p = attach(owner);
  AttackRecord* t = table({5});
  // With this bit the owner's parts may not strike, even though the keys have each bit set.
  static_cast<ActorObject*>(owner)->actor_flags = 0x100;
  EXPECT_FALSE(part_hit_window(p, ~0u, 0x80000000, t, 5));
  static_cast<ActorObject*>(owner)->actor_flags = 0;
  // Opens with the same keys, so the refusal before it did not latch as a missing row does.
  EXPECT_TRUE(part_hit_window(p, ~0u, 0x80000000, t, 5));
  obj_destroy(owner);
  obj_remove_marked_all();
  // The window was open when the owner vanished, so the call also has to switch the volumes off.
  EXPECT_FALSE(part_hit_window(p, ~0u, 0x80000000, t, 5));
  EXPECT_EQ(active_volumes(p), 0u);
}

TEST_F(PartRoutines, DefaultMainOpensTheWindowFromTheOwnersMotion) {
  GameObject* owner = actor(2);
  auto* c = emu::console_static<MotionController>(1);
  owner->motion_links.motion_current = c;
  static_cast<ActorObject*>(owner)->action_code = 7;
  // Every player-side kind with volumes has code of its own: a kind of the second half runs the
  // default routines.
  PartObject* p = attach(owner, parttest::kHigh);
  p->attack_table = table({7});
  part_dispatch(p);
  // With the top two bits set, one frame both opens the attack window, whose row 7 matches the
  // owner's action code, and raises effect_flag.
  c->prev_event = 0xC0000000;
  part_dispatch(p);
  EXPECT_EQ(active_volumes(p), part_volumes(parttest::kHigh));
  EXPECT_EQ(p->effect_flag, 1);
  c->prev_event = 0;
  // Hit stop makes the owner busy, which is noted in effect_state even on a frame whose windows
  // are closed.
  owner->hit_stop = 3;
  part_dispatch(p);
  EXPECT_EQ(active_volumes(p), 0u);
  EXPECT_EQ(p->effect_flag, 0);
  EXPECT_EQ(p->effect_state & kPartOwnerBusy, kPartOwnerBusy);
}

TEST_F(PartRoutines, EffectWindowsWaitForABusyOwnerAndSpawnOncePerWindow) {
  GameObject* owner = actor(2);
  PartObject* p = attach(owner);
  EXPECT_TRUE(part_effect_window(p, 0x10, 0x10, 3, 1, 0));
  EXPECT_EQ(p->effect_state, kPartEffectSpawned);
  // The window is still open on this second call, and the spawned bit keeps it from spawning
  // again.
  EXPECT_TRUE(part_effect_window(p, 0x10, 0x10, 3, 1, 0));
  EXPECT_EQ(p->effect_state, kPartEffectSpawned);

  owner->hit_stop = 1;
  // A busy owner shuts the window for the moment but leaves the spawned bit, so the effect is not
  // repeated when the owner moves on.
  EXPECT_FALSE(part_effect_window(p, 0x10, 0x10, 3, 1, 0));
  EXPECT_EQ(p->effect_state, kPartEffectSpawned | kPartOwnerBusy);
  owner->hit_stop = 0;
  // This bit makes the next call count as busy and is used up by it: it is gone from the state
  // after one call.
  p->effect_state |= kPartForceBusy;
  EXPECT_FALSE(part_effect_window2(p, 0x10, 0x10, 9, 3, 0));  // busy once
  EXPECT_EQ(p->effect_state, kPartEffectSpawned | kPartOwnerBusy);
  EXPECT_TRUE(part_effect_window2(p, 0x10, 0x10, 9, 3, 0));
  EXPECT_EQ(p->effect_state, kPartEffectSpawned);

  // The keys have 0x10 but the window wants 0x20. Closing clears the whole state, so the next
  // window may spawn again.
  EXPECT_FALSE(part_effect_window(p, 0x10, 0x20, 3, 1, 0));  // closed
  EXPECT_EQ(p->effect_state, 0);
  // The window counts as open although nothing is spawned, so the return value alone does not tell
  // whether an effect was made.
  EXPECT_TRUE(part_effect_window(p, 0x20, 0x20, 46, 1, 0));  // no trails for kind 46
  EXPECT_EQ(p->effect_state, 0);
  EXPECT_TRUE(part_effect_window2(p, 0x20, 0x20, 9, 31, 0));  // nor glows for 31
  EXPECT_EQ(p->effect_state, 0);
  EXPECT_EQ(p->effect_flag, 0);
  EXPECT_TRUE(part_effect_window(p, 0x20, 0x20, 0, 1, 0));  // effect 0: the flag only
  EXPECT_EQ(p->effect_flag, 1);
  EXPECT_TRUE(part_effect_window2(p, 0x20, 0x20, 12, 12, 0));
  EXPECT_EQ(p->effect_state, 0);
  EXPECT_FALSE(part_effect_window2(p, 0, 0x20, 12, 12, 0));
  EXPECT_EQ(p->effect_flag, 0);
}

TEST_F(PartRoutines, FadeEndsBySixteenBlendedFramesOrAtOnce) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint16_t flags;
    bool model;
    uint32_t blended;      // frames of state 1
    uint16_t flags_after;  // of visible and hidden
  } cases[] = {
      {"enemy-side kind with a model fades", kHigh, kObjCameraTest | kObjVisible, true, 16,
       kObjVisible},
      {"player-side kind vanishes", kLow, kObjCameraTest | kObjVisible, true, 0, kObjHidden},
      {"enemy-side kind without a model ends", kHigh, kObjCameraTest | kObjVisible, false, 0,
       kObjVisible},
      {"part not camera-tested is hidden", kHigh, kObjVisible, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = part(c.kind);
    // Its own owner, so the part does not depend on another object being there.
    p->owner = p;
    Model* m = c.model ? bare_model() : nullptr;
    p->model = m;
    part_dispatch(p);  // init
    // Armed after the init, so that the first frame of the end routine has volumes to switch off.
    arm(p);
    p->flags = c.flags;
    p->routine = kRoutineEnd;
    p->state = 0;
    part_dispatch(p);  // state 0
    EXPECT_EQ(active_volumes(p), 0u);
    if (m) EXPECT_TRUE(m->flags & kModelFlagWorldFrozen);
    uint32_t blended = 0;
    // The limit of 40 keeps the test from hanging if the part stays in state 1.
    while (p->routine == kRoutineEnd && p->state == 1 && blended < 40) {
      // The fade starts at 128 and loses 8 a frame: 120 after one frame, 8 before the sixteenth
      // and last.
      EXPECT_EQ(p->fade, 128 - 8 * blended);
      part_dispatch(p);
      // A frame that leaves the end routine is not counted as blended.
      if (p->routine == kRoutineEnd) ++blended;
    }
    // Parts that did not fade are already in the free routine here, and another frame would run
    // their unlink before the flags are checked.
    if (p->routine == kRoutineEnd) part_dispatch(p);  // state 2
    EXPECT_EQ(blended, c.blended);
    EXPECT_EQ(p->routine, kRoutineFree);
    EXPECT_EQ(p->flags & (kObjVisible | kObjHidden), c.flags_after);
  }
}

}  // namespace
