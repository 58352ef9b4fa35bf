// em32's set-up, kind main and draw hook on em01's, and the pair's flicker.
#include "game/enemy/kinds/em01_internal.h"
#include "game/enemy/kinds/em32.h"
#include "game/enemy/core/kind_setup.h"

void em32_draw_cb(GameObject* o) {
  const Em32Work* w = em32_work(o);
  // The clone takes no hits until the pair is resolved.
  if (w != nullptr && w->is_clone) enemy_of(o)->no_hit_frames = 1;
  kind_volumes_refresh(o);
}

void em32_init(GameObject* o) {
  em01::kind_init(o, em32_draw_cb);
  enemy_of(o)->fast_mode = 1;
}

void em32_main(GameObject* o) { em01::kind_main(o); }

void em32_flicker(GameObject* o) {
  Em32Work* w = em32_work(o);
  if (w == nullptr || !w->paired || w->blink_count == 0) return;
  --w->blink_count;
  if (w->blink_count & 1)
    o->flags &= ~kObjVisible;
  else
    o->flags |= kObjVisible;
}

Em32Work* em32_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != 0x32) return nullptr;
  return emu::cptr<Em32Work>(enemy_of(o)->kind_work).get();
}
