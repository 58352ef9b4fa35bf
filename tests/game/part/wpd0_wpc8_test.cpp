// The held blades and body volumes of em0f, the em13 family, em15, em16 and em1b: the blade's
// set-up by its owner's kind, its show and hide by the owner's number, the window trails spawned
// once per window, the arm blades' windows and trails, and the body volumes' last frame.
#include <gtest/gtest.h>

#include "class/c_system.h"
#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"

namespace {

using parttest::EnemyParts;
using parttest::OwnerFrame;

// Builds an owner of a given kind with owner_of, hangs a part on it with part_on, which also runs
// the part's init, and then feeds it single frames. The part takes its orders from the owner: the
// event words of this frame and the last, the action code, the number byte and the routine. The
// tests use frame() to read volumes and damage, and step() where the previous word matters, as
// when a trail may appear only as its window opens. The stream-paced bit sits in the global
// g_System, so TearDown clears it.
class HeldParts : public EnemyParts {
 protected:
  // The arms' trails are drawn from bank 24's data, which the world does not hold.
  void SetUp() override {
    EnemyParts::SetUp();
    const std::vector<uint8_t> blob =
        fixture::effect_blob({{fixture::EffectFrame{0, 250}, fixture::EffectFrame{0, 1, true}}});
    // The bank is registered by emulated address, so the blob is copied into console memory; the
    // vector itself is gone once SetUp returns.
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    ASSERT_NE(at, nullptr);
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), 24, 0, uint32_t(blob.size()));
  }
  void TearDown() override {
    g_System.state_a &= ~kStreamPaced;
    EnemyParts::TearDown();
  }
  ActorObject* owner_of(uint8_t kind) {
    auto* o = static_cast<ActorObject*>(make(2, kind));
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->motion_links.motion_current = nullptr;  // a plain controller
    motion_of(o);
    o->model = posed_model(30);
    return o;
  }
  PartObject* part_on(GameObject* owner, uint8_t kind, uint8_t key = 0) {
    PartObject* p = attach(owner, kind);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->part_key = key;
    p->model = posed_model(1);
    // Key and model are set before this dispatch, which is the part's init, so a test receives a
    // part ready for its first real frame.
    part_dispatch(p);
    return p;
  }
  // One frame with the owner's keys of this frame and of the last.
  static void step(PartObject* p, uint32_t now, uint32_t before, uint8_t row = 0) {
    GameObject* o = p->owner.get();
    // The two words together tell where a window stands: a bit only in now has just opened, one in
    // both goes on, and one only in before has just closed. They are written ahead of the dispatch
    // because the part reads its owner during it.
    motion_of(o)->event = now;
    motion_of(o)->prev_event = before;
    static_cast<ActorObject*>(o)->action_code = row;
    part_dispatch(p);
  }
  static size_t live_effects() {
    size_t n = 0;
    // An instance marked kEffectKillAfter is still linked in the list although it is about to end,
    // so it is not counted.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += !(e->flags & kEffectKillAfter);
    return n;
  }
  static constexpr uint32_t kStreamPaced = 0x40000000;
};

TEST_F(HeldParts, TheBladeTakesTheTableOfItsOwnersKind) {
  struct Case {
    uint8_t owner, kind, row;
    int32_t damage;
    uint32_t sound;
  } cases[] = {{0x13, 0xe0, 0, 180, 0x2c001302},
               {0x14, 0xd0, 34, 180, 0x2a001402},
               {0x2e, 0xdd, 0, 220, 0x2c001402}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.owner));
    PartObject* p = part_on(owner_of(c.owner), c.kind);
    ASSERT_NE(p, nullptr);
    // The top bit opens the blade's volume and the row selects the attack: row 34 under owner 0x14
    // gives 180, row 0 under owner 0x2e gives 220.
    const parttest::PartFrame f = frame(p, OwnerFrame{0x80000000, c.row});
    EXPECT_EQ(f.active, 1u);
    EXPECT_EQ(f.damage, c.damage);
    EXPECT_EQ(p->attack.param20, c.sound);
  }
}

// The owner's number works as a command: 2 hides the blade, 1 shows it and 3 leaves it as it was.
// Being visible and being able to strike are independent.
TEST_F(HeldParts, ABladeHiddenByItsOwnersNumberStillStrikesAndTheByteWaitsOutScenes) {
  ActorObject* o = owner_of(0x14);
  PartObject* p = part_on(o, 0xd0);
  ASSERT_NE(p, nullptr);
  p->flags |= kObjVisible;
  o->number = 2;
  const parttest::PartFrame f = frame(p, OwnerFrame{0x80000000, 0});
  EXPECT_FALSE(p->flags & kObjVisible);
  EXPECT_EQ(f.active, 1u) << "hidden, it still strikes";
  o->number = 1;
  frame(p, OwnerFrame{0, 0});
  EXPECT_TRUE(p->flags & kObjVisible);
  o->number = 3;
  frame(p, OwnerFrame{0, 0});
  EXPECT_TRUE(p->flags & kObjVisible) << "other values change nothing";

  // Held by an event or in a stream-paced scene, the byte is ignored.
  o->number = 2;
  // The number stays 2 from here on, so the blade would vanish in the next frame if the hold did
  // not win. Each hold is tried alone, and once both are gone the same 2 hides the blade.
  p->flags |= kObjEventHeld;
  frame(p, OwnerFrame{0, 0});
  EXPECT_TRUE(p->flags & kObjVisible);
  // The ~ operator widens its operand to int, so the cast narrows the mask back to 16 bits.
  p->flags &= uint16_t(~kObjEventHeld);
  g_System.state_a |= kStreamPaced;
  frame(p, OwnerFrame{0, 0});
  EXPECT_TRUE(p->flags & kObjVisible);
  g_System.state_a &= ~kStreamPaced;
  frame(p, OwnerFrame{0, 0});
  EXPECT_FALSE(p->flags & kObjVisible);
}

TEST_F(HeldParts, TheBladesWindowTrailIsSpawnedOncePerWindowOfBit4) {
  PartObject* p = part_on(owner_of(0x14), 0xd0);
  ASSERT_NE(p, nullptr);
  effects_clear();
  // A one-frame window.
  step(p, 0x10, 0);
  EXPECT_EQ(live_effects(), 1u);
  // effect_flag is 2 while the window is open and 0 in the frame after it, though the trail
  // already spawned lives on.
  EXPECT_EQ(p->effect_flag, 2);
  step(p, 0, 0x10);
  EXPECT_EQ(live_effects(), 1u);
  EXPECT_EQ(p->effect_flag, 0);
  // A longer one still spawns one.
  effects_clear();
  // Only this step has bit 4 new. The next two carry it in both words and must not spawn again.
  step(p, 0x10, 0);
  step(p, 0x10, 0x10);
  step(p, 0x10, 0x10);
  EXPECT_EQ(live_effects(), 1u);
  EXPECT_EQ(p->effect_flag, 2);
}

TEST_F(HeldParts, TheWeaponsStrikeWithTheirOwnersRowAndDrawOnBit30) {
  struct Case {
    uint8_t owner, kind, row;
    int32_t damage;
  } cases[] = {{0x15, 0xd4, 2, 40}, {0x16, 0xd6, 1, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    PartObject* p = part_on(owner_of(c.owner), c.kind);
    ASSERT_NE(p, nullptr);
    // 0xc0000000 sets bits 31 and 30 together, one for the strike and one for the drawing that
    // effect_flag 1 reports.
    const parttest::PartFrame f = frame(p, OwnerFrame{0xc0000000, c.row});
    EXPECT_EQ(f.damage, c.damage);
    EXPECT_EQ(p->effect_flag, 1);
    EXPECT_EQ(frame(p, OwnerFrame{0, c.row}).active, 0u);
  }
}

TEST_F(HeldParts, TheBodyVolumesStillStrikeInTheFrameTheyGoToTheirEnd) {
  ActorObject* o = owner_of(0x0f);
  PartObject* p = part_on(o, 0xe2);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 4);
  // The owner ends before the part's frame, so a single dispatch has to both send the part to its
  // end and leave its volumes set. The mask 0xf is one bit for each of the four.
  o->routine = kRoutineEnd;
  const parttest::PartFrame f = frame(p, OwnerFrame{0x80000000, 1});
  EXPECT_EQ(f.routine, kRoutineEnd);
  EXPECT_EQ(f.active, 0xfu);
  EXPECT_EQ(f.damage, 170);
}

// Arm 0 follows 0x80000000 and arm 1 follows 0x08000000. The closed cases put the arm's own bit in
// last frame's word and the other arm's bit in this one, so reading the wrong word or the wrong
// bit would open the volume.
TEST_F(HeldParts, EachArmOpensOnItsOwnBitOfThisFramesKeys) {
  struct Case {
    uint8_t key;
    uint32_t now, before;
    bool open;
  } cases[] = {
      {1, 0x08000000, 0, true},
      {1, 0x80000000, 0x08000000, false},
      {0, 0x80000000, 0, true},
      {0, 0x08000000, 0x80000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " " << std::hex << c.now);
    PartObject* p = part_on(owner_of(0x1b), 0xc8, c.key);
    ASSERT_NE(p, nullptr);
    step(p, c.now, c.before, 0x83);
    EXPECT_EQ(active_mask(p), c.open ? 1u : 0u);
    if (c.open) {
      EXPECT_EQ(p->attack.damage, 330);
    }
  }
}

// A spawn needs the work bit and a window bit that is new this frame, bit 30 for key 0 and bit 4
// for key 1. effect_flag is 2 during such a window; for key 0 it falls back to 1 in the frame
// after, with nothing spawned.
TEST_F(HeldParts, AnArmDrawsItsSwingTrailOnlyWithItsOwnersWorkBit) {
  struct Case {
    const char* what;
    uint8_t key;
    bool work_bit;
    uint32_t now, before;
    uint8_t trail;
    size_t spawned;
  } cases[] = {
      {"bit clear: standing trail only", 0, false, 0x40000000, 0, 1, 0},
      {"bit set: the window's trail", 0, true, 0x40000000, 0, 2, 1},
      {"bit set, window going on", 0, true, 0x40000000, 0x40000000, 2, 0},
      {"the window's last frame", 0, true, 0, 0x40000000, 1, 0},
      {"key 1 on bit 4", 1, true, 0x10, 0, 2, 1},
      {"key 1 not on bit 30", 1, true, 0x40000000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActorObject* o = owner_of(0x1b);
    PartObject* p = part_on(o, 0xc8, c.key);
    ASSERT_NE(p, nullptr);
    // Written after the part's init, so the part has to look at the bit in the frame itself.
    o->extra_work.get()[1] = c.work_bit ? 0x1 : 0;
    // Drops whatever was spawned up to here, so the count below is the step's alone.
    effects_clear();
    step(p, c.now, c.before);
    EXPECT_EQ(p->effect_flag, c.trail);
    EXPECT_EQ(live_effects(), c.spawned);
  }
}

TEST_F(HeldParts, AnArmMarksItsOwnersHitStop) {
  ActorObject* o = owner_of(0x1b);
  PartObject* p = part_on(o, 0xc8, 0);
  ASSERT_NE(p, nullptr);
  // Bit 0x2 of effect_state follows the owner's hit_stop both ways, so it must be taken back at 0
  // as well as set at 3.
  o->hit_stop = 3;
  step(p, 0, 0);
  EXPECT_EQ(p->effect_state & 0x2, 0x2);
  o->hit_stop = 0;
  step(p, 0, 0);
  EXPECT_EQ(p->effect_state & 0x2, 0);
  o->routine = kRoutineFree;
  step(p, 0, 0);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

}  // namespace
