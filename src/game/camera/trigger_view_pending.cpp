// Stand-ins until the trigger camera view is built: no view is shown, so there is nothing to end.
#include "game/camera/trigger_view.h"

void cam_trigger_view(TriggerList*, const TriggerView*) {}
void cam_trigger_view_end(TriggerList*) {}
