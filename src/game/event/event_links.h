#pragma once
// Services of the object and part layers that the event's cast and end use, until their owners'
// headers land here: the parts' event-start and event-end walks and the object's event reset.
#include "game/part/part.h"

struct GameObject;

// Resets an event actor when its event ends (its class's return from the event-actor state).
void obj_event_reset(GameObject* object);
