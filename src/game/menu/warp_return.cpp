// The way back from the special area.
#include "class/c_pause.h"
#include "class/c_vram.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kSAWarpReturn = 0x100000;      // of state word A: place at the position
constexpr uint32_t kS0ItemScreenHold = 0x800000;  // of state word 0
constexpr uint32_t kSASpecialBits = 0x40 | 0x80 | 0x100 | 0x1000, kSAReturnFlag = 0x200;
constexpr int32_t kAreaDoor15 = 0x101;
constexpr uint8_t kDoor15 = 15;
constexpr int32_t kItemKept = 250, kWeaponLevelKept = 16;
constexpr uint32_t kPictureArea = 6;

}  // namespace

void warp_return(WarpRecord* w) {
  const WarpLink& l = warp_link();
  g_AreaState.emset = uint8_t(w->enemy_set);
  g_AreaState.next_area = uint16_t(w->return_area);
  // Area 0x101 is entered by door 15 whatever door was saved.
  g_AreaState.next_door = w->return_area == kAreaDoor15 ? kDoor15 : w->door;
  // The stock given back is 0 if the player's flag 0x80 was set when the warp began.
  if (l.player_restore) l.player_restore(w->hit_points, uint32_t(w->stock));
  if (l.item_count_set) l.item_count_set(kItemKept, 0, w->item250_count);
  // The count of item 250 is restored above, but the item itself is never selected here.
  if (w->equipped_item != kItemKept && l.equip_select) l.equip_select(w->equipped_item);
  if (l.equip_refresh) l.equip_refresh();
  const int32_t weapon = l.weapon_kind ? l.weapon_kind() : 0;
  // The saved gauge is put back only when the player still holds the saved weapon; otherwise that
  // weapon is requested and the gauge is left alone.
  if (weapon != w->weapon) {
    if (l.weapon_change_request) l.weapon_change_request(w->weapon, kWeaponLevelKept);
  } else if (l.gauge_set) {
    l.gauge_set(int16_t(w->gauge));
  }
  // Makes the placement use the position saved by area_warp_prepare.
  state_word_a() |= kSAWarpReturn;
  state_word_0() &= ~kS0ItemScreenHold;
}

void warp_leave(WarpRecord* w) {
  state_word_a() &= ~kSASpecialBits;
  // The bit is written either way, so one left from an earlier visit cannot survive.
  if (w->return_flag != 0)
    state_word_a() |= kSAReturnFlag;
  else
    state_word_a() &= ~kSAReturnFlag;
  // Sets gauge_on_leaving, a separate value from the gauge that warp_return gives back.
  if (warp_link().gauge_set) warp_link().gauge_set(w->gauge_on_leaving);
  vram_area_release(kPictureArea);
  vram_area_reset(kPictureArea);
}
