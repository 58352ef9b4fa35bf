/*
 * Looks each numbered prop up afresh on every call and hands it to the class dispatcher, or does
 * nothing when the class has none.
 */
#include "game/puzzle/puzzle_props.h"

#include "game/object/object_class.h"
#include "game/object/object_manager.h"

void puzzle_props_step(uint8_t kind, uint8_t count) {
  auto dispatch = obj_class_ops(kPropClass).dispatch;
  if (!dispatch) return;
  for (uint8_t n = 0; n < count; ++n)
    if (GameObject* prop = obj_find_numbered(kPropClass, kind, 0, n)) dispatch(prop);
}
