// What every map-trigger handler shares: holding and releasing the world, the one-frame pause,
// the trigger view, the step rule, signed flags and answer flags.
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/camera/trigger_view.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/record/game_record.h"
#include "game/stageobj/stageobj_services.h"

namespace trig {

void hold_world() {
  pause_source_set(kPauseE, kWorldBits);
  state_word_a() |= kTriggerBusy;
}

void release_world() {
  pause_source_clear(kPauseE, kWorldBits);
  state_word_a() &= ~kTriggerBusy;
}

void one_frame_pause() { enter_event_mode(); }

void view_start(TriggerList* list, const TriggerRecord* record) {
  if (record->view == 0) return;
  const TriggerView* view = trigger_view_entry(*list, record->view);
  if (!view) {
    // A negative index, an area without a view table, or an index past the area's table.
    DbgReportOnce("trigger_view", record->view < 0 ? 1 : !list->views ? 2 : 3);
    return;
  }
  g_EffectManager.hidden_categories |= kTriggerViewHiddenEffects;
  pause_source_set(kPauseV, kTriggerViewPauseBits);
  cam_trigger_view(list, view);
}

void step_to(const TriggerList* list, TriggerNode* node, uint8_t step) {
  node->step = list->run ? step : uint8_t(step - 1);
}

int32_t character() { return game_player().kind; }

bool flag_test(int32_t flag) { return flag >= 0 && game_flag_test(uint32_t(flag)); }
void flag_set(int32_t flag) {
  if (flag >= 0) game_flag_set(uint32_t(flag));
}
void flag_clear(int32_t flag) {
  if (flag >= 0) game_flag_clear(uint32_t(flag));
}

bool answer_flag(const TriggerRecord* record) {
  if (!(moji_msg_flags() & kMsgWasQuestion)) return false;
  int32_t n = moji_msg_choice();
  if (n < 1 || n > 5) return false;
  int16_t flag = sparam(record, n);
  if (flag == 0) return false;
  flag_set(flag);
  return true;
}

// Room characters keep it where enemies keep their think sub-mode.
uint8_t& talk_byte(GameObject* object) { return static_cast<ActorObject*>(object)->think_state; }

void pickup_object_step(GameObject* object) {
  if (!object) return;
  switch (object->kind) {
    case 20:
      sobj5_14_run(object);
      break;
    case 21:
      sobj5_15_run(object);
      break;
    case 95:
      sobj5_5f_run(object);
      break;
    case 96:
      sobj5_60_run(object);
      break;
    case 97:
      sobj5_61_run(object);
      break;
    case 231:
      sobj5_e7_run(object);
      break;
    default:
      break;
  }
}

}  // namespace trig
