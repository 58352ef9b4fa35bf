/*
 * Gives each action row its semantic's control, in row order, None where there is none.
 */
#include "platform/input/action_map.h"

namespace input {

Bindings default_bindings(const ActionFormat& format) {
  Bindings out;
  out.reserve(format.actions.size());
  for (const Action& a : format.actions) out.push_back(control_from_semantic(a.semantic));
  return out;
}

}  // namespace input
