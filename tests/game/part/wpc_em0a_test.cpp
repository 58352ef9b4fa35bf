// The blade fighter's weapons as the program's kind table steps them: the segmented weapon's
// extension by its timer, its retraction, its throw, the blast with and without the main weapon,
// and the main weapon hidden while its owner's motion asks.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_model.h"
#include "game/part/wpc_em0a.h"
#include "part_world.h"
#include "test_model.h"

namespace {

// Drives the fighter's three weapon parts through their states and checks what they show, strike
// and leave behind. The fixture makes a fighter with a model; segments() hangs the segmented
// weapon on it and runs its init, while the blast and the main weapon are made inside their own
// tests. The tests steer the parts from outside, by the timer call, the fighter's frame flags, its
// motion events or the weapon's own sub-state, and then dispatch frame by frame. Segment
// visibility is read from the hidden flag of the model's parts, where parts 0 and 1 start hidden
// and the extension works on those from 2 up.
constexpr uint8_t kFighter = 0x0a;
constexpr uint32_t kParts = 12;

std::vector<bool> shown(const Model* m) {
  std::vector<bool> out;
  for (uint32_t i = 0; i < m->part_count; ++i)
    out.push_back((model_part(m, i)->flags & kPartHidden) == 0);
  return out;
}
// Counting starts at from, so a caller can leave out the first parts, which the init hides.
uint32_t shown_count(const Model* m, uint32_t from) {
  uint32_t n = 0;
  for (uint32_t i = from; i < m->part_count; ++i) n += (model_part(m, i)->flags & kPartHidden) == 0;
  return n;
}

class Em0aWeapons : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    fighter = make(2, kFighter);
    ASSERT_NE(fighter, nullptr);
    fighter->model = test::test_model(1, 24);
  }
  // The fighter's segmented weapon through its init.
  PartObject* segments(uint32_t parts = kParts) {
    PartObject* p = attach(fighter, 0xc5);
    if (p == nullptr) return nullptr;
    // The model must be in place before this first dispatch, because the init already hides parts
    // of it.
    p->model = test::test_model(parts, 2);
    part_dispatch(p);
    return p;
  }
  SegmentWork* work(PartObject* p) { return reinterpret_cast<SegmentWork*>(p->extra_work.get()); }

  GameObject* fighter = nullptr;
};

TEST_F(Em0aWeapons, TheTimerShowsTheSegmentsAtOnceOrOneEveryFewFrames) {
  EXPECT_EQ(wpc5_set_timer(fighter, 5), nullptr) << "no weapon: nothing is set";
  PartObject* p = segments();
  ASSERT_NE(p, nullptr);
  const Model* m = p->model.get();
  EXPECT_FALSE(shown(m)[0]);
  EXPECT_FALSE(shown(m)[1]);
  // The init leaves the first two hidden; the other ten are hidden by hand so that the timer has
  // something to reveal.
  for (uint32_t i = 2; i < kParts; ++i) model_part(m, i)->flags |= kPartHidden;

  ASSERT_EQ(wpc5_set_timer(fighter, 0), p);
  part_dispatch(p);
  EXPECT_EQ(shown_count(m, 2), kParts - 2) << "all at once";
  EXPECT_EQ(p->state, 1);

  for (uint32_t i = 2; i < kParts; ++i) model_part(m, i)->flags |= kPartHidden;
  ASSERT_EQ(wpc5_set_timer(fighter, 5), p);
  std::vector<int> first_shown;
  uint32_t before = 0;
  for (int f = 1; f <= 60; ++f) {
    part_dispatch(p);
    const uint32_t now = shown_count(m, 2);
    // Only frames on which the count rises are noted. Ten rises for ten segments mean one segment
    // each, and the ten frames left after frame 50 must add nothing.
    if (now > before) first_shown.push_back(f);
    before = now;
  }
  const std::vector<int> every_fifth = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
  EXPECT_EQ(first_shown, every_fifth);
  EXPECT_EQ(p->state, 1) << "extended: the retraction waits";
}

TEST_F(Em0aWeapons, RetractionHidesNineDownToOneEveryThirdFrameThenFreesTheThrow) {
  struct Case {
    uint32_t parts;  // the model's part count
  } cases[] = {{kParts}, {5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts);
    PartObject* p = segments();
    ASSERT_NE(p, nullptr);
    Model* m = p->model.get();
    m->part_count = uint16_t(c.parts);  // the records past it stay in memory, unowned
    // Cleared flags make every part visible and let the loop below spot a change from exactly 0 to
    // 0x8010000.
    for (uint32_t i = 0; i < kParts; ++i) model_part(m, i)->flags = 0;
    ASSERT_EQ(p->state, 1);
    p->sub_state = 0;
    part_dispatch(p);  // the counters set
    p->sub_state = 1;
    p->flags |= 0x40;
    std::vector<std::pair<int, uint32_t>> hidden;  // frame, part
    for (int f = 1; f <= 40 && p->sub_state == 1; ++f) {
      std::vector<bool> before;
      for (uint32_t i = 0; i < kParts; ++i) before.push_back(model_part(m, i)->flags == 0);
      part_dispatch(p);
      for (uint32_t i = 0; i < kParts; ++i)
        if (before[i] && model_part(m, i)->flags == 0x8010000) hidden.emplace_back(f, i);
    }
    std::vector<std::pair<int, uint32_t>> want;
    // The countdown runs from part 9 whatever the model's size. With 12 parts it hides part 9 on
    // frame 3 and part 1 on frame 27; with 5 parts the first five turns hide nothing, and part 4
    // goes on frame 18.
    for (uint32_t i = 9, f = 3; i >= 1; --i, f += 3)
      if (i < c.parts) want.emplace_back(int(f), i);
    EXPECT_EQ(hidden, want);
    EXPECT_EQ(p->sub_state, 2);
    EXPECT_EQ(p->flags & 0x40, 0);
    // A write to a part beyond the lowered count would land outside the model's own parts, so
    // those records must still be zero.
    for (uint32_t i = c.parts; i < kParts; ++i)
      EXPECT_EQ(model_part(m, i)->flags, 0u) << "part " << i << " is past the model";
  }
}

TEST_F(Em0aWeapons, AThrownWeaponThatMeetsNothingEndsAfter180Frames) {
  PartObject* p = segments();
  ASSERT_NE(p, nullptr);
  player->position = Vec4{0, 0, 2000, 1};
  // The flag is up for a single frame: that dispatch starts the throw, and the flight goes on
  // after it is cleared.
  fighter->frame_flags = 0x8000;
  part_dispatch(p);
  fighter->frame_flags = 0;
  EXPECT_EQ(p->step, 1);
  EXPECT_EQ(p->owner.get(), p) << "its own parent once thrown";
  for (GameObject* child : {fighter->children[0].get(), fighter->children[1].get()})
    EXPECT_NE(child, p);
  // The frame that started the throw counts toward the 180.
  int frames = 1;
  while (p->routine == kRoutineMain && frames < 400) {
    part_dispatch(p);
    ++frames;
  }
  EXPECT_EQ(frames, 180);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(Em0aWeapons, TheBlastStrikesForThirtyFramesOnlyWithTheMainWeapon) {
  PartObject* lone = part_spawn(fighter, 0xc6, 0, 0, 0, 0);
  ASSERT_NE(lone, nullptr);
  // The owner is set, but no part of kind 0xc4 hangs on it yet, so the init goes straight to the
  // end with no volume on.
  lone->owner = fighter;
  part_dispatch(lone);
  EXPECT_EQ(lone->routine, kRoutineEnd) << "no weapon to go off from";
  EXPECT_EQ(active_mask(lone), 0u);

  PartObject* weapon = attach(fighter, 0xc4);
  ASSERT_NE(weapon, nullptr);
  PartObject* blast = part_spawn(fighter, 0xc6, 0, 0, 0, 0);
  ASSERT_NE(blast, nullptr);
  blast->owner = fighter;
  part_dispatch(blast);
  ASSERT_EQ(blast->routine, kRoutineMain);
  EXPECT_EQ(active_mask(blast), 1u);
  EXPECT_FLOAT_EQ(blast->hit_volumes[0]->start_radius, 600.0f);
  EXPECT_EQ(blast->attack.id & 0xff, 16u);
  EXPECT_EQ(blast->attack.damage, 370);
  int frames = 0;
  while (blast->routine == kRoutineMain && frames < 100) {
    part_dispatch(blast);
    ++frames;
  }
  // The init frame opened the volume. Thirty dispatches then leave the blast in its main routine,
  // and the thirty-first takes it out and finds the volume off.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(active_mask(blast), 0u);
}

TEST_F(Em0aWeapons, TheMainWeaponHidesWhileItsOwnersMotionAsks) {
  PartObject* p = attach(fighter, 0xc4);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  MotionController* c = motion_of(fighter);
  struct Step {
    uint32_t now, last;
    bool hidden;
  } steps[] = {{0, 0, false}, {0x2, 0, true}, {0x2, 0x2, true}, {0, 0x2, false}};
  // The same weapon goes through all four steps. Bit 0x2 of the current event decides alone: it
  // hides the weapon at once, and in the last step the bit left in prev_event does not keep it
  // hidden.
  for (const Step& s : steps) {
    c->event = s.now;
    c->prev_event = s.last;
    part_dispatch(p);
    EXPECT_EQ((p->flags & kObjHidden) != 0, s.hidden) << s.now << " after " << s.last;
  }
}

}  // namespace
