/*
 * Fills a mesh shadow record with fixed starting values and gives shadow_update an empty body.
 */
#include "game/stage/shadow.h"

#include "emu/memory/console_memory.h"

void shadow_mesh_init(MeshShadow* record, Model* model, TextureRecord*, uint32_t) {
  record->strength = 1.0f;
  record->model = emu::to_addr(model);
  record->one = 1;
  record->translucent_parts = 0;
  record->enabled = 0;
}
void shadow_update(GameObject*) {}
