// The save point (class-5 kind 0x56): a standing model on the floor with its glow, bound to a
// save-point trigger on the square around it; the trigger's handler does the saving.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

constexpr int32_t kTriggerTypeSavePoint = 6;
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kNoFloor = 0x1, kNoWallPush = 0x2;
constexpr SobjBodyShape kBody{40.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100};
constexpr Vec4 kSphere{50.0f, 200.0f, 0.0f, 1.0f};
constexpr uint32_t kSphereFlags = 0x46;
constexpr uint32_t kGlowEffect = 0x060b0002;
constexpr float kGlowRise = 120.0f;

struct Square {
  Vec4 corners[4];
};
SobjConsoleCopy<Square> g_square{
    Square{{{-120, 0, -120, 1}, {120, 0, -120, 1}, {120, 0, 120, 1}, {-120, 0, 120, 1}}}};

void init_56(GameObject* o) {
  auto* a = static_cast<ActorObject*>(o);
  sobj_standard_init(o);
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags &= ~kModelUnlit;
  }
  // It stands on the floor and keeps out of the walls as a character does.
  a->actor_flag_word &= ~(kNoFloor | kNoWallPush);
  if (CollisionBody* body = sobj_body_setup(o, kBody))
    collision_radius_change(body, 1, kBody.radius);
  Vec4 size = kSphere;
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags |= kSphereFlags;
  if (o->number != 0) return;
  Square* square = g_square.get();
  if (square != nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr)
    trigger_attach(kTriggerTypeSavePoint, o, emu::to_addr(square->corners), 0);
  PlacedEffectRecord glow{};
  glow.id = kGlowEffect;
  const Vec4 at{o->position.x, o->position.y + kGlowRise, o->position.z, 1.0f};
  effect_spawn_placed(&glow, &at);
}

}  // namespace

void sobj5_56_run(GameObject* o) { sobj_kind_run(o, init_56, nullptr); }
