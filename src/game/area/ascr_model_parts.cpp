/*
 * Finds a stage model or takes a given one, checks the part index against the model's count before
 * fetching the part, and sets or clears its flag bits; one further routine starts a motion on an
 * actor's controller.
 */
#include "game/area/ascr_model_parts.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/object/game_object.h"
#include "game/stage/stage_model.h"

void ascr_stage_part_flag(uint32_t slot, uint32_t part, uint32_t bits) {
  StageModel* model = scr_slot_model(slot);
  if (!model || part >= model->base.part_count) return;
  if (ModelPart* p = model_part(&model->base, part)) p->flags |= bits;
}

void ascr_model_part_show(Model* model, uint32_t part, bool shown) {
  if (!model || part >= model->part_count) return;
  ModelPart* p = model_part(model, part);
  if (!p) return;
  if (shown)
    p->flags &= ~kPartHidden;
  else
    p->flags |= kPartHidden;
}

void ascr_model_show_all(Model* model) {
  if (!model) return;
  for (uint32_t i = 0; i < model->part_count; ++i) ascr_model_part_show(model, i, true);
}

void ascr_stage_model_group_show(uint32_t slot, uint32_t group, bool shown) {
  StageModel* model = scr_slot_model(slot);
  if (!model) return;
  if (shown)
    model_show_group(&model->base, group);
  else
    model_hide_group(&model->base, group);
}

void ascr_actor_motion(GameObject* actor, uint32_t bank, uint32_t code, uint32_t flags) {
  if (!actor) return;
  // Done before the checks below, so without a controller or with a bank of 4 or more the current
  // link still changes, while no motion starts.
  actor->motion_links.motion_current = actor->motion_links.motion;
  MotionController* c = actor->motion_links.motion.get();
  if (!c || bank >= 4) return;
  motion_ops(c).start(c, c->motion_bank[bank], code, flags);
}
