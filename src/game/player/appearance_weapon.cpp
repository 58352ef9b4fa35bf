// The weapon's display: which parts of the current weapon part are shown, hidden or drawn in the
// translucent pass, by weapon kind; its power parts; and the requests that wait while a weapon
// change is pending.
#include "class/c_model_ops.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

// Both ends are included: range(4, 6) is 127 without its low four bits, which is 112, or bits 4, 5
// and 6. A hi of 31 or more takes the full mask, so the shift count stays in range.
constexpr uint32_t range(uint32_t lo, uint32_t hi) {
  return (hi >= 31 ? ~0u : (2u << hi) - 1) & ~((1u << lo) - 1);
}
constexpr uint32_t bit(uint32_t i) { return 1u << i; }

// Kinds whose display is a set of parts shown or hidden and a set drawn translucent when shown.
struct ShowRow {
  uint8_t kind;
  uint32_t parts;
  uint32_t translucent;
};
constexpr ShowRow kShowRows[] = {
    {0, bit(0), 0},
    {1, bit(0), bit(3)},
    {2, bit(0), bit(2)},
    {14, bit(0), bit(2)},
    {15, bit(0), bit(2)},
    {3, bit(1), bit(2)},
    {13, bit(0), 0},
    {16, bit(0) | bit(1), bit(3)},
    {17, range(0, 10), range(12, 21)},
    {18, range(0, 2), range(4, 6)},
    {21, range(0, 16), range(18, 26)},
    {27, bit(0) | bit(1) | bit(4), bit(2) | bit(5)},
    {57, bit(0), bit(1)},
    {58, bit(0), bit(1)},
};
// Kinds shown and hidden as a whole model.
constexpr uint8_t kWholeModelKinds[] = {20, 23, 35, 36, 38, 40};

constexpr uint8_t kTwinKind = 1;  // its key-1 part shows with it
constexpr uint8_t kTwinKey = 1;
constexpr uint8_t kHeldKind = 32;
constexpr uint32_t kHeldGroup = 2;
constexpr uint8_t kPropLook = 54;

// The two sets work separately. Parts in the first are shown or hidden, while those in the second
// only enter or leave the translucent pass, so hiding does not call pl_part_show for them.
void apply(Model* m, uint32_t parts, uint32_t translucent, bool show) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < 32; ++i) {
    if (parts & bit(i)) pl_part_show(m, i, show);
    // The masks cover 32 parts whatever the model's size, so the index is tested before the
    // translucent calls.
    if ((translucent & bit(i)) && i < m->part_count) {
      if (show)
        model_part_set_translucent(m, i);
      else
        model_part_clear_translucent(m, i);
    }
  }
}

Model* model_of(GameObject* o) { return o ? o->model.get() : nullptr; }

GameObject* twin_part(GameObject* player) {
  for (const auto& slot : player->children) {
    GameObject* p = slot.get();
    if (p != nullptr && obj_is_valid(p) && p->kind == kTwinKind &&
        static_cast<PartObject*>(p)->part_key == kTwinKey)
      return p;
  }
  return nullptr;
}

// A true result means the request was stored and marked in weapon_change, and the caller must
// return without touching the display. A second request of the same sort replaces the stored
// value.
bool pending(CharacterBlock* b, uint16_t bit_, uint8_t& kept, int32_t value) {
  if (!(b->weapon_change & kWcPending)) return false;
  b->weapon_change |= bit_;
  kept = uint8_t(value);
  return true;
}

}  // namespace

// A pending weapon change stores the request instead of carrying it out. Otherwise the kind is
// looked for among the whole-model kinds, then the two special cases, then the table, and a kind
// found in none of them changes nothing.
void pl_weapon_show(GameObject* player, int32_t show) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (pending(b, kWcShow, b->wait_show, show)) return;
  const bool on = show != 0;
  const uint8_t kind = b->weapon_kind;
  Model* w = model_of(pl_weapon_part(player));

  for (const uint8_t k : kWholeModelKinds) {
    if (k != kind) continue;
    // Only the hidden flag of the model changes, so the state of its single parts survives a hide
    // and a later show.
    if (w != nullptr)
      w->flags = on ? (w->flags & ~kModelFlagHidden) : (w->flags | kModelFlagHidden);
    return;
  }
  if (kind == 4) {
    pl_part_show(w, 0, on);
    // Part 1 stays hidden even when the weapon is shown, while part 2 only changes its translucent
    // pass.
    pl_part_show(w, 1, false);
    apply(w, 0, bit(2), on);
    return;
  }
  if (kind == kHeldKind) {
    pl_part_show(w, 0, false);
    // The group's visibility picks the look: parts 1 and 2 when it is visible, part 3 when it
    // isn't. Part 0 is hidden in both cases.
    const bool group = w != nullptr && (w->visible_groups & bit(kHeldGroup)) != 0;
    pl_part_show(w, 1, on && group);
    pl_part_show(w, 2, on && group);
    pl_part_show(w, 3, on && !group);
    return;
  }
  for (const ShowRow& r : kShowRows) {
    if (r.kind != kind) continue;
    apply(w, r.parts, r.translucent, on);
    // Part 22 of the body is the opposite of this weapon, so it must change in the same call. Only
    // the player object itself with variant 0 does this.
    if (kind == 0 && player->class_id == 0 && player->kind == 0 && pl_switch_variant(player) == 0)
      pl_part_show(player->model.get(), 22, !on);
    if (kind == kTwinKind) apply(model_of(twin_part(player)), bit(1), bit(4), on);
    return;
  }
}

void pl_weapon_show_ex(GameObject* player, int32_t show) {
  if (player == nullptr) return;
  // With this event look the prop on the character's own model stands in for the weapon. This path
  // doesn't test for a pending change, so it takes effect at once.
  if (player->kind == 0 && pl_block_of(player)->event_look == kPropLook) {
    Model* m = player->model.get();
    pl_part_show(m, 25, show != 0);
    apply(m, 0, bit(26), show != 0);
    return;
  }
  pl_weapon_show(player, show);
}

void pl_weapon_hide(GameObject* player, int32_t hide) {
  if (player == nullptr) return;
  pl_weapon_show(player, hide ? 0 : 1);
  // This body part changes at once, even when pl_weapon_show has only stored its request.
  pl_part_show(player->model.get(), 23, hide != 0);
}

void pl_weapon_power_parts(GameObject* player, int32_t on) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (pending(b, kWcPowerParts, b->wait_power_parts, on)) return;
  // The case picks the power part for the kind, and kinds without one return before any model is
  // touched.
  int32_t part = -1;
  switch (b->weapon_kind) {
    case 1:
    case 16:
      part = 2;
      break;
    case 2:
    case 13:
    case 14:
    case 15:
      part = 1;
      break;
    case 3:
      part = 0;
      break;
    case 17:
      part = 11;
      break;
    case 18:
    case 27:
      part = 3;
      break;
    case 21:
      part = 17;
      break;
    default:
      return;
  }
  // Any variant other than 0 hides the power part, even when it is asked to be on.
  const bool shown = pl_switch_variant(player) == 0 && on != 0;
  pl_part_show(model_of(pl_weapon_part(player)), uint32_t(part), shown);
}

void pl_weapon_power_set(GameObject* player, int32_t on) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // While a change is pending the put-away flag is left alone as well, so the flag and the display
  // don't drift apart.
  if (pending(b, kWcPower, b->wait_power, on)) return;
  b->weapon_change &= ~kWcPower;
  if (on)
    b->weapon_flags &= ~kWeaponPutAway;
  else
    b->weapon_flags |= kWeaponPutAway;
  // The test above has already ruled out a pending change, so these two calls normally act at once
  // on the new state.
  pl_weapon_show(player, on);
  pl_weapon_power_parts(player, on);
}

bool pl_special_mode_end(GameObject* player) {
  if (player == nullptr) return false;
  CharacterBlock* b = pl_block_of(player);
  // An empty gauge counts as already ended, so calling this twice runs the type's end routine only
  // once.
  if (b->special_gauge == 0) return false;
  b->player_flags &= ~kPlSpecialMode;
  if (const CharacterTypeRoutines* t = pl_type_routines(player->kind); t && t->special_end)
    t->special_end(player);
  b->special_gauge = b->special_gauge_max = 0;
  // The look is refreshed after the mode flag is cleared and the type's own routine has run. The 0
  // asks for the normal look, though type 4 keeps its special one.
  pl_form_refresh(player, 0);
  return true;
}
