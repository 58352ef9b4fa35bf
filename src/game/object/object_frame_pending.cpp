// Stand-in until class creation is built.
#include "game/object/object_frame.h"

GameObject* obj_create_by_class(uint8_t, uint8_t, uint8_t) { return nullptr; }
