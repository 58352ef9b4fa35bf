// The motion-lid container (class-5 kind 0xe7): a pick-up trigger bound to it sets its open-now
// flag, and for the character of player type 2 alone its lid opens by playing its model's motion
// 0 to frame 119; clearing the opened flag plays the motion back and clears the open-now flag.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint16_t kNoTrigger = 1;
constexpr uint8_t kOpenerKind = 2;  // the player type that can open it
constexpr int32_t kOpenFrame = 119;
constexpr int32_t kSpeed = 0x180;  // 1.5 frames a frame
constexpr uint32_t kMotion = 0;
// Start flags: play and hold at the end; frozen (the closed pose); played backwards.
constexpr uint32_t kPlay = 0x44000, kFrozen = 0xc4000, kOpenPose = 0x40000, kBackwards = 0x44080;
constexpr uint32_t kSound = 0xe705;
constexpr uint32_t kSphereCleared = 0x2, kSphereSet = 0x44;

enum : uint8_t { kClosed, kOpening, kOpen, kClosing };

struct LidStatic {
  Vec4 corners[4];
  TriggerPickupChoice choices[3];
};
SobjConsoleCopy<LidStatic> g_static{
    LidStatic{{{-100, 0, -90, 1}, {100, 0, -90, 1}, {100, 0, 90, 1}, {-100, 0, 90, 1}},
              {{1623, 276, 10, 2, -1, 275}, {1619, 276, 10, 2, -1, 275}, {0, 0, 0, 0, -1, 0}}}};

uint16_t key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

void play(GameObject* o, uint32_t code, uint32_t flags, bool paced) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return;
  motion_ops(c).start(c, c->motion_bank[0], code, flags);
  if (paced)
    if (MotionControllerLayers* l = layers(o)) motion_set_speed(l, kSpeed, 0);
}

int32_t frame(GameObject* o) {
  MotionControllerLayers* l = layers(o);
  return l != nullptr ? motion_get_frame(l, 0) : 0;
}

void lid_sound(GameObject* o) {
  const Model* m = o->model.get();
  const Vec4* at = m != nullptr ? &m->root.row[3] : &o->position;
  se_request(kSound, int32_t(emu::to_addr(o)), at, 0, 0, 0, 0);
}

void init_e7(GameObject* o) {
  sobj_standard_init(o);
  sobj_bind_motion(o);
  play(o, motion_code(kMotion), kPlay, false);
  Vec4 size{70, 40, 50, 1};
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags = (o->sphere_flags & ~kSphereCleared) | kSphereSet;
  LidStatic* s = g_static.get();
  if (key(o, 4) != kNoTrigger && s != nullptr &&
      trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr) {
    trigger_attach(kTriggerTypePickup, o, emu::to_addr(s->corners), 0);
    trigger_pickup_choose(&g_MapTriggers, emu::to_addr(s->choices));
  }
  if (trigger_flag_test(&g_MapTriggers, key(o, 0))) {
    o->state = kOpen;
    play(o, motion_code(kMotion, 0, kOpenFrame), kOpenPose, false);
  }
}

// The class routine steps the controller once a frame after this, so the states only start the
// motion and read where it stands.
void main_e7(GameObject* o) {
  switch (o->state) {
    case kClosed: {
      if (o->sub_state == 0) {
        o->sub_state = 1;
        play(o, motion_code(kMotion), kFrozen, false);
      }
      const GameObject* player = obj_player();
      if (player != nullptr && player->kind == kOpenerKind &&
          trigger_flag2_test(&g_MapTriggers, key(o, 1))) {
        o->state = kOpening;
        lid_sound(o);
        play(o, motion_code(kMotion), kPlay, true);
      }
      break;
    }
    case kOpening:
      if (frame(o) >= kOpenFrame) {
        o->state = kOpen;
        trigger_flag_set_by_key(&g_MapTriggers, key(o, 0));
      }
      break;
    case kOpen:
      if (!game_flag_test(key(o, 0))) {
        o->state = kClosing;
        play(o, motion_code(kMotion, 0, kOpenFrame), kBackwards, true);
      }
      break;
    case kClosing:
      if (frame(o) <= 0) {
        o->sub_state = 0;
        o->state = kClosed;
        game_flag_clear(key(o, 1));
      }
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_e7_run(GameObject* o) { sobj_kind_run(o, init_e7, main_e7); }
