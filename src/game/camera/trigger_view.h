#pragma once
// The trigger camera view: a fixed view shown while a map trigger or an in-area mode runs, with
// the game camera saved beside the trigger list and put back when the view ends.
#include "game/flow/trigger_records.h"

void cam_trigger_view(TriggerList* list, const TriggerView* view);
// Nothing unless a view is shown.
void cam_trigger_view_end(TriggerList* list);
