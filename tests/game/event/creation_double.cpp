// Class creation is the object layer's (recorded here in place of its stand-in): it makes the
// object from the test kinds, or nothing when a test asks for a failure.
#include "event_world.h"
#include "game/stageobj/object_services.h"

namespace eventtest {
Creations& creations() {
  static Creations c;
  return c;
}
}  // namespace eventtest

GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub) {
  eventtest::Creations& c = eventtest::creations();
  if (c.fail) return nullptr;
  GameObject* o = obj_create(ObjectCreateParams{cls, kind, sub, 1, 0, 0, 0});
  if (o) c.made.push_back(o);
  return o;
}
