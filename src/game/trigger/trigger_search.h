#pragma once
// The searches' common test: the node's condition (when its record names one) holds for the
// player by the searches' variant.
#include "game/flow/trigger_records.h"

bool trigger_search_holds(TriggerNode* node);
// The search's answer for the first node that matched: itself, or null when its acceptance
// function refuses (the search does not go on).
TriggerNode* trigger_search_answer(TriggerNode* node);
