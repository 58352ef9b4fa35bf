// Mode 12's run steps and its page machine: the list, the confirm question, the floor screen,
// the explanation and the level choice, and the start of the chosen stage.
#include "class/c_draw2d_util.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/menu/menu_services.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"
#include "game/stage/background.h"
#include "game/stage/stage_services.h"

using namespace special;

namespace {

constexpr const char* kModule = "special_run";
constexpr uint32_t kFadeIn = 16;
constexpr int32_t kPictureW = 512, kPictureH = 448;
constexpr uint32_t kMusicStart = 0x100;
constexpr int32_t kStageMusic = 857;
// Stages listed for each table row, without the back entry.
constexpr uint8_t kListCounts[kWarpRows] = {8, 7, 8};

enum RunStep : uint8_t { kRunSetUp, kRunPages, kRunStageStart, kRunStage, kRunLeave };
enum Page : uint8_t { kPageStart, kPageList, kPageConfirm, kPageFloor, kPageExplain, kPageLevel };

// State word A's bits that tell the game which stage runs; warp_leave takes them back.
constexpr uint32_t kSAStage2 = 0x100, kSAStage3 = 0x200, kSAStage4 = 0x40, kSAStage16 = 0x80;

// Stages 2, 4 and 16 drop the stage 3 bit as they set their own; stage 3 only adds its bit, and
// any other stage leaves the word unchanged.
void stage_flags(int32_t stage) {
  uint32_t& a = state_word_a();
  switch (stage) {
    case 2:
      a = (a & ~kSAStage3) | kSAStage2;
      break;
    case 3:
      a |= kSAStage3;
      break;
    case 4:
      a = (a & ~kSAStage3) | kSAStage4;
      break;
    case 16:
      a = (a & ~kSAStage3) | kSAStage16;
      break;
    default:
      break;
  }
}

struct ExtraFighter {
  int8_t stage, character, weapon;
};
// Each row gives stage, character and weapon: stage 12 is played by character 1 with weapon 18.
constexpr ExtraFighter kExtraFighters[] = {{10, 0, 3},  {11, 0, 1},  {17, 0, 1},  {16, 0, 2},
                                           {12, 1, 18}, {13, 1, 21}, {14, 1, 17}, {15, 1, 17}};
constexpr int32_t kWeaponLevelKept = 16, kExtraEquip = 3;

void extra_fighter(int32_t stage) {
  // The loop does not stop at a match, so a second row for a stage would also be applied; each
  // stage has one row now. A stage without a row keeps its character and weapon and only gets the
  // equip level below.
  for (const ExtraFighter& f : kExtraFighters) {
    if (f.stage != stage) continue;
    if (special_link().character_switch) special_link().character_switch(f.character);
    if (warp_link().weapon_change_request) warp_link().weapon_change_request(f.weapon, 0);
  }
  if (special_link().weapon_equip) special_link().weapon_equip(kExtraEquip);
}

// Outside extra mode 2 the stage decides the weapon: the one the player came with, a fixed
// one unless the player holds one of its kind, or whatever the player has.
void stage_weapon(const WarpRecord& w) {
  const WarpLink& l = warp_link();
  // A null query reads as 0, so without the character link the rules of the second branch apply.
  const int32_t type = l.character ? l.character() : 0;
  const int32_t weapon = l.weapon_kind ? l.weapon_kind() : 0;
  const int32_t s = w.stage;
  auto request = [&](int32_t kind) {
    if (l.weapon_change_request) l.weapon_change_request(kind, kWeaponLevelKept);
  };
  // Goes back to the weapon stored in the record, and requests nothing when the player already
  // holds it.
  auto restore = [&] {
    if (weapon != w.weapon) request(w.weapon);
  };
  if (type == 1) {
    // For character 1, stages 0-4 and 7 restore the recorded weapon. Stage 8 accepts 17, 18 or 21
    // and otherwise requests 17. Other stages change nothing.
    if ((s >= 0 && s <= 4) || s == 7)
      restore();
    else if (s == 8 && weapon != 17 && weapon != 21 && weapon != 18)
      request(17);
  } else {
    // For the other characters, stages 0-4 and 6 restore. Stages 5 and 9 both fall back to weapon
    // 1 but differ on weapon 0: stage 9 accepts it, while stage 5 replaces it.
    if ((s >= 0 && s <= 4) || s == 6)
      restore();
    else if (s == 5 && weapon != 1 && weapon != 2 && weapon != 3)
      request(1);
    else if (s == 9 && (weapon < 0 || weapon > 3))
      request(1);
  }
}

void start_stage(WarpRecord& w) {
  w.visit_mode = kVisitStage;
  // One index per stage and level; the next run step uses it to pick the enemy placement list.
  w.progress_index = uint8_t(w.stage * kSpecialLevels + w.level);
  // Must be read before stage_flags, which can set or clear this very bit for the new stage.
  w.return_flag = (state_word_a() & kSAStage3) ? 1 : 0;
  stage_flags(w.stage);
  if (extra_mode())
    extra_fighter(w.stage);
  else
    stage_weapon(w);
  w.screen_step = 4;
  w.run_step = kRunStageStart;
  w.page = w.page_state = 0;
}

// Clearing the state matters as much as the page: the pages number their states separately, and 0
// is the wait state in each of them.
void to_page(WarpRecord& w, uint8_t page) {
  w.page = page;
  w.page_state = 0;
}

void run_set_up(WarpRecord& w) {
  bg_clear();
  bg_push(w.chunk_addr[0], w.chunk_size[0]);
  bg_select(w.picture_buffer, 0, kPictureW, kPictureH);
  state_word_0() |= kFlagBackground;
  w.run_step = kRunPages;
  to_page(w, kPageStart);
  // These visits skip the start page by overwriting only the page, so the state stays at the 0 set
  // above. The level choice needs its own fade-in here, because the start page would have begun
  // it.
  if (w.visit_mode == kVisitFloorScreen) {
    w.page = kPageFloor;
  } else if (w.visit_mode == kVisitLevelChoice) {
    fade_in(kFadeIn);
    sound(kSoundLevelReturn);
    w.page = kPageLevel;
  }
  // Steps the first page in the same call, so the set-up frame already runs a page.
  special_screen_step();
}

void run_stage_start(WarpRecord& w) {
  const SpecialLink& l = special_link();
  w.stage_step = 0;
  // The end test takes alive == 0 as a loss and compares kill_count with the target, so both are
  // reset before the stage runs.
  w.alive = 1;
  w.kill_count = 0;
  state_word_a() |= kSAStageRuns;
  state_word_0() |= kFlagBackground;
  g_SpecialPlacement = special_placement_list(w.progress_index);
  if (l.music) l.music(kMusicStart, -1, kStageMusic);
  // The gauge is saved first because player_stage_values overwrites it; the HUD is set up
  // afterwards so that it starts from the stage's values.
  w.gauge_on_leaving = int16_t(l.player_gauge ? l.player_gauge() : 0);
  if (l.player_stage_values) l.player_stage_values(extra_mode() ? 1 : 0);
  hud_init_from_player(nullptr);
  // Releases the object freeze that the previous stage's end leaves set under this source.
  pause_source_clear(kPauseM, kFreezeObjects);
  pause_source_set(kPauseM, kFreezeHold);
  w.run_step = kRunStage;
}

}  // namespace

// Returns 0 only while a stage is being played, and 1 for every step that belongs to the screens,
// including the one that starts the stage.
int32_t special_screen_run() {
  WarpRecord& w = record();
  switch (w.run_step) {
    case kRunSetUp:
      run_set_up(w);
      return 1;
    case kRunPages:
      special_screen_step();
      return 1;
    case kRunStageStart:
      run_stage_start(w);
      return 1;
    case kRunStage:
      return 0;
    case kRunLeave:
      // In extra mode the screen step moves to 5 without warp_return; otherwise warp_return runs
      // and the step is 4, the same value start_stage sets.
      if (extra_mode()) {
        w.screen_step = 5;
      } else {
        warp_return(&w);
        w.screen_step = 4;
      }
      return 1;
    default:
      // An unknown step is reported and then recovers by starting again from the set-up.
      DbgReportOnce(kModule, __LINE__);
      w.run_step = kRunSetUp;
      return 1;
  }
}

// Runs the current page once and moves on by its result. The list, confirm and level pages end on
// a finished fade-out, so going on to another page starts a fade-in here.
void special_screen_step() {
  WarpRecord& w = record();
  switch (w.page) {
    case kPageStart: {
      // A table row out of range gives an empty list, where only the back entry can be chosen.
      w.list_count = w.table_row < kWarpRows ? kListCounts[w.table_row] : 0;
      state_word_0() |= kFlagBackground;
      fade_in(kFadeIn);
      const bool seen =
          bits_test(reinterpret_cast<const uint32_t*>(&w.saved_word), kExplanationSeen) != 0;
      // The explanation comes up only outside extra mode and only while its seen bit is clear.
      to_page(w, !extra_mode() && !seen ? kPageExplain : kPageList);
      return;
    }
    case kPageList:
      switch (special_stage_list()) {
        case kPageChosen:
          fade_in(kFadeIn);
          to_page(w, kPageConfirm);
          return;
        case kPageBack:
          w.run_step = kRunLeave;
          to_page(w, kPageStart);
          return;
        default:
          return;
      }
    case kPageConfirm:
      switch (special_stage_confirm()) {
        case kPageChosen:
          // The stage is fixed here, from the same table entry whose title the question showed.
          // Out of range it falls back to 0, which keeps the target lookup below on a valid index.
          if (w.table_row < kWarpRows && w.floor < kWarpFloors) {
            w.stage = kWarpStageTable[w.table_row][w.floor];
          } else {
            DbgReportOnce(kModule, __LINE__);
            w.stage = 0;
          }
          w.kill_target = kSpecialKillTargets[w.stage];
          // The wave stages count their sets up from 0 in the end test, so a value left by an
          // earlier stage would skip waves.
          g_AreaState.emset = 0;
          to_page(w, kPageLevel);
          fade_in(kFadeIn);
          return;
        case kPageBack:
          fade_in(kFadeIn);
          to_page(w, kPageList);
          return;
        default:
          return;
      }
    case kPageFloor:
      // Result 1 goes through the start page, which fills list_count before the list is shown;
      // result 2 leaves the area.
      switch (warp_floor_screen(&w)) {
        case 1:
          to_page(w, kPageStart);
          return;
        case 2:
          w.run_step = kRunLeave;
          to_page(w, kPageStart);
          return;
        default:
          return;
      }
    case kPageExplain:
      // Returns to the start page rather than the list; with the seen bit now set, that page goes
      // on to the list.
      if (special_stage_explain()) to_page(w, kPageStart);
      return;
    case kPageLevel:
      switch (special_level_choice()) {
        case kPageChosen:
          start_stage(w);
          return;
        // Back leads to the question, not the list, and the question resets the level to 0.
        case kPageBack:
          fade_in(kFadeIn);
          to_page(w, kPageConfirm);
          return;
        default:
          return;
      }
    default:
      // An unknown page is reported and replaced by the start page, which sets up the list afresh.
      DbgReportOnce(kModule, __LINE__);
      to_page(w, kPageStart);
      return;
  }
}
