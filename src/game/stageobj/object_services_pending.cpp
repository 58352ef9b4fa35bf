// Stand-ins until the class creation and the event reset are built.
#include "game/stageobj/object_services.h"

GameObject* obj_create_by_class(uint8_t, uint8_t, uint8_t) { return nullptr; }
void obj_event_reset(GameObject*) {}
void obj_drop_item(GameObject*) {}
