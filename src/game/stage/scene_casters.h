#pragma once
// What the scene's cast-shadow passes read of the objects that cast: the player, the objects of
// the class lists and their child parts. The object layer installs the reader; without one the
// passes find no caster.
#include <cstdint>

struct Model;
struct MeshShadow;

// One caster: an object or a child part.
struct SceneCaster {
  Model* model;        // null: none
  MeshShadow* shadow;  // its shadow-caster record, null: none
  uint16_t* flags;     // the object's flags (area 0x014 sets 0x40 on every object it finds)
  uint8_t class_id;
  uint8_t kind;
  uint8_t live;  // child parts: the part is alive
  uint8_t spare;
  void* object;  // the reader's own handle, handed back for the child slots
};

using SceneCasterVisit = void (*)(SceneCaster& caster, void* user);
struct SceneCasterReader {
  // The player; false when there is none.
  bool (*player)(SceneCaster* out);
  // Every object of the class's list in list order, nodes being removed left out.
  void (*each)(uint32_t class_id, SceneCasterVisit visit, void* user);
  // Child-part slot 0-7 of a caster; false when the slot is empty.
  bool (*child)(const SceneCaster& owner, uint32_t slot, SceneCaster* out);
};
void scene_set_caster_reader(const SceneCasterReader* reader);
