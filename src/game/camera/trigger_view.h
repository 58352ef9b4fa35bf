#pragma once
// The trigger camera view: a fixed view shown while a map trigger or an in-area mode runs, with
// the game camera saved beside the trigger list and put back when the view ends.
#include <cstdint>

#include "class/c_motion_services.h"
#include "game/flow/trigger_records.h"

// What a handler that starts a view hides and pauses first (effect categories into the effect
// manager's hidden mask; bits of pause source V); the end of the view lifts both.
inline constexpr uint32_t kTriggerViewHiddenEffects = 0x0faf6e00;
inline constexpr uint32_t kTriggerViewPauseBits = 0xed0;

// Saves the game camera (unless a view is already shown, whose camera is not the game's) and
// shows the view through it. A null view changes nothing.
void cam_trigger_view(TriggerList* list, const TriggerView* view);
// Nothing unless a view is shown.
void cam_trigger_view_end(TriggerList* list);
// The saved game camera, in console memory beside the list.
Camera* cam_trigger_saved();
