#pragma once
// em0f (kind code 0x0f): a soft, translucent ground creature. It waits buried until its target
// comes near, rises, crawls and turns toward the target, strikes ahead or behind, wobbles and
// shimmers under a scrolling texture layer, keeps its joints' scale through motion blends so that
// its body squashes and stretches, and when it dies it fades out and asks the area's enemy set for
// a ring of small creatures (kind 0x25).
#include <cstdint>

#include "class/c_model_ops.h"
#include "class/c_motion.h"

struct GameObject;
struct Model;
struct ModelPart;

inline constexpr uint8_t kEm0fKind = 0x0f;
// Its own part whose blocked hits sound.
inline constexpr uint8_t kEm0fSoundingPart = 0xe2;

// The two parameter nodes on the keyed list of the model's first part: the overlay pass's texture
// layer (key 1) and the screen-copy pass's distortion, the wobble (key 2).
inline constexpr uint32_t kEm0fOverlayKey = 1, kEm0fWobbleKey = 2;
struct Em0fOverlayNode {
  ModelPartNode head;
  uint32_t tex0[2];   // low, high
  uint32_t alpha[2];  // low, high
  uint32_t colour;
  float scroll;
};
static_assert(sizeof(Em0fOverlayNode) == 32);
struct Em0fWobbleNode {
  ModelPartNode head;
  float wobble;
  float wobble_speed;
};
static_assert(sizeof(Em0fWobbleNode) == 16);

// The kind's own block at kind_work.
struct Em0fWork {
  Em0fOverlayNode overlay;
  Em0fWobbleNode wobble;
  float wake_dist;  // a crawl (busy 2) ends once the target is nearer than this
  uint16_t drip_timer;
  uint16_t pad;
};

inline constexpr uint16_t kEm0fDripFrames = 30;
inline constexpr float kEm0fWobbleLimit = 0.05f, kEm0fWobbleHit = -0.03f;
// The ring of kind-0x25 creatures is asked for only while fewer than this many live.
inline constexpr uint32_t kEm0fSpawnLimit = 12;

void em0f_init(GameObject* enemy);
void em0f_main(GameObject* enemy);
// The block of an em0f (null for another object, or one without extra work).
Em0fWork* em0f_work(GameObject* enemy);

// 1 when a hit arrived this frame (taken over or pushed back), else 0.
int32_t em0f_hit_step(GameObject* enemy);
void em0f_think_start(GameObject* enemy);
void em0f_think(GameObject* enemy);
void em0f_choose(GameObject* enemy);
// State 1 sub-state 1, state 4 sub-states 1-3, and the reaction state's default.
void em0f_turn(GameObject* enemy);
void em0f_emerge(GameObject* enemy);
void em0f_flinch(GameObject* enemy);
// The reaction state: slot sub_state of the 32-slot table (codes past it run the flinch).
void em0f_react(GameObject* enemy);

uint8_t em0f_strike_window(GameObject* enemy);
void em0f_draw_cb(GameObject* enemy);
// The joints' world and skinning matrices with the scale of each joint's rows carried down the
// chain (the model's own pass is frozen for this kind).
void em0f_pose(GameObject* enemy);
// The layered controller's blend callback: the pose's rotation rows keep the lengths the blend
// passes through.
void em0f_blend_cb(MotionControllerLayers* c, Mat4* pose, uint32_t enemy, float t);
// The overlay part's strip texture packets: the layer's register pair and TEXA.
void em0f_packet_cb(Model* model, ModelPart* part, uint32_t* packet);
