// em09's set-up and draw hook.
#include <cstring>

#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em09.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/object_code.h"

namespace {

// em09 keeps no kind work: the body opens the extra work's block past the kinds' usual front.
constexpr uint32_t kBodyOffset = 0x40;
// With the offset of 0x40 (64 bytes) the body may take at most 304 of the 368 bytes; a larger
// CollisionBody stops the build instead of overrunning the work.
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds the body");

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint32_t kNotSlowedInWater = 4;
constexpr uint32_t kBodyNoPush = 0x1;
constexpr uint8_t kHitFx[4] = {32, 11, 12, 9};
constexpr uint32_t kSparks = 0x401;
constexpr float kRadius = 30.0f, kHeight = 40.0f, kThinRadius = 2.0f;

constexpr KindMotionBinding kBinding{0xffe0f, 0x8000ff, 0, 0x7fff01, 0};
constexpr KindBody kBody{kBodyOffset, 30.0f, 100.0f, -50.0f, 170.0f, -200.0f, 0x1f001100,
                         kThinRadius, kHeight};
constexpr KindVolume kVolumes[1] = {{9, {0.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 0x80000000}};

}  // namespace

void em09_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = kNotSlowedInWater;
  e->hit_state = 0;
  e->target_level = 0;
  // The hook field holds the value obj_code_register returns for the function; through it
  // em09_draw refreshes the volumes set up below.
  e->frame_hook = obj_code_register(em09_draw);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  // Both shapes are 40 high and differ only in radius, 30 against 2. The body set up above already
  // starts with the thin one.
  enemy_shapes_set(e->kind, kRadius, kHeight, kThinRadius, kHeight);
  e->body_flags |= kBodyNoPush;
  kind_volumes_setup(e, kVolumes, 1);
  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  fx12_spawn_hit_sparks(e, e->hit_effect.get(), kSparks);
  // Mode 0 selects think_idle in em09_main's table, and busy at 0 lets that think run from the
  // first main call.
  enemy_think_set(e, 0);
  e->busy = 0;
  // Zero keeps the water float on: em09_water_float gives up as soon as kind_bits is nonzero.
  e->kind_bits = 0;
}

void em09_draw(GameObject* o) { kind_volumes_refresh(o); }
