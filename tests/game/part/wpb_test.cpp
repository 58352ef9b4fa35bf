// The strikes of em04, em05 and em0b: the claws' windows, em0b's tables by kind and its body
// strike of one motion, and em04's shot by the row of the action that fired it.
#include <gtest/gtest.h>

#include "enemy_parts_world.h"

namespace {

using parttest::EnemyParts;
using parttest::OwnerFrame;

// Steps one enemy part at a time under a bare owner and checks when its volumes open and which
// attack row they carry. A test makes the owner, hangs the part on it, runs the init frame, then
// feeds in one frame of owner key bits and an action number and reads back what opened. The shot
// is spawned instead of attached and flies by its own vector, so its tests dispatch it directly
// until it strikes, meets a wall or runs out of life. Cases build a fresh owner and part, so no
// state passes between them.
class Strikes : public EnemyParts {
 protected:
  ActorObject* owner_of(uint8_t kind) {
    auto* o = static_cast<ActorObject*>(make(2, kind));
    EXPECT_NE(o, nullptr);
    if (o != nullptr) o->motion_links.motion_current = nullptr;  // a plain controller
    return o;
  }
  PartObject* part_on(GameObject* owner, uint8_t kind, uint8_t key) {
    PartObject* p = attach(owner, kind);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // The key goes in before the first dispatch, so the init frame already runs with it; the part
    // is returned past that frame, ready for frame().
    p->part_key = key;
    part_dispatch(p);
    return p;
  }
};

TEST_F(Strikes, EachClawOpensOnItsOwnBitWithTheActionsRowAndTrailsOnBit30) {
  // Key 0 opens on bit 31 and key 1 on bit 27; the crossed cases show that the other claw's bit
  // loads no row. In the last case 0xc0000000 is bits 31 and 30 together: the first opens the claw
  // and the second sets its trail flag.
  struct Case {
    uint8_t key;
    uint32_t keys;
    uint8_t action;
    bool open;
    int32_t damage;
    uint8_t trail;
  } cases[] = {
      {0, 0x80000000, 2, true, 160, 0},   {0, 0x08000000, 2, false, 0, 0},
      {1, 0x08000000, 130, true, 200, 0}, {1, 0x80000000, 130, false, 0, 0},
      {0, 0xc0000000, 161, true, 160, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " " << std::hex << c.keys);
    PartObject* p = part_on(owner_of(0x04), 0xb0, c.key);
    ASSERT_NE(p, nullptr);
    const parttest::PartFrame f = frame(p, OwnerFrame{c.keys, c.action});
    EXPECT_EQ(f.row_loaded, c.open);
    if (c.open) EXPECT_EQ(f.damage, c.damage);
    EXPECT_EQ(p->effect_flag, c.trail);
  }
}

TEST_F(Strikes, Em0bsRowFiveHitsOneStepLighterUnderKind10) {
  for (uint8_t kind : {uint8_t(0x0b), uint8_t(0x10)}) {
    SCOPED_TRACE(int(kind));
    PartObject* p = part_on(owner_of(kind), 0xb6, 1);
    ASSERT_NE(p, nullptr);
    frame(p, OwnerFrame{0x08000000, 5});
    ASSERT_TRUE(p->attack_found);
    // Damage is 220 under both kinds, so param18 is what tells the two tables apart.
    EXPECT_EQ(p->attack.param18, kind == 0x10 ? 3 : 4);
    EXPECT_EQ(p->attack.damage, 220);
  }
}

TEST_F(Strikes, TheBodyStrikeHitsWithRowSevenOnlyDuringMotion89) {
  struct Case {
    uint8_t motion;
    uint32_t keys;
    bool open;
  } cases[] = {{89, 0x80000000, true}, {88, 0x80000000, false}, {89, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.motion));
    ActorObject* owner = owner_of(0x0b);
    PartObject* p = part_on(owner, 0xb7, 2);
    ASSERT_NE(p, nullptr);
    // Motion 88 with bit 31 and motion 89 without it both stay shut, so the strike needs the two
    // together.
    motion_of(owner)->motion = c.motion;
    const parttest::PartFrame f = frame(p, OwnerFrame{c.keys, 3});
    EXPECT_EQ(f.active, c.open ? 1u : 0u);
    EXPECT_EQ(f.row_loaded, c.open);
    if (c.open) EXPECT_EQ(f.damage, 220) << "row 7, not the action's";
  }
}

TEST_F(Strikes, Em06sShoulderStrikesWithJoint13AndEveryOtherActionWithJoints20And21) {
  // The last field is a mask with one bit per hit volume: 0x1 is volume 0, 0x6 is volumes 1 and 2.
  // Bit 27 opens either set and the action picks which.
  struct Case {
    uint8_t action;
    uint32_t keys;
    uint32_t active;
  } cases[] = {{6, 0x08000000, 0x1}, {2, 0x08000000, 0x6}, {6, 0x80000000, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.action) << " " << std::hex << c.keys);
    PartObject* p = part_on(owner_of(0x06), 0xb9, 1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->hit_volume_count, 3);
    EXPECT_EQ(active_mask(p), 0u) << "off until a window opens";
    EXPECT_EQ(frame(p, OwnerFrame{c.keys, c.action}).active, c.active);
    // The action is stored even in the two cases where no volume opens.
    EXPECT_EQ(p->number, c.action);
  }
}

TEST_F(Strikes, TheShotStrikesWithTheRowOfItsKeyVanishesWhenItStrikesAndFadesAtAWall) {
  stage();
  struct Case {
    const char* what;
    uint8_t key;
    bool strikes;  // a row and its volume on
    int32_t damage;
  } cases[] = {{"row 10", 10, true, 70}, {"row 138", 138, true, 110}, {"no row", 11, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* s = part_spawn(owner_of(0x04), 0xb2, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    s->part_key = c.key;
    s->position = Vec4{100, 100, 100, 1};
    s->second_vector = Vec4{10, 0, 0, 0};
    s->model = posed_model(1);
    part_dispatch(s);
    // The first dispatch is the init and the second moves the shot once, so x is 110 here and not
    // 120.
    part_dispatch(s);
    EXPECT_FLOAT_EQ(s->position.x, 110.0f);
    EXPECT_EQ(active_mask(s), c.strikes ? 1u : 0u);
    EXPECT_EQ(s->attack_found != 0, c.strikes);
    if (c.strikes) EXPECT_EQ(s->attack.damage, c.damage);
    // Struck: it vanishes without a fade.
    s->hits_dealt = 1;
    part_dispatch(s);
    EXPECT_EQ(s->routine, kRoutineEnd);
    part_dispatch(s);
    EXPECT_EQ(s->routine, kRoutineFree);
  }
  // At a wall it fades.
  PartObject* s = part_spawn(owner_of(0x04), 0xb2, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  s->part_key = 10;
  s->position = Vec4{100, 100, 100, 1};
  s->second_vector = Vec4{35, 0, 0, 0};
  s->model = posed_model(1);
  part_dispatch(s);
  sounds_clear();
  const int frames = run_out(s, 200);
  // The count is the whole steps that fit before the wall, plus the one that crosses it. A gap of
  // 350, for example, would hold ten steps of 35 and give 11.
  EXPECT_EQ(frames, int((parttest::kWallX - 100.0f) / 35.0f) + 1);
  EXPECT_EQ(sounds(0x2e000402), 1u);
  part_dispatch(s);
  EXPECT_EQ(s->routine, kRoutineEnd) << "fading";
  EXPECT_EQ(s->state, 1);
}

TEST_F(Strikes, TheShotEndsAfterItsLife) {
  PartObject* s = part_spawn(owner_of(0x04), 0xb2, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  s->part_key = 10;
  // Without velocity it cannot reach a wall, so its life alone ends it.
  s->second_vector = Vec4{0, 0, 0, 0};
  part_dispatch(s);
  EXPECT_EQ(run_out(s, 300), 180);
}

}  // namespace
