#pragma once
// Class-6 scenery driven by game flags: static props, barriers, delayed and turned props,
// sequence props, the gear works, the folding prop and the two-sequence prop.
struct GameObject;

void sobj6_00_run(GameObject* object);
void sobj6_04_run(GameObject* object);
void sobj6_05_run(GameObject* object);
void sobj6_0c_run(GameObject* object);
void sobj6_0d_run(GameObject* object);
void sobj6_14_run(GameObject* object);
void sobj6_1f_run(GameObject* object);
void sobj6_20_run(GameObject* object);
void sobj6_27_run(GameObject* object);
// The lamp and its six flickering light sprites.
void sobj6_2a_run(GameObject* object);
void sobj6_43_run(GameObject* object);
void sobj6_47_run(GameObject* object);
void sobj6_54_run(GameObject* object);
// The folding prop's main, also run while an event holds it.
void sobj6_54_post(GameObject* object);
void sobj6_5a_run(GameObject* object);
// The animated prop, the morph-sequence prop and the face-sequence prop (its post hook keeps
// the faces posed out of view).
void sobj6_63_run(GameObject* object);
void sobj6_93_run(GameObject* object);
void sobj6_9d_run(GameObject* object);
void sobj6_9d_post(GameObject* object);
