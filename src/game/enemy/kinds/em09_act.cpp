// em09's own steps: stand, walk and attack with its records, the weave, the throw and the two
// special appearances.
#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/kinds/em09_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/wpcb.h"

namespace {

constexpr ActMotionMove kStand{0x18, 0, 0x100, 1};
// The walk parameter is the index. Row 4 is the circling walk, with its own motion 0x27 and 32
// where the straight walks have 20.
constexpr ActMotionMove kWalk[5] = {{0x20, 20, 0x100, 1}, {0x21, 20, 0x100, 1},
                                    {0x22, 20, 0x100, 1}, {0x23, 20, 0x100, 1},
                                    {0x27, 32, 0x100, 1}};
constexpr int16_t kCircleOffset = 170;
constexpr uint8_t kWalkCircle = 4;
constexpr ActMotion kAttack{0x55, 0, 40};
constexpr ActMotionThink kThinkWait{0x18, 1, 0, 0, 512, 200, 300};
constexpr EnemyWindow kWindow{682, 200, 0, 600};
constexpr em08::DropIn kDropIn{kWindow, 50.0f, false};
constexpr em08::Sneak kSneak{kWindow, false, true};

constexpr uint32_t kWeaveMotion = 0x24, kLungeMotion = 0x25;
constexpr int32_t kWeaveSpeed = 96, kLungeSpeed = 64;
constexpr int32_t kWeaveSide = 910, kWeaveTurn = 30, kLungeTurn = 20;
constexpr uint32_t kWeaveSideBit = 0x100;
constexpr float kWeavePerUnit = 0.02f;
constexpr uint8_t kBoltEffectMode = 1;

void stand(GameObject* o) { enemy_act_motion_move(o, &kStand, 0); }
// Circling is an ordinary walk with a heading offset of 170; parameters 0 to 3 pass 0. kWalkCircle
// must stay equal to the constant of the same name in em09_main.cpp, which selects this row.
void walk(GameObject* o) {
  const int16_t offset = o->parameter == kWalkCircle ? kCircleOffset : 0;
  enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), offset);
}
void attack(GameObject* o) { enemy_act_motion(o, &kAttack); }
void think_wait(GameObject* o) { enemy_act_motion_think(o, &kThinkWait); }

// launch_part can return null, and then there is no position to put the effect at, so the throw
// goes on without bolt or effect.
void launch_bolt(EnemyObject* e) {
  PartObject* bolt = em08::launch_part(e, kEm09BoltPart, false);
  if (bolt != nullptr) wpcb_effect_spawn(bolt->position, nullptr, kBoltEffectMode);
}

}  // namespace

// Runs a zigzag approach and then a lunge. Two fields serve other uses here than their names
// suggest: turn_count holds the side, 1 or -1, and turn_angle the number of weave passes left.
// busy stays 1 until the lunge ends, which keeps em09_main from thinking and replacing the state.
void em09_act_weave(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case 0:
      act::motion_start(o, kWeaveMotion, 20, 0, act::kModeRoot);
      em08::set_speed(o, kWeaveSpeed);
      e->busy = 1;
      e->turn_count = (frand_step(g_System.fast_random[0]) & kWeaveSideBit) ? 1 : -1;
      // The number of passes grows with the distance at the start and is not refreshed later. At
      // distance 500 it is 10 + 3 plus a random 0 to 7, so 13 to 20; at distance 0 it is still at
      // least 3.
      e->turn_angle = int16_t(float(rand_int32() & 7) + e->target_hdist * kWeavePerUnit + 3.0f);
      o->step = 1;
      return;
    case 1:
      // Aims 910 units to one side of the target, about 80 degrees with 4096 to the full circle.
      // The mask wraps negative sums: target angle 100 on side -1 gives -810, which becomes 3286.
      obj_turn_toward(e, (int32_t(e->target_angle) + e->turn_count * kWeaveSide) & 0xfff,
                      kWeaveTurn);
      if (!act::motion_advance(o)) return;
      // Reached only when motion_advance reports true, so one pass is one run of the motion. A
      // count of 3 drops to 2, 1 and 0 and the lunge follows the third pass; the side flips each
      // time.
      --e->turn_angle;
      e->turn_count = int16_t(-e->turn_count);
      if (e->turn_angle > 0) return;
      act::motion_start(o, kLungeMotion, 10, 25, act::kModeRoot);
      em08::set_speed(o, kLungeSpeed);
      o->step = 2;
      return;
    case 2:
      obj_turn_toward(e, e->target_angle, kLungeTurn);
      // Clearing busy lets the next think choose a new action. Until it does, step 3 falls to the
      // default case and nothing moves on here.
      if (act::motion_advance(o)) {
        e->busy = 0;
        o->step = 3;
      }
      return;
    default:
      return;
  }
}

// launch_bolt is handed over as a callback, so throw_step decides when the bolt leaves.
void em09_act_throw(GameObject* o) { em08::throw_step(o, launch_bolt); }
void em09_act_drop_in(GameObject* o) { em08::drop_in(o, kDropIn); }
void em09_act_sneak(GameObject* o) { em08::sneak(o, kSneak); }

// Each table is indexed by sub-state, so state 1 with sub-state 1 is the weave and attack
// sub-state 1 is the throw. The array sizes must match the declarations in em09_internal.h.
const EnemyStep Em09Stand[1] = {stand};
const EnemyStep Em09Walk[2] = {walk, em09_act_weave};
const EnemyStep Em09Attack[2] = {attack, em09_act_throw};
const EnemyStep Em09Appear[5] = {think_wait, think_wait, think_wait, em09_act_drop_in,
                                 em09_act_sneak};
