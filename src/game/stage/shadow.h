#pragma once
// Object shadows: the descriptor's shadow records and the mesh shadow record of a model.
#include <cstdint>

struct GameObject;
struct Model;
struct TextureRecord;

// One per shadow record of an object's descriptor. 20 bytes.
struct ShadowRecord {
  uint32_t first;
  uint32_t mode;  // 0 off, 1 joint-projected shadow each frame, 2 mesh attached
  uint32_t mesh;
  uint32_t default_object;  // GameObject
  uint32_t extra;
};
static_assert(sizeof(ShadowRecord) == 20);

// The shadow-caster record of a model. 20 bytes.
struct MeshShadow {
  float strength;
  uint32_t model;  // Model
  uint32_t one;
  uint32_t translucent_parts;
  uint32_t enabled;
};
static_assert(sizeof(MeshShadow) == 20);

// Fills the record for the model; end is the last usable byte (console address).
void shadow_mesh_init(MeshShadow* record, Model* model, TextureRecord* texture, uint32_t end);
// Draws the object's (null: the default object's) joint-projected shadow.
void shadow_update(GameObject* object);
