// The lamp (class 6, kind 0x2a): six light sprites that follow it and flicker by the effect
// manager's frame count.
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/scenery_kinds.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr EffectId kLightId = 0x00ff0002;
constexpr uint32_t kLightCategory = 2;
constexpr uint16_t kNoLightArea = 0xc03;
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint16_t kLightFlags = 0x19;
constexpr uint32_t kLightColour = 0x3f2f2f2f;
constexpr int16_t kLightDepthBias = -10;
constexpr uint16_t kOwnerGone = 0x18, kOwnerShown = 0x2;
constexpr uint32_t kSprites = 6;

struct LightPlace {
  float z;
  uint16_t size;
};
constexpr LightPlace kLights[kSprites] = {{173, 96}, {179, 64}, {186, 56},
                                          {193, 48}, {200, 48}, {207, 48}};

constexpr uint8_t kFlicker[17][3] = {
    {26, 47, 29}, {24, 46, 29}, {23, 46, 29}, {21, 46, 30}, {20, 46, 30}, {19, 46, 30},
    {17, 45, 31}, {16, 45, 31}, {15, 45, 32}, {13, 45, 32}, {12, 45, 32}, {10, 44, 33},
    {9, 44, 33},  {8, 44, 33},  {6, 44, 34},  {5, 44, 34},  {4, 44, 35}};
// Entries 17-31 of the 32-entry cycle run back over entries 15 down to 1.
const uint8_t* flicker(uint32_t frame) {
  // The low five bits wrap the count every 32 frames. Frame 20 gives 32 - 20 = entry 12, frame 31
  // gives entry 1 and frame 32 is back at entry 0, so the index stays within 0 to 16.
  const uint32_t i = frame & 31;
  return kFlicker[i <= 16 ? i : 32 - i];
}

// The sprite's own words in the instance's parameter block.
struct LightWork {
  uint8_t index;
  uint8_t started;
  uint8_t owner_class;  // the owner's class and kind at creation: a reused slot is not followed
  uint8_t owner_kind;
};
static_assert(sizeof(LightWork) <= sizeof(EffectInstance::parameters));

// Returns a copy, so a change to it lasts only once work_put writes it back.
LightWork work_of(const EffectInstance* e) {
  LightWork w;
  std::memcpy(&w, e->parameters, sizeof w);
  return w;
}
void work_put(EffectInstance* e, const LightWork& w) { std::memcpy(e->parameters, &w, sizeof w); }

// Null once the owner is invalid, has either kOwnerGone bit set, or no longer matches the class
// and kind stored at creation.
const GameObject* owner_of(const EffectInstance* e, const LightWork& w) {
  const GameObject* o = e->owner.get();
  if (o == nullptr || !obj_is_valid(o) || o->class_id != w.owner_class || o->kind != w.owner_kind)
    return nullptr;
  return (o->flags & kOwnerGone) ? nullptr : o;
}

// Row vectors: the point is x row 0 + y row 1 + z row 2 + row 3.
Vec4 in_frame(const Mat4& m, float x, float y, float z) {
  Vec4 r{};
  for (int c = 0; c < 3; ++c) {
    const auto at = [&](int row) { return (&m.row[row].x)[c]; };
    (&r.x)[c] = x * at(0) + y * at(1) + z * at(2) + at(3);
  }
  r.w = 1.0f;
  return r;
}

// Runs per sprite: it ends itself when the owner is lost, sets itself up on the first pass, then
// takes visibility, position and colour afresh from the owner and the shared count.
void light_update(EffectInstance* e) {
  LightWork w = work_of(e);
  const GameObject* o = owner_of(e, w);
  if (o == nullptr || w.index >= kSprites) {
    e->owner = nullptr;
    e->flags |= kEffectKillAfter;
    return;
  }
  if (!w.started) {
    w.started = 1;
    work_put(e, w);
    e->blend = 0;
    e->palette = 0;
    e->colour = kLightColour;
    e->depth_bias = kLightDepthBias;
    e->scale = kLights[w.index].size;
    // Drops the low 8 bits of the draw and keeps 12, a start angle from 0 to 4095.
    e->rotation = uint16_t((frand_step(g_System.fast_random[0]) >> 8) & 0xfff);
    effect_frame_list(e, 0);
  }
  const Model* m = o->model.get();
  // A hidden lamp only clears the sprite's visible bit; the instance lives on and shows again with
  // its owner.
  const bool shown = (o->flags & kOwnerShown) && m != nullptr && !(m->flags & kModelFlagHidden);
  if (shown)
    e->flags |= kEffectVisible;
  else
    e->flags &= ~kEffectVisible;
  // Moves the light along the model's own z axis, so it turns with the lamp; without a model the
  // last position stays.
  if (m != nullptr) e->position = in_frame(m->root, 0.0f, 0.0f, kLights[w.index].z);
  const uint8_t* rgb = flicker(g_EffectManager.update_passes);
  // Keeps the alpha from kLightColour and puts the table's first byte lowest: entry 0 {26, 47, 29}
  // gives 0x3f1d2f1a. All six sprites read the same count, so they flicker in step.
  e->colour = (e->colour & 0xff000000u) | uint32_t(rgb[2]) << 16 | uint32_t(rgb[1]) << 8 | rgb[0];
}

void lamp_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  if (o->sub != 0) sobj_model_flag(o, kModelUnlit, true);
  sobj_bind_motion(o);
  // The model and motion are already set up here, so in this area the lamp stands without its
  // lights.
  if (g_AreaState.area == kNoLightArea) return;
  for (uint8_t i = 0; i < kSprites; ++i) {
    EffectInstance* e = effect_create(kLightId, kLightCategory);
    // A failed creation loses only this light, as the others keep their own index and place.
    if (e == nullptr) continue;
    e->update = effect_routine_id(light_update);
    e->owner = o;
    e->flags = kLightFlags;
    e->draw_kind = 0;
    work_put(e, LightWork{i, 0, o->class_id, o->kind});
  }
}

}  // namespace

void sobj6_2a_run(GameObject* o) { sobj_kind_run(o, lamp_init, nullptr); }
