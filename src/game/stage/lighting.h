#pragma once
// Object and stage-model lighting.
struct Model;

// Lights an object's model.
void light_apply_to_object(Model* model);
