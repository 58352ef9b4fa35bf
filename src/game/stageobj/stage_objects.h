#pragma once
// Stage objects (classes 5, 6 and 7): the generic routines around the kinds' dispatchers, the
// creation with its texture area, the grab handshake with the player and the model texture.
#include <cstdint>

struct GameObject;
struct Model;

// Placement of a stage object: class, kind, sub as 16-bit words.
struct StageObjPlacement {
  uint16_t cls;
  uint16_t kind;
  uint16_t sub;
};
// The texture area (and asset key) a stage object is made with.
struct StageObjArea {
  uint8_t area;
  uint8_t asset_key;
};
StageObjArea stage_obj_area(uint16_t cls, uint16_t kind);
GameObject* stage_obj_create(const StageObjPlacement& placement);

// The class dispatchers of classes 5-6 and 7 (routines 0-4) and their routines.
void stage_obj_dispatch(GameObject* object);
void stage_obj7_dispatch(GameObject* object);
void stage_obj_init(GameObject* object);
void stage_obj_main(GameObject* object);
void stage_obj_end(GameObject* object);
void stage_obj_free(GameObject* object);
void stage_obj_release(GameObject* object);
void obj_hit_reaction(GameObject* object);
// Kinds without code: the dispatcher of {stage_obj_default_init, stage_obj_default_main}.
void stage_obj_default_dispatch(GameObject* object);
void stage_obj_default_init(GameObject* object);
void stage_obj_default_main(GameObject* object);

// Installs the dispatchers and release hooks of classes 3, 5, 6 and 7.
void stage_obj_classes_install();

// Grab handshake: 0 nothing, 1 grab started, 2 thrown.
int32_t obj_grab_by_player(GameObject* object);
// 0 released, 1 held on (the player's actor flag 0x10).
int32_t obj_grab_release(GameObject* object);
inline constexpr uint32_t kGrabVolumeFlag = 0x200000;

// Finds the texture (area, id bytes b1 + b2 x 256 + b3 x 65536) and makes it the model's texture
// source with the mode; nothing when it is absent.
void obj_model_set_texture(Model* model, uint32_t area, uint8_t b1, uint8_t b2, uint8_t b3,
                           uint32_t mode);
