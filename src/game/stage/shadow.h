#pragma once
// Object shadows: the descriptor's shadow records, the joint-projected shadow laid on the ground
// under an object's skeleton, the shared shadow texture, and the mesh shadow record that the
// scene's cast-shadow passes draw an object through.
#include <cstdint>

#include "sdk/vu0_types.h"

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
inline constexpr uint32_t kShadowOff = 0;
inline constexpr uint32_t kShadowJoints = 1;
inline constexpr uint32_t kShadowMesh = 2;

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
// The record's own step: object null uses the record's default object.
void shadow_record_update(ShadowRecord* record, GameObject* object);
void shadow_set_mode(ShadowRecord* record, uint32_t mode);
void shadow_off(ShadowRecord* record);
// Mode 0, the default object stored when given; with both mesh and owner: mode 2, the mesh
// stored and its vertices scaled by 0.1 in place. Returns owner.
GameObject* shadow_attach_mesh(ShadowRecord* record, GameObject* default_object, uint32_t mesh,
                               GameObject* owner);

// What the joint shadow reads of an object, filled by the object layer's reader.
struct ShadowSubject {
  Model* model;  // null: no model
  uint32_t flags;
  uint8_t class_id;
  uint8_t kind;
  uint8_t on_ground;  // 0: no ground record, or its ground index is -1
  uint8_t spare;
  Vec4 plane;  // the ground plane (a, b, c, d)
  ShadowRecord* records;
};
// False when the object gives no subject.
using ShadowSubjectReader = bool (*)(const GameObject* object, ShadowSubject* out);
void shadow_set_subject_reader(ShadowSubjectReader reader);
// The object as the installed reader gives it; false without a reader or a subject.
bool shadow_read_subject(const GameObject* object, ShadowSubject* out);

// Draws the joint-projected shadow of the subject into this frame's ordering table.
void shadow_joints_draw(const ShadowSubject& subject);

// The shadow texture (texture 1291 of VRAM area 0), looked up once at game start; null before.
const TextureRecord* shadow_texture();
