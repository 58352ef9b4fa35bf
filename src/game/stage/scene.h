#pragma once
// The stage scene: the one object that draws, every in-area frame after the objects and
// effects, the stage-wide effects an area script asks for: projected textures, shadows cast
// from light points, water surfaces, screen drops and the scan band. Its record lives in
// console memory (its receivers are models and its lists are area data).
#include <cstdint>

#include "game/stage/drops.h"
#include "game/stage/projector.h"

// One effect item of an area's list (56 bytes, ended by an item of type 0).
struct SceneEffectItem {
  uint32_t type;     // 0 end, 1 off, 2 projected texture, 3-6 player shadows, 7-10 object shadows
  uint32_t key;      // receiver key handed to the stage-data callback
  float pos[3];      // projector or light position; types 3, 4, 7, 8: offset from the caster
  float target[3];   // type 2: the point the projector looks at
  float fov;         // type 2: field of view (radians); 5, 6, 9, 10: range
  uint32_t texture;  // type 2: bank, blend mode, clamp start and size (32-texel units)
  uint32_t texture_id;  // type 2: id within the bank
  float reserved[2];
  uint32_t colour;  // bytes R, G, B, A
};
static_assert(sizeof(SceneEffectItem) == 56);

inline constexpr uint32_t kSceneItemEnd = 0, kSceneItemOff = 1, kSceneItemProjected = 2;
inline constexpr uint32_t kSceneVariantReset = 235, kSceneVariantNone = 255;
inline constexpr uint32_t kSceneCallbackMax = 16;

struct alignas(16) StageScene {
  SceneReceiverModel receivers[2];  // slot i shadows stage model i
  CasterTargetPackets casters;
  ScreenPackets screen;
  uint32_t variant;     // no pass reads it
  uint32_t restricted;  // a receiver part carries group flag 0x800
  uint8_t band;         // scan lines and the moving band
  uint8_t caster_room;  // the caster-target packets were laid (else types 3-10 draw nothing)
  uint8_t pad[2];
  uint32_t items;     // console address of the SceneEffectItem list, 0 = none
  uint32_t waters;    // console address of the water-surface list, 0 = none
  uint32_t callback;  // index of a registered stage-data callback, 0 = none
  ProjectorPass pass;
  uint32_t cast_shadows_off;
  SceneEffectItem builtin[3];  // the list of area 0x00f: a type-4 item, its type-8 twin, the end
};

// The scene, carved in console memory on first use (again after console memory is emptied);
// null when the static region is full.
StageScene* stage_scene();

struct HeapAllocator;
// Where the set-up lays receivers and caster targets: the area's work heap (null: nothing is
// laid, the receivers stay disabled and the cast-shadow items draw nothing).
using SceneHeapSource = HeapAllocator* (*)();
void scrfx_set_heap_source(SceneHeapSource source);
// The installed source's heap, null without one.
HeapAllocator* scrfx_heap();

// A shadow item of the usual shape (offset (384, 768, 384) from the caster, range 1, colour
// 0x60808080) of the type, handed to the callback with the key.
SceneEffectItem scene_caster_item(uint32_t type, uint32_t key);

// Registers a stage-data callback; its index (1..16) for scrfx_set_stage_data, 0 when the
// table is full or fn is null.
uint32_t scrfx_callback_register(ReceiverPartCallback fn);
// The registered callback of an index, null for 0 or an unknown index.
ReceiverPartCallback scrfx_callback(uint32_t index);

// Stores the area's item list, water-surface list (console addresses, 0 = none) and callback.
void scrfx_set_stage_data(uint32_t items, uint32_t waters, uint32_t callback);
// Once per area load, before the area's data is read.
void scr_scene_reset();
// Once per area load, after the area script started and the stage models exist.
void scrfx_setup();
// Stores v & 0xff as the variant.
void scrfx_select_variant(uint32_t v);
// Nonzero suppresses item types 3 to 10.
void scrfx_cast_shadows_off(uint32_t v);

// 4 or 2 by the last item of types 7-10 (object casters) of the list, 0 when none or while
// cast shadows are off.
uint32_t scrfx_pass_b_mode();
// The same for types 3-6 (the player).
uint32_t scrfx_pass_a_mode();

struct Vec4;
// A floor ripple of the given strength at a point, into the stage's floor-ripple buffer.
void scene_floor_ripple_add(const Vec4& point, float strength);
