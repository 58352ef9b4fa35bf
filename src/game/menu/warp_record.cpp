// The warp record, its tables and the start of a warp.
#include "game/menu/warp_record.h"

#include "class/c_draw2d_util.h"
#include "class/c_pause.h"
#include "game/menu/warp_link.h"
#include "game/stage/area_state.h"

WarpRecord g_WarpRecord;

// Indexed by table_row, then floor. The extra row must hold stages 10-17 only, because cleared_bit
// subtracts 10 from its entries.
const int8_t kWarpStageTable[kWarpRows][kWarpFloors] = {
    {1, 0, 6, 5, 2, 3, 4, 9},
    {1, 0, 7, 8, 2, 3, 4, 0},
    {15, 11, 12, 16, 14, 10, 13, 17},
};

const WarpFloorItem kWarpFloorItems[2][kWarpFloors] = {
    {{352, 1}, {352, 1}, {354, 1}, {354, 1}, {363, 1}, {8, 248}, {364, 1}, {361, 1}},
    {{352, 1}, {352, 1}, {354, 1}, {354, 1}, {363, 1}, {8, 248}, {364, 1}, {0, 0}},
};

namespace {

constexpr uint32_t kFlagLoadedGame = 0x8, kFlagExtraMode = 0x1000;  // of state word 0
constexpr int32_t kExtraRow = 2;
constexpr int32_t kStageItemFirst = 48, kStageItemStages = 10;  // kinds 48-57 open stages 0-9
constexpr int32_t kItemKept = 250;

// Each stage s of the extra row owns the progress bits 3 (s - 10) to 3 (s - 10) + 2; the last
// means cleared.
uint32_t cleared_bit(int32_t stage) { return uint32_t(3 * (stage - 10) + 2); }

// The first floor is open from the start, and each cleared stage opens the one after it in the
// row. With stage 15 cleared (bit 17), stage 11 opens; clearing the last floor opens nothing.
void open_extra_stages(WarpRecord* w) {
  const int8_t* row = kWarpStageTable[kExtraRow];
  bits_set(w->stage_bits, uint32_t(row[0]));
  for (int32_t i = 0; i + 1 < kWarpFloors; ++i)
    if (bits_test(w->progress_bits, cleared_bit(row[i])))
      bits_set(w->stage_bits, uint32_t(row[i + 1]));
}

void save_player(WarpRecord* w) {
  const WarpLink& l = warp_link();
  // Starts zeroed, so without a player_values callback zeros are saved.
  WarpPlayerValues v;
  if (l.player_values) l.player_values(&v);
  w->hit_points = v.hit_points;
  w->gauge = v.gauge;
  w->stock = (v.flags & 0x80) ? 0 : int32_t(v.stock);
  w->equipped_item = v.equipped_item;
  w->item250_count = l.item_count ? l.item_count(0, kItemKept) : 0;
  w->weapon = v.weapon;
  w->weapon_byte2 = v.weapon_byte2;
  w->position = ReturnPosition{v.x, v.y, v.z, float(v.angle)};
  // Owning kind 48 + k opens stage k, so kind 51 sets bit 3. The counts are read for character 0
  // whoever is playing.
  for (int32_t k = 0; k < kStageItemStages; ++k)
    if (l.item_count && l.item_count(0, kStageItemFirst + k) != 0) bits_set(w->stage_bits, k);
}

}  // namespace

void warp_record_init(WarpRecord* w) {
  // A loaded block has already put its word here; a new game starts from nothing.
  if (!(state_word_0() & kFlagLoadedGame)) w->saved_word = 0;
  w->visit_mode = 0;
}

void area_warp_prepare(WarpRecord* w, int32_t return_area) {
  const WarpLink& l = warp_link();
  w->visit_mode = 0;
  // A page_state of 0 is the floor screen's kStart, so the screen sets itself up again for each
  // warp.
  w->screen_step = w->run_step = w->page = w->page_state = w->progress_index = 0;
  w->character = w->table_row = uint8_t((l.character ? l.character() : 0) & 1);
  w->result = 0;
  // Points into the record itself; a copy of the record would still point at the first one's word.
  w->progress_bits = reinterpret_cast<uint32_t*>(&w->saved_word);
  w->target_area = kWarpArea;
  // The enemy set must be taken before it is zeroed below, or the way back would lose it.
  w->enemy_set = g_AreaState.emset;
  w->return_area = return_area;
  w->door = g_AreaState.door;
  g_AreaState.emset = 0;
  g_AreaState.next_area = kWarpArea;
  g_AreaState.next_door = 0;
  // Has to precede the two branches, which only add bits.
  w->stage_bits[0] = w->stage_bits[1] = 0;
  // Extra mode replaces the target, row and progress word chosen above. It does not call
  // save_player, so the player fields keep what they held before.
  if (state_word_0() & kFlagExtraMode) {
    w->target_area = g_AreaState.next_area = kWarpAreaExtra;
    w->table_row = kExtraRow;
    w->progress_bits = &g_Settings.results[0];  // unlock word 0
    open_extra_stages(w);
  } else {
    save_player(w);
  }
}
