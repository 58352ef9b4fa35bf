// The calls the game's objects and states make (their tests double them): the pause of sound
// effects and the item marks. They sit alone in this file so that a test's doubles replace them
// whole.
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

void se_pause_control(int32_t command) {
  uint32_t& f = sound_manager().pause_flags;
  switch (command) {
    case 0:
      f |= kSePaused;
      break;
    case 1:
      if (!(f & kSeLocked)) f &= ~kSePaused;
      break;
    case 16:
      f |= kSePaused | kSeLocked;
      break;
    case 17:
      f &= ~kSePaused;
      break;
    default:
      break;
  }
}

void se_track_mark_item(int32_t) {}
