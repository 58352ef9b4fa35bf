// em08's set-up and draw hook.
#include <cstring>

#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/object_code.h"

namespace {

// em08 keeps no kind work: the body opens the extra work's block past the kinds' usual front.
constexpr uint32_t kBodyOffset = 0x40;
// Leaves the body at most 368 - 64 = 304 bytes. If CollisionBody grows beyond that, the build
// stops instead of the body running past the block.
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds the body");

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint32_t kNotSlowedInWater = 4;
constexpr uint8_t kHitFx[4] = {32, 11, 12, 9};
constexpr uint32_t kSparks = 0x401;

constexpr KindMotionBinding kBinding{0xffe0f, 0x8000ff, 0, 0x7fff01, 0};
constexpr KindBody kBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100,
                         40.0f, 160.0f};
constexpr KindVolume kVolumes[3] = {{10, {0.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 0x80000000},
                                    {0, {0.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 0},
                                    {2, {0.0f, 0.0f, 0.0f, 1.0f}, 35.0f, 0}};

}  // namespace

// Leaves the enemy with busy clear and think mode 0, so the first em08_main call with no hit
// taking over goes to think_idle, which picks the appearance from spawn_mode.
void em08_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = kNotSlowedInWater;
  e->hit_state = 0;
  e->target_level = 0;
  // The hook is stored as a registered code handle, not as a plain function pointer.
  e->frame_hook = obj_code_register(em08_draw);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, 40.0f, 160.0f, 10.0f, 40.0f);
  kind_volumes_setup(e, kVolumes, 3);
  // Copies four bytes, one per table entry, so effect_params must have room for all of kHitFx.
  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  fx12_spawn_hit_sparks(e, e->hit_effect.get(), kSparks);
  e->busy = 0;
  enemy_think_set(e, 0);
}

// Called through frame_hook; it refreshes the volumes that em08_init set up.
void em08_draw(GameObject* o) { kind_volumes_refresh(o); }
