// The handler table by record type, the acceptance functions that area records name, and their
// installation in the trigger runner.
#include "game/event/trigger_handlers.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_accept_index.h"
#include "game/menu/menu_services.h"

// A record's type number is its handler's position here, so the order is fixed: type 23, the
// voiced conversation, is the last entry, trigger_talk_voiced. The acceptance functions answer
// from game flags and are likewise chosen by index in their own table. trigger_handlers_setup
// gives both tables to the trigger runner.
const TriggerHandler TriggerHandlerTable[kTriggerHandlerCount] = {
    trigger_event_e,
    trigger_area_change,
    trigger_message,
    trigger_item_once,
    trigger_pickup,
    trigger_event_t,
    trigger_save_point,
    trigger_push,
    trigger_item_message,
    trigger_puzzle,
    trigger_pickup_sequence,
    trigger_warp,
    trigger_talk,
    trigger_area_callback,
    trigger_give_item,
    trigger_use_item,
    trigger_character_switch,
    trigger_companion_scene,
    trigger_question,
    trigger_flag_once,
    trigger_spend_item,
    trigger_weapon_check,
    trigger_area_change_white,
    trigger_talk_voiced,
};

int32_t trigger_accept_flag6() { return game_flag_test(6); }
int32_t trigger_accept_3199_not_3196() { return game_flag_test(3199) && !game_flag_test(3196); }
// Not a pure test: when both flags are set it also commits the banner, so an extra call has an
// effect.
int32_t trigger_accept_3199_and_3196() {
  if (!game_flag_test(3199) || !game_flag_test(3196)) return 0;
  banner_commit_shown();
  return 1;
}
int32_t trigger_accept_flag3198() { return game_flag_test(3198); }
int32_t trigger_accept_flag3198b() { return game_flag_test(3198); }
int32_t trigger_accept_flag3198c() { return game_flag_test(3198); }
int32_t trigger_accept_flag3088() { return game_flag_test(3088); }

// Index 0 is null, no acceptance function. The three tests of flag 3198 fill indices 4, 5 and 6,
// so merging them would shift flag 3088 from index 7.
const TriggerAccept TriggerAcceptTable[kAcceptCount] = {
    nullptr,
    trigger_accept_flag6,
    trigger_accept_3199_not_3196,
    trigger_accept_3199_and_3196,
    trigger_accept_flag3198,
    trigger_accept_flag3198b,
    trigger_accept_flag3198c,
    trigger_accept_flag3088,
};
const uint32_t kTriggerAcceptTableSize = kAcceptCount;

void trigger_handlers_setup() {
  trigger_handlers_install(TriggerHandlerTable);
  trigger_accepts_install(TriggerAcceptTable, kTriggerAcceptTableSize);
}
