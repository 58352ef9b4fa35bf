/*
 * Finds an object's asset set by its class, kind, sub and k3 bytes and reads a texture, a palette
 * block or the model and motion data from it, giving null or 0 when there is no object or no set.
 */
#include "game/object/object_assets.h"

#include "class/c_asset.h"

namespace {
AssetSet* set_of(const GameObject* object, uint8_t k3) {
  return object ? asset_find(object->class_id, object->kind, object->sub, k3) : nullptr;
}
}  // namespace

TextureRecord* asset_find_texture(const GameObject* object, uint32_t area, uint8_t k3) {
  const AssetSet* s = set_of(object, k3);
  if (!s) return nullptr;
  if (s->t2 == kAssetAny) {
    // The texture belongs to another set: the first of its key that names a texture.
    const uint8_t t0 = s->t0, t1 = s->t1;
    // From here s is a different set, and its own three bytes form the key below: t0 2, t1 5 and
    // t2 1 give 0x010502.
    s = asset_find(t0, t1, kAssetAny, kAssetAny);
    while (s && s->t0 == kAssetNoTexture) s = asset_find_from(s, t0, t1, kAssetAny, kAssetAny);
    if (!s) return nullptr;
  }
  return vram_find_texture(area, s->t0 | s->t1 << 8 | s->t2 << 16);
}

uint32_t asset_find_extra(const GameObject* object, uint8_t k3, uint32_t n) {
  if (n >= 2) return 0;
  const AssetSet* s = set_of(object, k3);
  return s ? s->palette[n] : 0;
}

int asset_bind_object(GameObject* object, uint8_t k3) {
  const AssetSet* s = set_of(object, k3);
  if (!s) return 0;
  object->model_data = s->model;
  for (int i = 0; i < 4; ++i) object->motion_banks[i] = s->data[i];
  object->asset_extra = s->extra;
  if (MotionController* m = object->motion_links.motion.get())
    for (int i = 0; i < 4; ++i) m->motion_bank[i] = s->data[i];
  return 1;
}
