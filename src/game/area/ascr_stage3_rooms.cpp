/*
 * Lets per-frame room code act once per camera zone change, and hands the stage data service two
 * empty lists plus the caller's callback.
 */
#include "game/area/ascr_stage3_rooms.h"

#include "game/area/ascr_setup.h"
#include "game/camera/camera_controller.h"
#include "game/flow/state_words.h"
#include "game/record/game_record.h"
#include "game/stage/scene.h"

bool ascr_zone_watch_changed(AscrZoneWatch& watch, uint8_t* zone) {
  // Leaving the watch untouched here means a zone change during an event is still reported
  // afterwards, if it persists.
  if (state_word_a() & kSAEventRuns) return false;
  const uint8_t now = cam_current_zone(&game_record().camera_controller);
  if (now == watch.zone) return false;
  watch.zone = now;
  *zone = now;
  return true;
}

void ascr_stage3_room_stage_data(uint32_t callback) {
  static const SceneEffectItem kNoItems[] = {SceneEffectItem{}};
  // The surface records are not known; the list holds only its end.
  static const uint32_t kWaters[] = {0};
  scrfx_set_stage_data(ascr_console_table(kNoItems), ascr_console_table(kWaters), callback);
}
