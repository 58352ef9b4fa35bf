// A chain of attack motions played one after another; chain_index counts the entry. An entry
// hands over at its motion's end, or at its switch frame when it has one; an entry marked last,
// or a next entry without a motion, ends the chain.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"

namespace {

constexpr uint16_t kAtEnd = 0;
constexpr uint16_t kLastEntry = 0xffff;
constexpr uint8_t kLastIndex = 0xff;

bool ends_chain(const ActChainEntry& entry) {
  return entry.motion == kChainEnd8 || entry.motion == kChainEnd16;
}

void start(EnemyObject* e, const ActChainEntry& entry) {
  act::motion_start(e, entry.motion, entry.blend, entry.start_frame, act::kModeRoot);
  e->hit_param = entry.hit_param[0];
}

int32_t end(EnemyObject* e) {
  act::finish(e);
  e->step = 2;
  return 0;
}

}  // namespace

int32_t enemy_act_motion_chain(GameObject* o, const ActChainEntry* chain) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    e->chain_index = 0;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    if (ends_chain(chain[0])) return end(e);
    start(e, chain[0]);
    e->step = 1;
    return 1;
  }
  if (e->step != 1) return 0;
  const ActChainEntry& entry = chain[e->chain_index];
  int32_t turn = 0;
  act::steer(e, entry.turn_step, 0, &turn);
  const bool ended = act::motion_advance(e);
  const uint16_t sw = entry.switch_frame;
  const bool switch_reached = sw != kAtEnd && sw != kLastEntry && act::motion_frame(e) >= sw;
  if (!ended && !switch_reached) return 0;
  if (sw == kLastEntry || e->chain_index == kLastIndex) return end(e);
  const ActChainEntry& next = chain[e->chain_index + 1];
  if (ends_chain(next)) return end(e);
  ++e->chain_index;
  start(e, next);
  return 1;
}
