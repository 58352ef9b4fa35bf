#pragma once
// The chain character's pistol (part kind 0x13) and two-handed gun (kinds 0x14 and 0x17), and
// the inert kind 0x16. The pistol sits holstered on the hip until drawn, fires with a muzzle
// light and a slide recoil, and strikes with its butt in three melee actions; the gun's model
// is tied to a hand joint of its owner.
#include <cstdint>

struct GameObject;

// The routine sets (the kind table names them).
void wp13_run(GameObject* part);
void wp14_run(GameObject* part);
void wp16_run(GameObject* part);

// The pistol's recoil: the slide offset of joint 1 in the nine frames after a shot.
inline constexpr float kWp13Recoil[9] = {0, -2, -4, -6, -6, -6, -4, -2, 0};
// Hangs the pistol on the hand (drawn, its mesh shown) or at the hip (hidden).
void wp13_attach_hand(GameObject* part, int32_t drawn);
// Ties the part's model to the owner's by row 0 or 1 of the gun's hand joint table.
void wp14_attach_joint(GameObject* owner, GameObject* part, uint32_t row);
