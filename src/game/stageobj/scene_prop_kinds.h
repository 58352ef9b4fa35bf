#pragma once
// Small class-6 props and mechanisms that each serve one scene: floats on water, a blocker and
// a rising mechanism switched by game flags, turning wheels, a prop a flag removes, a coloured
// lamp, and the stage mechanisms of the later areas (a tumbling block, a message stone, a
// rising gate). The flip panels' dispatcher is the puzzle sub-screen's (stageobj_services.h).
struct GameObject;

void sobj6_5f_run(GameObject* object);
void sobj6_94_run(GameObject* object);
void sobj6_9c_run(GameObject* object);
void sobj6_b3_run(GameObject* object);
void sobj6_b4_run(GameObject* object);
void sobj6_b6_run(GameObject* object);
void sobj6_a1_run(GameObject* object);
void sobj6_a2_run(GameObject* object);
void sobj6_ac_run(GameObject* object);
