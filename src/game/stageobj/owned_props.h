#pragma once
// Stage objects that hang on a character and follow it: the props of the room figures, the
// replacement of two of the player's mesh parts, and the prop carried on bone 10.
#include <cstdint>

struct GameObject;
struct Model;

// The owner a prop took at its set-up, while it is still that object: valid, of the same class
// and kind. Null for a prop without one, and for an owner freed since (its slot may hold another
// object now).
GameObject* prop_owner(const GameObject* prop);
// Remembers the prop's owner (its class and kind) as it is now.
void prop_owner_keep(GameObject* prop);
// True when the prop took an owner at its set-up that is no longer that object.
bool prop_owner_lost(const GameObject* prop);
// Marks a prop whose owner could not be found: it counts as lost.
void prop_owner_missing(GameObject* prop);
// The owner-end rule: the owner to go on with, or null when there is none, or when the prop
// ended because its owner ends (routine 2 or 3) or is lost.
GameObject* prop_live_owner(GameObject* prop);
// Sets or clears the model's hidden flag; nothing without a model.
void prop_model_hide(Model* model, bool hidden);
// The second costume's parts: each gets its own 2304-byte packet copy from the game heap with its
// texture coordinates moved by (-0x880, -0xb30) on both frame buffers; a part whose copy cannot be
// had keeps its packets.
void prop_costume_rebuild(Model* model);

// The scene's actor of the class and kind among the event's 32 actor slots, and the actor in one
// slot (slot 0 is the player); null when none.
GameObject* event_actor_find(uint8_t cls, uint8_t kind);
GameObject* event_actor_in_slot(uint32_t slot);

// Class-6 kinds: the dropped hand prop (0x12) and the props that take their owner's visibility
// (0x33, 0x50).
void sobj6_12_run(GameObject* object);
void sobj6_33_run(GameObject* object);
void sobj6_50_run(GameObject* object);
// Creates the class-6 kind-0x12 object owned by the character; null when none is made.
GameObject* sobj6_12_create_for(GameObject* owner);

// Class 5: the stand-in for the player's mesh parts 0 and 1 (0xcd) and the prop hung on bone 10
// of its carrier (0xd7, also run by class-6 kinds 0x57 and 0x58).
void sobj5_cd_run(GameObject* object);
void sobj5_cd_pose_copy(GameObject* object);
void sobj5_d7_run(GameObject* object);
// The set piece's two attachments (0xd8, 0xd9): hung on its bone 0 and ended with it; the copies
// placed with a number of their own show in area 0x504 once flag 3079 is set.
void sobj5_d8_run(GameObject* object);
void sobj5_d9_run(GameObject* object);
GameObject* sobj5_d8_create_for(GameObject* owner);
GameObject* sobj5_d9_create_for(GameObject* owner);

// The worn and held props of the scenes (class 6): 0x07, 0x09, 0x0a, 0x0f, 0x15 (with its event
// step), 0x21, 0x22 (and 0x55), 0x28, 0x29, 0x59.
void sobj6_07_run(GameObject* object);
void sobj6_09_run(GameObject* object);
void sobj6_0a_run(GameObject* object);
void sobj6_0f_run(GameObject* object);
void sobj6_15_run(GameObject* object);
void sobj6_15_post(GameObject* object);
void sobj6_21_run(GameObject* object);
void sobj6_22_run(GameObject* object);
void sobj6_28_run(GameObject* object);
void sobj6_29_run(GameObject* object);
void sobj6_59_run(GameObject* object);
// The figure's three ornaments (0x10), their event step, and their creation: variants 0, 1 and 2
// owned by the figure, taking their places 0, 2 and 4 frames after creation, each with its glow.
void sobj6_10_run(GameObject* object);
void sobj6_10_post(GameObject* object);
void sobj6_10_create3(GameObject* owner);

// The character-bound props (class 6): the held props of the scenes (one routine set for every
// kind of the held-prop table), 0x88, 0x97, 0xa3, 0x60, 0xa6, 0xb0, 0x5e, 0xb2 and 0xb5.
void sobj6_held_run(GameObject* object);
void sobj6_88_run(GameObject* object);
void sobj6_97_run(GameObject* object);
void sobj6_a3_run(GameObject* object);
void sobj6_60_run(GameObject* object);
void sobj6_a6_run(GameObject* object);
void sobj6_b0_run(GameObject* object);
void sobj6_5e_run(GameObject* object);
void sobj6_b2_run(GameObject* object);
void sobj6_b5_run(GameObject* object);
// Kind 0x5e's frame callback: the model takes the player's root and rebuilds its joints.
void sobj6_5e_pose_copy(GameObject* object);
