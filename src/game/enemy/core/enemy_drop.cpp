// The random item a body leaves when it has no drop index: first a recovery item weighed against
// what the player already carries, else a second pass over the ammunition-like items.
#include <algorithm>

#include "base/rand.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kModeNoDrop = 0x8000 | kModeChallenge | 0x1;
constexpr uint32_t kKindNoDrop = 0x1 | 0x400;
constexpr uint8_t kPickupClass = 5, kPickupKind = 0xa3, kAnySub = 0xfe;
constexpr uint32_t kMaxPickups = 4;
constexpr uint16_t kNoDropAreas[] = {0xa02, 0xc0c, 0xc0d, 0xc0e};
constexpr uint32_t kFlagDrops = 287, kFlagRichClass0 = 349, kFlagRichClass1 = 350,
                   kFlagNoSecondClass1 = 352;
constexpr uint16_t kFirstItem = 352, kItemClass2 = 276, kItemPlain = 250;
constexpr uint8_t kSumMax = 255;

// A negative count is treated as none, so it cannot lower the weighted sums built from these
// counts.
int32_t stock(int32_t character, uint16_t item) { return std::max(item_count(character, item), 0); }

bool drops_allowed(EnemyObject* e) {
  const uint32_t mode = mode_flags();
  if ((mode & kModeNoDrop) || (e->flags & kObjEventHeld) || (e->kind_flags & kKindNoDrop) ||
      hit_source(e) != kHitFromPlayer)
    return false;
  // With four matching pickups already present no fifth is dropped.
  if (obj_count(kPickupClass, kPickupKind, kAnySub) >= kMaxPickups) return false;
  for (uint16_t a : kNoDropAreas)
    if (g_AreaState.area == a) return false;
  return (mode & kModeDropRule) || game_flag_test(kFlagDrops);
}

// The bonus of the stock sum added to the enemy's HP, against the rows of the difficulty.
uint8_t chance_of(EnemyObject* e, int32_t sum, const DropChanceRows& rows) {
  // A large stock must not wrap round to a small sum and so to the largest bonus.
  const int32_t s = std::min<int32_t>(sum, kSumMax);
  uint16_t bonus = 0;
  // The first row at or below the sum wins, so a high threshold must stand before a lower one to
  // be reached. Without a match the bonus stays 0.
  for (const DropThreshold& t : DropThresholds) {
    if (t.threshold <= s) {
      bonus = t.bonus;
      break;
    }
  }
  // The key uses maximum HP, since the current HP of a dead body says nothing of its size. A row's
  // limit must be strictly below the key: a limit of 500 needs a key of 501.
  const int32_t key = int32_t(bonus) + e->hp_max;
  for (const DropChance& r : rows)
    if (int32_t(r.limit) < key) return r.chance;
  return 0;
}

// The chance is in 32nds: 8 passes for rolls 0-7, one time in four, 0 never passes and 32 or more
// always does.
bool passes(uint8_t chance) { return (rand_int32() & 31) < chance; }

uint16_t first_pass(EnemyObject* e, uint32_t c, uint8_t diff) {
  int32_t sum = 0;
  for (uint32_t i = 0; i < DropFirstWeights.size(); ++i)
    sum += stock(int32_t(c), uint16_t(kFirstItem + i)) * DropFirstWeights[i];
  if (!passes(chance_of(e, sum, DropChanceFirst[diff]))) return 0;
  // Class 2 gets the rich lists without a flag, while classes 0 and 1 each need their own.
  const bool rich = c == 2 || (c == 0 && game_flag_test(kFlagRichClass0)) ||
                    (c == 1 && game_flag_test(kFlagRichClass1));
  return DropFirstLists[rich][diff == 0 ? 0 : 1][rand_int32() & 15];
}

uint16_t second_pass(EnemyObject* e, uint32_t c, uint8_t diff) {
  const int32_t character = c == 1 ? 0 : int32_t(c);
  int32_t sum = 0;
  // Each item is divided before it is added, so remainders are lost: 19 held with a divisor of 10
  // counts as 1.
  for (uint32_t i = 0; i < DropSecondItems.size(); ++i)
    sum += stock(character, DropSecondItems[i]) / DropSecondDivisors[i];
  if (!passes(chance_of(e, sum, DropChanceSecond[diff]))) return 0;
  if (c == 2) return kItemClass2;
  // The flag is tested first, so no random number is drawn when it already rules the drop out.
  if (c == 1 && (game_flag_test(kFlagNoSecondClass1) || (rand_int32() & 1) != 0)) return 0;
  if (!game_flag_test(kFlagRichClass0)) return kItemPlain;
  return DropSecondLists[diff == 0 ? 0 : 1][rand_int32() & 15];
}

}  // namespace

void enemy_drop_random_item(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The remainder keeps the class within 0-2, the range the passes tell apart.
  const uint32_t c = hit_weapon_class(e) % 3;
  if (!drops_allowed(e)) return;
  const bool drop_rule = (mode_flags() & kModeDropRule) != 0;
  const uint8_t diff = drop_rule ? 3 : difficulty_now();
  uint16_t item = first_pass(e, c, diff);
  // A zero from the first pass means either a failed roll or an empty list entry, and both lead
  // here. The drop rule mode gets no second try.
  if (item == 0 && !drop_rule) item = second_pass(e, c, diff);
  if (item != 0) enemy_drop_pickup(e, item, drop_item_count(item));
}
