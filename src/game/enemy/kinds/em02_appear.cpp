// em02's appearances (state 4, sub-state = the spawn type): the shared ones with the kind's
// records, the attack from hiding, the wait until the target comes near and the ambush pose.
#include "base/rand.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/object/targeting.h"

namespace {

// The think mode after the appearance lies in each record: 1, or 5 for the fast form.
constexpr ActMotionThink kThink[2] = {{0x18, 1, 0, 0, 0x200, 200, 200},
                                      {0x18, 5, 0, 0, 0x200, 200, 200}};
constexpr ActAppear kAppear[2] = {{0x22, {1, 0, 0}, 0x200, 200, 250, 250, 100},
                                  {0x22, {5, 0, 0}, 0x200, 200, 250, 250, 100}};
constexpr ActAppear kAppear2[2] = {{0x18, {1, 0, 0}, 0x200, 200, 200, 200, 160},
                                   {0x18, {5, 0, 0}, 0x200, 200, 200, 200, 160}};

uint32_t form(const GameObject* o) { return o->kind == kEm02KindFast ? 1 : 0; }

void appear_think(GameObject* o) { enemy_act_motion_think(o, &kThink[form(o)]); }
void appear_rise(GameObject* o) { enemy_act_appear(o, &kAppear[form(o)]); }
void appear_rise2(GameObject* o) { enemy_act_appear2(o, &kAppear2[form(o)]); }

// The attack the start think drew, begun at once from its first frame.
void appear_attack(GameObject* o) {
  switch (o->parameter) {
    case 0:
      enemy_state_set(o, 2, 0);
      em02_act_strike(o);
      break;
    case 1:
      enemy_state_set(o, 2, 2);
      em02_act_pounce(o);
      break;
    case 2:
      enemy_state_set(o, 2, 1, uint8_t(rand_int32() & 3));
      em02_act_chain(o);
      break;
    default:
      enemy_state_set(o, 5, (rand_int32() & 1) ? 0 : 1);
      em02_act_special(o);
      break;
  }
  enemy_reveal(o);
}

// Counts with the state parameter: held on its first frame until the target is near.
void appear_wait(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->parameter) {
    case 0:
      act::motion_start(o, 193, 0, 0, act::kModeRoot);
      o->parameter = 1;
      break;
    case 1:
      if (e->target_distance < 300.0f) o->parameter = 2;
      break;
    case 2:
      if (act::motion_advance(o)) {
        e->busy = 0;
        o->parameter = 3;
      }
      break;
    default:
      e->busy = 0;
      break;
  }
}

void appear_ambush(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    enemy_reveal(o);
    act::motion_start(o, 24, 0, 0, act::kModeRootKeep);
    target_select(o, 3);
    e->busy = 1;
    o->step = 1;
    return;
  }
  act::motion_advance(o);
  e->think_timer = (rand_int32() & 4) ? 600 : 840;
  e->busy = 0;
}

}  // namespace

const EnemyStep Em02AppearTable[6] = {appear_think,  appear_rise, appear_rise2,
                                      appear_attack, appear_wait, appear_ambush};
