// The parts of em08, em0e, em11 and em2a: the blades' and body volumes' windows, the spit's
// life and drops, the flyers' two flights and the swarm pieces that follow em0e's ring.
#include <gtest/gtest.h>

#include "enemy_parts_world.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em0e.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpec_wpf3.h"

namespace {

using parttest::EnemyParts;
using parttest::OwnerFrame;

// Parts come back already through their start-up dispatch. Settings that the start-up reads go in
// before it, and those a test wants to control afterwards are written after it.
class Em08Em0eParts : public EnemyParts {
 protected:
  ActorObject* owner_of(uint8_t kind) {
    auto* o = static_cast<ActorObject*>(make(2, kind));
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->motion_links.motion_current = nullptr;  // a plain controller
    motion_of(o);
    o->model = posed_model(24);
    return o;
  }
  PartObject* part_on(GameObject* owner, uint8_t kind, uint8_t key = 0) {
    PartObject* p = attach(owner, kind);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // Set before the dispatch: the key tells blade 0 from blade 1, and for the swarm it is the
    // piece's slot in the ring.
    p->part_key = key;
    p->model = posed_model(1);
    part_dispatch(p);
    return p;
  }
  // A flyer leaving (0, 100, 0) along +Z with the target at the given point.
  PartObject* flyer(uint8_t variant, const Vec4& target) {
    PartObject* f = part_spawn(owner_of(0x0e), 0xf2, variant, 0, 0, 0);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return nullptr;
    auto* w = reinterpret_cast<FlyerWork*>(f->extra_work.get());
    Vu0IdentityMatrix(w->matrix);
    f->position = Vec4{0, 100, 0, 1};
    part_dispatch(f);
    // Written after the first dispatch, so the flyer's first step goes along the matrix's Z row
    // and can't turn towards this target.
    w->target = target;
    return f;
  }
  // An em0e whose work block the start-up's swarm link reads.
  ActorObject* swarm_owner() {
    ActorObject* o = owner_of(0x0e);
    if (o == nullptr) return nullptr;
    // The swarm code finds the ring through this address, so without it the pieces would have no
    // slots or mode to read.
    enemy_of(o)->kind_work = emu::to_addr(o->extra_work.get());
    return o;
  }
  static Em0eWork* ring(GameObject* o) { return em0e_work(o); }
};

TEST_F(Em08Em0eParts, EachBladeAndBodyVolumeOpensOnItsOwnKeyBit) {
  struct Case {
    const char* what;
    uint8_t owner, kind, key;
    uint32_t keys;
    uint8_t row;
    bool open;
    int32_t damage;
  } cases[] = {
      {"blade 0 on bit 31", 0x08, 0xec, 0, 0x80000000, 2, true, 170},
      {"blade 0 not on bit 27", 0x08, 0xec, 0, 0x08000000, 2, false, 0},
      {"blade 1 on bit 27", 0x08, 0xec, 1, 0x08000000, 1, true, 150},
      {"blade 1 not on bit 31", 0x08, 0xec, 1, 0x80000000, 1, false, 0},
      {"body on bit 4, row 0", 0x08, 0xed, 2, 0x10, 3, true, 150},
      {"body not on bit 31", 0x08, 0xed, 2, 0x80000000, 0, false, 0},
      {"em2a's body on bit 27", 0x2a, 0xf0, 0, 0x08000000, 0, true, 30},
      {"em2a's body shut", 0x2a, 0xf0, 0, 0x80000000, 0, false, 0},
      {"em11's body always armed", 0x11, 0xf0, 0, 0, 0, true, 30},
  };
  // The two blades answer to opposite bits, 31 for key 0 and 27 for key 1, and each is also tried
  // with the other's. The third volume of em08 uses bit 4. Em11's needs no bit, so its case passes
  // 0 and must still be armed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = part_on(owner_of(c.owner), c.kind, c.key);
    ASSERT_NE(p, nullptr);
    const parttest::PartFrame f = frame(p, OwnerFrame{c.keys, c.row});
    EXPECT_EQ(f.active, c.open ? 1u : 0u);
    if (c.open) {
      EXPECT_EQ(f.damage, c.damage);
    }
  }
}

TEST_F(Em08Em0eParts, TheBodyVolumeOfAnotherOwnerKindEndsAtOnce) {
  // The part is already ended when the helper returns it: the start-up itself turns down an owner
  // kind it has no volume for, and no volume is left active.
  PartObject* p = part_on(owner_of(0x25), 0xf0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(p), 0u);
}

TEST_F(Em08Em0eParts, TheSpitFliesTwentyFramesWithFourDropsBehindIt) {
  ActorObject* o = owner_of(0x08);
  o->actor_flags |= 0x4;
  PartObject* s = part_spawn(o, 0xee, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  auto* w = reinterpret_cast<ThrownPartWork*>(s->extra_work.get());
  Vu0IdentityMatrix(w->matrix);
  w->velocity = Vec4{0, 0, 20, 0};
  w->owner = emu::to_addr(o);
  s->position = Vec4{0, 100, 0, 1};
  part_dispatch(s);
  // All four drops are there after the start-up dispatch, before the spit has moved.
  EXPECT_EQ(effects(0x00ff0002).size(), 4u);
  part_dispatch(s);
  EXPECT_FLOAT_EQ(s->position.z, 20.0f);
  EXPECT_EQ(s->attack.damage, 140);
  // One step was taken above, so 19 more make the 20 frames of flight.
  EXPECT_EQ(run_out(s, 100), 19);
}

TEST_F(Em08Em0eParts, TheDartSlowsToFivePercentAfterItsFirstFramesAndEndsAfter120) {
  PartObject* d = flyer(0, Vec4{0, 100, 1000, 1});
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->position.z, 15.0f) << "a first step at once";
  ASSERT_EQ(d->hit_volume_count, 2);
  std::vector<float> steps;
  for (int i = 0; i < 8; ++i) {
    // Each entry is the distance covered in one dispatch, so a change of speed shows in the exact
    // frame it happens.
    const float z = d->position.z;
    part_dispatch(d);
    steps.push_back(d->position.z - z);
  }
  // With the step taken at the start, the dart flies six frames at 15. After that it keeps 5
  // percent: 15 * 0.05 = 0.75.
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(steps[i], 15.0f) << i;
  EXPECT_FLOAT_EQ(steps[5], 0.75f);
  EXPECT_FLOAT_EQ(steps[7], 0.75f);
  // The life of 120 is counted from after the start-up dispatch, so the eight frames stepped above
  // come off it.
  EXPECT_EQ(run_out(d, 500), 120 - 8);
}

TEST_F(Em08Em0eParts, TheHomingFlyerTurnsAtMost24And32AFrameAndFliesStraightWithin150) {
  // Up and to the side of it: both angles have far to turn.
  PartObject* h = flyer(1, Vec4{2000, 2100, 0, 1});
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 6; ++i) part_dispatch(h);  // the first straight frames
  ASSERT_EQ(h->state, 1);
  // Taken once steering has begun and just before a single step, so the differences below are one
  // frame's turn.
  const int16_t pitch = h->angles.x, yaw = h->angles.y;
  part_dispatch(h);
  // Angles are 12 bits, 0x1000 to the full turn, and may wrap past 0. From 0x010 to 0xff8 the
  // masked difference is 0xfe8, more than half a turn, so it is taken as 0x1000 - 0xfe8 = 24.
  const auto turned = [](int16_t a, int16_t b) {
    int32_t d = (a - b) & 0xfff;
    return d >= 0x800 ? 0x1000 - d : d;
  };
  EXPECT_EQ(turned(h->angles.x, pitch), 24);
  EXPECT_EQ(turned(h->angles.y, yaw), 32);

  // Near its target it stops steering.
  auto* w = reinterpret_cast<FlyerWork*>(h->extra_work.get());
  // About 117 away, the length of (100, 60), so it is inside 150 even if the flyer moves before it
  // measures.
  w->target = Vec4{h->position.x + 100, h->position.y + 60, h->position.z, 1};
  part_dispatch(h);
  EXPECT_EQ(h->state, 2);
  const int16_t p2 = h->angles.x, y2 = h->angles.y;
  const Vec4 before = h->position;
  // Two steps cover 15 in all, so this flyer does 7.5 a frame. The sum reaches 15 only if both
  // steps go the same way, which confirms the straight flight.
  part_dispatch(h);
  part_dispatch(h);
  EXPECT_EQ(h->angles.x, p2);
  EXPECT_EQ(h->angles.y, y2);
  EXPECT_NEAR(calc_vec_length(Vec4{h->position.x - before.x, h->position.y - before.y,
                                   h->position.z - before.z, 0}),
              15.0f, 1e-3f);
}

TEST_F(Em08Em0eParts, ThePiecesLeftAfterOneIsStruckTakeKeysZeroAndOneAndTheCountIsTwo) {
  ActorObject* o = swarm_owner();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(ring(o), nullptr);
  // The count has to match the pieces attached below, as the one that is struck takes itself off
  // it.
  ring(o)->orb_count = 3;
  PartObject* pieces[3];
  for (uint8_t k = 0; k < 3; ++k) {
    pieces[k] = part_on(o, 0xf3, k);
    ASSERT_NE(pieces[k], nullptr);
  }
  // The middle piece is struck so that one neighbour keeps its key and the other has to move down.
  // Piece 2 takes key 1 and child place 1, and place 2 is left empty, so keys, children and count
  // still agree.
  pieces[1]->hits_taken = 1;
  part_dispatch(pieces[1]);
  EXPECT_EQ(pieces[1]->routine, kRoutineEnd);
  EXPECT_EQ(pieces[0]->part_key, 0);
  EXPECT_EQ(pieces[2]->part_key, 1);
  EXPECT_EQ(o->children[0].get(), pieces[0]);
  EXPECT_EQ(o->children[1].get(), pieces[2]);
  EXPECT_EQ(o->children[2].get(), nullptr);
  EXPECT_EQ(ring(o)->orb_count, 2);
}

// A distance of 10 or 15 is covered in one step, so the piece lands on its slot. Above 15 the step
// is 20, and at 0.5 the minimum of 0.75 carries it past the slot.
TEST_F(Em08Em0eParts, APieceHeadsForItsSlotAtItsDistanceButAtLeast075AndAbove15At20) {
  struct Case {
    float distance, step;
  } cases[] = {{10, 10}, {0.5f, 0.75f}, {15, 15}, {100, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ActorObject* o = swarm_owner();
    ASSERT_NE(o, nullptr);
    PartObject* p = part_on(o, 0xf3, 2);
    ASSERT_NE(p, nullptr);
    // The piece and its slot share y = 50 and z = 0, so the whole step shows in x.
    p->position = Vec4{0, 50, 0, 1};
    float* slot = ring(o)->ring_slot[2].position;
    slot[0] = c.distance;
    // The slot is chosen by the piece's key, which is 2 here.
    slot[1] = 50;
    slot[2] = 0;
    part_dispatch(p);
    EXPECT_FLOAT_EQ(p->position.x, c.step);
  }
}

TEST_F(Em08Em0eParts, ThePiecesStrikeInModeFourOnlyWhileTheRingClosesAndHoldInModeSix) {
  struct Case {
    const char* what;
    uint8_t mode;
    float speed;
    uint32_t active;
    int32_t damage;
    uint8_t routine;
  } cases[] = {
      {"closing", 4, -3.6f, 1, 260, kRoutineMain},
      {"opening", 4, 26.0f, 1, -1, kRoutineMain},
      {"hold", 6, 0, 1, 0, kRoutineMain},
      {"dismissed", 5, 0, 0, -1, kRoutineEnd},
  };
  // A negative speed means that the ring closes. In mode 4 the volume stays active both ways, but
  // a row, with damage 260, is loaded only when closing. Mode 6 does load a row, one with damage
  // 0, so it differs from having none; -1 in the table stands for none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActorObject* o = swarm_owner();
    ASSERT_NE(o, nullptr);
    PartObject* p = part_on(o, 0xf3, 0);
    ASSERT_NE(p, nullptr);
    ring(o)->ring_mode = c.mode;
    ring(o)->ring_speed = c.speed;
    part_dispatch(p);
    EXPECT_EQ(p->routine, c.routine);
    // A dismissed piece has ended, so its volume and attack are not looked at.
    if (c.routine != kRoutineMain) continue;
    EXPECT_EQ(active_mask(p), c.active);
    if (c.damage >= 0) {
      ASSERT_TRUE(p->attack_found);
      EXPECT_EQ(p->attack.damage, c.damage);
    } else {
      EXPECT_FALSE(p->attack_found) << "no window";
    }
  }
}

TEST_F(Em08Em0eParts, TheFlickerWrapsFromTheLastShapeToTheFirst) {
  ActorObject* o = swarm_owner();
  ASSERT_NE(o, nullptr);
  PartObject* p = part_on(o, 0xf3, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p->number, 6);
  // 19 is the last shape. With the wait in kind_word at 0 the next dispatch changes the shape, so
  // it must go to 0 and not to 20, and a new wait of 1 to 3 is drawn.
  p->number = 19;
  p->kind_word = 0;
  part_dispatch(p);
  EXPECT_EQ(p->number, 0);
  EXPECT_GE(int16_t(p->kind_word), 1);
  EXPECT_LE(int16_t(p->kind_word), 3);
}

}  // namespace
