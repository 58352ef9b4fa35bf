// The shadow record's operations, the mesh shadow record and the shared shadow texture.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/stage/shadow.h"
#include "game/stage/stage_frame.h"

namespace {
constexpr uint32_t kShadowTextureId = 1291;
constexpr uint8_t kGroupCasterTranslucent = 0x2;
constexpr float kMeshScale = 0.1f;

const TextureRecord* g_texture = nullptr;
ShadowSubjectReader g_reader = nullptr;

// A mesh: a group count, then the groups' offsets from the mesh; a group: a vertex count, then
// 16-byte vertices from the next quadword.
void scale_mesh(uint32_t mesh) {
  const uint32_t groups = *emu::to_ptr<uint32_t>(mesh);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t group = mesh + emu::to_ptr<uint32_t>(mesh)[1 + g];
    const uint32_t n = *emu::to_ptr<uint32_t>(group);
    auto* v = emu::to_ptr<float>(group + 16);
    for (uint32_t i = 0; i < n; ++i, v += 4)
      for (int k = 0; k < 3; ++k) v[k] *= kMeshScale;
  }
}
}  // namespace

// The record starts disabled. With a model, each part whose groups hold the caster bit is made
// translucent, and translucent_parts becomes 1 however many there are.
void shadow_mesh_init(MeshShadow* record, Model* model, TextureRecord*, uint32_t) {
  record->strength = 1.0f;
  record->model = emu::to_addr(model);
  record->one = 1;
  record->translucent_parts = 0;
  record->enabled = 0;
  if (model == nullptr) return;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPartRecord* r = model_part_record(model_part(model, i));
    if (r == nullptr || !(r->groups & kGroupCasterTranslucent)) continue;
    model_part_set_translucent(model, i);
    record->translucent_parts = 1;
  }
}

void shadow_set_mode(ShadowRecord* record, uint32_t mode) { record->mode = mode; }
void shadow_off(ShadowRecord* record) { record->mode = kShadowOff; }

GameObject* shadow_attach_mesh(ShadowRecord* record, GameObject* default_object, uint32_t mesh,
                               GameObject* owner) {
  // The mode is cleared first, so a call without mesh or owner leaves the record off, with its old
  // mesh word still in place.
  record->mode = kShadowOff;
  if (default_object != nullptr)
    record->default_object = emu::to_addr(static_cast<void*>(default_object));
  if (mesh != 0 && owner != nullptr) {
    record->mode = kShadowMesh;
    record->mesh = mesh;
    scale_mesh(mesh);
  }
  return owner;
}

void shadow_set_subject_reader(ShadowSubjectReader reader) { g_reader = reader; }

// Without an object or a reader the call stops before the reader, and out is not written.
bool shadow_read_subject(const GameObject* object, ShadowSubject* out) {
  return object != nullptr && g_reader != nullptr && g_reader(object, out);
}

void shadow_record_update(ShadowRecord* record, GameObject* object) {
  if (record == nullptr || record->mode != kShadowJoints) return;
  if (object == nullptr)
    object = static_cast<GameObject*>(emu::to_ptr<void>(record->default_object));
  // Zeroed first, so a field the reader leaves alone reads as null or 0.
  ShadowSubject s{};
  if (!shadow_read_subject(object, &s)) return;
  shadow_joints_draw(s);
}

// The subject read here only yields the records pointer; shadow_record_update rejects a null one
// and reads the subject again to draw it. Only the first record is stepped.
void shadow_update(GameObject* object) {
  ShadowSubject s{};
  if (!shadow_read_subject(object, &s)) return;
  shadow_record_update(s.records, object);
}

void shadow_texture_setup() { g_texture = vram_find_texture(0, kShadowTextureId); }
const TextureRecord* shadow_texture() { return g_texture; }
