#pragma once
// What stage-1 scripts and controllers do to models: flags of single parts of a stage model or
// an object's model, and an actor's motion started on its own motion controller.
#include <cstdint>

struct GameObject;
struct Model;

// Sets `bits` on part `part` of stage model `slot` (0 first, 1 second); nothing without it.
void ascr_stage_part_flag(uint32_t slot, uint32_t part, uint32_t bits);
// Shows (hidden flag cleared) or hides part `part` of the model; nothing without it.
void ascr_model_part_show(Model* model, uint32_t part, bool shown);
// Every part of the model shown.
void ascr_model_show_all(Model* model);
// The same on stage model `slot` only; nothing without it.
void ascr_stage_model_group_show(uint32_t slot, uint32_t group, bool shown);
// The actor's own motion controller made its current one and motion `code` (index | blend << 8)
// started from its bank `bank` (0 first, 1 second) with `flags`; nothing without a controller.
void ascr_actor_motion(GameObject* actor, uint32_t bank, uint32_t code, uint32_t flags);
