// The emerging of an enemy that an event held (the passive routine, while the state parameter is
// 1): the effect, 60 hidden frames, shown, and the effect level rising over the motion. An event
// the player skips finishes it at once. Also the showing of warped-in enemies.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_emerging.h"
#include "game/enemy/core/enemy_act_seams.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr uint8_t kEventSkipped = 3;
constexpr uint8_t kStart = 0, kEffect = 2, kHidden = 3, kRising = 4, kOver = 5;

bool event_skipped() { return progress().script_status == kEventSkipped; }

}  // namespace

void enemy_show(GameObject* o) {
  enemy_normal_draw(o);
  effect_end_category(act::kAppearCategory);
  obj_set_fx_level(o, 1.0f);
}

void enemy_act_emerge(GameObject* o, const ActAppear* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 1;
  const bool skipped = event_skipped();
  if (skipped && e->step < kRising) e->step = kRising;
  switch (e->step) {
    case kStart:
      obj_set_fx_level(e, 0.0f);
      e->step = kEffect;
      return;
    case kEffect:
      e->turn_count = act::kEmergeFrames;
      act::emerging_begin(e, 0, r->effect_b, r->effect_a, r->rise_height, r->rise_height);
      e->step = kHidden;
      return;
    case kHidden:
      if (--e->turn_count <= 0) {
        act::show_with_children(e);
        e->step = kRising;
      }
      return;
    case kRising: {
      const bool ended = act::motion_advance(e);
      if (!ended && !skipped) {
        act::fx_level_rise(e);
        return;
      }
      enemy_normal_draw(e);
      e->busy = 0;
      if (skipped) effect_end_category(act::kAppearCategory);
      e->step = kOver;
      return;
    }
    default:
      return;
  }
}

void enemy_act_install() {
  enemy_emerge_install([](GameObject* o) {
    const EmergeRecord* r = o->kind < kEnemyKinds ? EmergeTable[o->kind] : nullptr;
    if (r != nullptr) enemy_act_emerge(o, &r->record);
  });
}
