// What the code outside the player reads of its state: the state's class and whether an attack
// that may be cut short is under way.
#include <iterator>

#include "game/player/player_object.h"
#include "game/player/player_states.h"

namespace {

// Classes by state: 0 action, 1 guard, 2 power, 3 locked-on, 4 idle, 5 moving, 6 reaction or
// interaction, 7 stunned, 8 down, 9 dying or no behaviour, 10 the rest.
constexpr uint8_t kStateClass[] = {4, 3, 5, 5, 3, 3, 5,  2, 0,  1,  6,  8,
                                   9, 6, 9, 9, 9, 9, 10, 7, 10, 10, 10, 10};
constexpr uint8_t kClassOther = 10;
constexpr uint8_t kAttackCutSub = 2;
constexpr uint8_t kCutBarred = 0x1;

}  // namespace

int32_t pl_state_class(GameObject* player) {
  if (player == nullptr) return kClassOther;
  return player->state < std::size(kStateClass) ? kStateClass[player->state] : kClassOther;
}

int32_t pl_state_query(GameObject* player, int32_t what) {
  if (player == nullptr) return 0;
  switch (what) {
    case 0:
      return pl_state_class(player);
    case 1:
      return player->routine == kRoutineMain && player->state == kPlStAction &&
                     player->sub_state > kAttackCutSub &&
                     !(pl_block_of(player)->cut_flags & kCutBarred)
                 ? 1
                 : 0;
    default:
      return 0;
  }
}
