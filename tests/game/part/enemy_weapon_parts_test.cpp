// The held weapon with a trail (kind 0xa8) and the joint strike (kind 0xa1) under an enemy: which
// of their owner's motion bits open them and which attack row they strike with.
#include "class/c_motion.h"
#include "part_world.h"

namespace {

using parttest::PartWorld;

TEST_F(PartWorld, EnemyWeaponPartsOpenOnTheirOwnMotionBitWithTheActionsRow) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint32_t keys;
    uint8_t action;
    bool open;
    int32_t damage;  // of the loaded row
    uint8_t trail;
  } cases[] = {
      {"held weapon, attack frames", 0xa8, 0x80000000, 3, true, 130, 0},
      {"held weapon, attack and trail frames", 0xa8, 0xc0000000, 10, true, 90, 1},
      {"held weapon, the strike's bit only", 0xa8, 0x08000000, 3, false, 0, 0},
      {"joint strike, its bit", 0xa1, 0x08000000, 5, true, 180, 0},
      {"joint strike, the attack frames' bit", 0xa1, 0x80000000, 5, false, 0, 0},
      {"joint strike, an action without a row", 0xa1, 0x08000000, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* owner = static_cast<ActorObject*>(actor(2));
    MotionController* controller = owner->motion_links.motion_current.get();
    ASSERT_NE(controller, nullptr);
    PartObject* p = attach(owner, c.kind);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);  // init
    ASSERT_EQ(p->routine, kRoutineMain);
    owner->action_code = c.action;
    controller->prev_event = c.keys;
    part_dispatch(p);
    EXPECT_EQ(p->attack_found != 0, c.open);
    if (c.open) {
      EXPECT_EQ(p->attack.damage, c.damage);
    }
    EXPECT_EQ(p->effect_flag, c.trail);
    owner->routine = kRoutineEnd;  // the owner ends: so does its part
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineEnd);
  }
}

}  // namespace
