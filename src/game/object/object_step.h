#pragma once
// What the object step calls of the joint aiming, which installs itself here.
struct GameObject;

struct ObjectStepHooks {
  void (*look_at_update)(GameObject* object);  // after the world matrices
  void (*look_at_apply)(GameObject* object);   // before drawing
};
void obj_step_hooks_install(const ObjectStepHooks& hooks);
