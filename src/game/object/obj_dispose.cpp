#include "game/object/obj_dispose.h"

#include "game/object/game_object.h"
#include "game/object/obj_vertex_copy.h"

void obj_dispose_setup(GameObject* o, uint16_t param_a, uint16_t value) {
  // A copy still held would stay drawn and never go back to the work heap.
  obj_vertex_copy_free(o);
  DisposeRecord& r = o->dispose;
  r = DisposeRecord{};
  r.param_a = param_a;
  r.value = value;
  r.frames = kDisposeFrames;
  r.alpha = kDisposeAlpha;
}

void obj_aux420_clear(GameObject* o) {
  o->hit_attr = 0;
  o->hit_words[0] = 0;
  o->hit_words[1] = 0xffffffffu;
  o->hit_words[2] = 0;
}
