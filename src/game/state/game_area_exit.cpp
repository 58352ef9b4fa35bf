// State 3: the area is left; the next pass loads the new one.
#include "class/c_pad.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/player/player_flow.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"

void game_area_exit() {
  GameRecord& r = game_record();
  r.state = kGameStateAreaLoad;
  r.step = 0;
  r.sub_step = 0;
  se_pause_control(0);
  moji_msg_close(0);
  screfc_reset();
  seqreg_drop_resident();
  pad_act_init(0);
  state_word_a() &= ~kSAAreaWarp;
  // The player's state goes into its character's record, to be loaded again in the new area.
  pl_state_save(&game_player(), game_player().kind);
  DbgPrintf("**************************************************************\n");
  DbgPrintf("area = %d\n", g_AreaState.area);
  DbgPrintf("door = %d\n", g_AreaState.door);
  DbgPrintf("emset = %d\n", g_AreaState.emset);
  DbgPrintf("event = %d\n", g_AreaState.event);
}
