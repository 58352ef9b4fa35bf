#pragma once
// The small attack parts of em25 to em28 and em33: the held claw (0xd8 for em28, 0xdb for
// em33), em28's body volume of one attack (0xd9) and its spit (0xda), em26's joint volume
// (0xdc), em27's tongue (0xde) and em25's body volume (0xe1).
#include <cstdint>

#include "sdk/vu0_types.h"

struct AttackRecord;
struct GameObject;
struct PartObject;
struct ThrownPartWork;

void wpd8_run(GameObject* part);
void wpd9_run(GameObject* part);
void wpda_run(GameObject* part);
void wpdc_run(GameObject* part);
void wpde_run(GameObject* part);
void wpe1_run(GameObject* part);

// The tongue's own work: the frame its volume lies in (the spawner's joint 2) and its two ends in
// that frame; each tongue keeps its own pair.
struct TongueWork {
  Mat4 matrix;
  Vec4 start;
  Vec4 end;
};
static_assert(sizeof(TongueWork) == 96);

// One frame of a spit on what its thrower handed it: the velocity gains the part's second vector,
// the volume's radii grow by grow, and it strikes with row 0 of table. False once it has ended:
// its frames ran out, it struck, its thrower stopped spitting (actor flag 0x4 clear, or its
// motion past frame 144) or ended, or it met the background (it stops at the hit point).
bool wp_spit_step(PartObject* spit, ThrownPartWork* work, float grow, const AttackRecord* table);
