// The item pick-up props (class 6, kinds 0x6a-0x87 and 0xb9): the model of one item lying in
// the area, offered through an item-get trigger on the square around it until it is taken.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint16_t kShownOnly = 1;
constexpr uint32_t kModelUnlit = 0x4;

// The 160 x 160 square about the prop, turned with it by the trigger list.
struct Square {
  Vec4 corners[4];
};
SobjConsoleCopy<Square> g_square{
    Square{{{-80, 0, -80, 1}, {80, 0, -80, 1}, {80, 0, 80, 1}, {-80, 0, 80, 1}}}};

uint16_t key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
bool taken(GameObject* o) { return key(o, 0) != kNoFlag && game_flag_test(key(o, 0)); }

void init_6a(GameObject* o) {
  // Taken before: it ends without showing, and offers no trigger for the frame it has left.
  if (taken(o)) {
    o->routine = kRoutineEnd;
    return;
  }
  o->angles.x = int16_t(key(o, 4));
  o->angles.z = int16_t(key(o, 5));
  sobj_standard_init(o);
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags &= ~kModelUnlit;
  }
  if (key(o, 1) == kShownOnly) return;
  Square* square = g_square.get();
  if (square != nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr)
    trigger_attach(kTriggerTypeItemOnce, o, emu::to_addr(square->corners), 0);
}

void main_6a(GameObject* o) {
  if (taken(o)) o->routine = kRoutineEnd;
}

}  // namespace

void sobj6_6a_run(GameObject* o) { sobj_kind_run(o, init_6a, main_6a); }
