// The emblem puzzle's pieces (kinds 0x5b-0x5d) and gates (0x5e, 0x66): they show, hide, rise
// and sink as the area's event flags change; persistent flags remember what was solved.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stageobj/stage_kinds.h"

namespace {

bool flag(uint32_t n) { return game_flag_test(n); }

void show(GameObject* o, bool shown) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  if (shown)
    m->flags &= ~kModelFlagHidden;
  else
    m->flags |= kModelFlagHidden;
}

void puzzle_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}

struct EmblemFlags {
  uint32_t done, placed, second, show, hide, gone;
  bool second_hides;  // the second flag hides the piece's copy rather than showing it
};
constexpr EmblemFlags kEmblems[3] = {
    {472, 3076, 487, 3073, 3074, 0, true},
    {473, 3077, 516, 3079, 3080, 2336, false},
    {474, 3078, 517, 3084, 3085, 2337, false},
};

const EmblemFlags& emblem_of(const GameObject* o) {
  const uint32_t i = o->kind >= 0x5b && o->kind <= 0x5d ? o->kind - 0x5bu : 0;
  return kEmblems[i];
}
// The emblem's task object: the first emblem has none.
bool gone(const EmblemFlags& e) { return e.gone != 0 && flag(e.gone); }

// The emblem stands in its place for good.
void placed(GameObject* o) {
  o->state = 1;
  show(o, true);
}

void emblem_init(GameObject* o) {
  puzzle_init(o);
  const EmblemFlags& e = emblem_of(o);
  switch (o->number) {
    case 0:
    case 1:
      if (flag(e.done))
        placed(o);
      else if (o->number == 0)
        show(o, false);
      else
        show(o, flag(e.second) != e.second_hides);
      break;
    case 2:
      if (gone(e)) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

void emblem_main(GameObject* o) {
  if (o->state != 0) return;
  const EmblemFlags& e = emblem_of(o);
  switch (o->number) {
    case 0:
      if (flag(e.placed)) placed(o);
      break;
    case 1:
      if (flag(e.show)) show(o, true);
      if (flag(e.hide)) show(o, false);
      break;
    case 2:
      if (gone(e)) o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

constexpr float kDown = 0.0f, kUp = 170.0f, kRiseStep = 1.2f;
constexpr uint8_t kIdle = 0, kRising = 1, kLowering = 2, kFinished = 10;

// Gates 0-2 rise once and finish; gates 3-5 rise and sink while their condition flag says.
struct GateFlags {
  uint32_t done, rise, lower, condition;
  bool rise_when_condition;  // the rise applies while the condition flag is set (else clear)
};
constexpr GateFlags kGates[6] = {
    {472, 3079, 0, 0, false},      {473, 3080, 0, 0, false},     {474, 3081, 0, 0, false},
    {472, 3075, 3076, 487, false}, {473, 3081, 3082, 516, true}, {474, 3086, 3087, 517, true},
};

bool finishing_gate(const GameObject* o) { return o->number < 3; }
const GateFlags& gate_of(const GameObject* o) { return kGates[o->number < 6 ? o->number : 0]; }
bool rise_applies(const GateFlags& g) { return flag(g.condition) == g.rise_when_condition; }

void gate_init(GameObject* o) {
  puzzle_init(o);
  if (o->number >= 6) return;
  const GateFlags& g = gate_of(o);
  if (finishing_gate(o)) {
    if (flag(g.done)) {
      o->state = kFinished;
      o->position.y = kUp;
    } else {
      o->position.y = kDown;
    }
    return;
  }
  if (flag(g.done)) {
    o->state = kFinished;
    o->position.y = kUp;
    return;
  }
  // A gate whose rise applies stands raised; gate 3's applies while its flag is clear.
  o->position.y = rise_applies(g) ? kUp : kDown;
}

void gate_main(GameObject* o) {
  if (o->number >= 6) return;
  const GateFlags& g = gate_of(o);
  const bool skipping = stage_obj_event_skipping();
  switch (o->state) {
    case kRising:
      if (!skipping && o->position.y < kUp) {
        o->position.y += kRiseStep;
      } else {
        o->position.y = kUp;
        o->state = finishing_gate(o) ? kFinished : kIdle;
      }
      break;
    case kLowering:
      if (!skipping && o->position.y > kDown) {
        o->position.y -= kRiseStep;
      } else {
        o->position.y = kDown;
        o->state = kIdle;
      }
      break;
    case kIdle:
      if (finishing_gate(o)) {
        if (flag(g.rise)) o->state = kRising;
        if (skipping && flag(g.done)) {
          o->state = kFinished;
          o->position.y = kUp;
        }
        break;
      }
      if (rise_applies(g)) {
        if (flag(g.rise)) o->state = kRising;
        if (skipping) o->position.y = kUp;
      } else if (flag(g.lower)) {
        o->state = kLowering;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_5b_run(GameObject* o) { sobj_kind_run(o, emblem_init, emblem_main); }
void sobj5_5e_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
