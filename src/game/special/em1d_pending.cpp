// em1d's idle, walk, attacks, reactions and special moves come with their own code; until then
// each step ends its action at once (busy 0), so that the think chooses again on the next frame,
// the death reaction ends the body at once, and the landing and the grab's hold on the player do
// nothing.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/player/player_object.h"
#include "game/special/em1d_internal.h"

namespace em1d {

namespace {
void done(EnemyObject* e) { e->busy = 0; }
// The hit handler started the death; the body goes to the dying routine.
void death(EnemyObject* e) { act::body_end(e); }
}  // namespace

void landing_impact(EnemyObject*) {}

void act_idle(EnemyObject* e) { done(e); }
void act_walk(EnemyObject* e) { done(e); }
void attack_select(EnemyObject* e) { done(e); }
void act_chain(EnemyObject* e) { done(e); }

const KindStep kReactions[kReactionCount] = {done, done, done, done,  done, done, done, done, done,
                                             done, done, done, done,  done, done, done, done, done,
                                             done, done, done, death, done, done, done};
const KindStep kSpecials[kSpecialCount] = {done, done, done, done, done,
                                           done, done, done, done, done};

}  // namespace em1d

int32_t em1d_grab_player_step(GameObject* player) {
  pl_interact_end(player, 0);
  return 1;
}
