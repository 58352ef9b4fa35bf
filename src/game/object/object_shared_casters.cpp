// The scene's view of the objects that cast shadows from its light items: the player, the class
// lists and the child-part slots.
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/stage/scene_casters.h"
#include "game/stage/shadow.h"

namespace {

// flags points into the object itself, so the scene works on the live word, while class, kind and
// live are copies from this moment.
void fill(GameObject* o, SceneCaster* c) {
  c->model = o->model.get();
  c->shadow = o->mesh_shadow.get();
  c->flags = &o->flags;
  c->class_id = o->class_id;
  c->kind = o->kind;
  c->live = o->alive;
  c->object = o;
}

bool player(SceneCaster* out) {
  GameObject* p = obj_player();
  if (p == nullptr) return false;
  fill(p, out);
  return true;
}

// Asking for class 5 or 6 visits both, since they share a list; the caster's class_id tells them
// apart. The caster lasts only for the call, and the node's link is read after it, so the visitor
// must not free the node.
void each(uint32_t class_id, SceneCasterVisit visit, void* user) {
  const int32_t list = obj_list_of(uint8_t(class_id));
  if (list < 0) return;
  for (ObjectNode* n = obj_manager()->head[list].get(); n != nullptr; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (n->removed == 1 || o == nullptr) continue;
    SceneCaster c{};
    fill(o, &c);
    visit(c, user);
  }
}

bool child(const SceneCaster& owner, uint32_t slot, SceneCaster* out) {
  // Relies on owner.object having been set by fill.
  const auto* o = static_cast<const GameObject*>(owner.object);
  if (o == nullptr || slot >= kObjChildSlots) return false;
  GameObject* part = o->children[slot].get();
  if (part == nullptr) return false;
  fill(part, out);
  return true;
}

}  // namespace

void obj_scene_casters_install() {
  // Static, so the table outlives this call.
  static const SceneCasterReader kReader{player, each, child};
  scene_set_caster_reader(&kReader);
}
