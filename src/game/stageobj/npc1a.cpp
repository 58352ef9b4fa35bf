// The spirit figure (room character 0x1a): hidden until the player comes close, it shows itself
// with its own music, offers its service through the voiced conversation and, once the service
// is over, either stays (while it holds the view) or leaves in a white fade.
#include "game/stageobj/npc1a.h"

#include <cmath>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/effect/effect_core.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stageobj/npc_fight_steps.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_camera_link.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

namespace {

// Flag sets for npc1a_init. At home 0x146 is added, which already contains the 0x42 of kShown, so
// the figure is visible at once. Elsewhere 0x142 is cleared and then 0x104 set: bit 0x100
// survives, the 0x42 bits go, and appear puts them back when the player comes near.
constexpr uint16_t kHomeArea = 0x101;
constexpr uint16_t kHomeShown = 0x146;
constexpr uint16_t kElsewhereCleared = 0x142, kElsewhereHidden = 0x104;
constexpr uint16_t kShown = 0x42;
constexpr uint32_t kSphereFlags = 0x82c8;
constexpr float kBoundRadius = 300.0f;
constexpr uint32_t kBoundJoint = 5, kHeadJoint = 35;
constexpr float kNear = 150.0f, kBelowHead = 30.0f;
constexpr uint32_t kGone = 3181, kAnswerA = 3182, kAnswerB = 3183;
constexpr uint32_t kWorldHeld = 0, kLeftFlag = 3198;

// Its music and sounds.
constexpr int32_t kOwnMusic = 841;
constexpr uint32_t kMusicLoad = 0x800, kMusicStart = 0x400, kMusicStop = 0x200;
constexpr int32_t kKeep = 1;
constexpr uint32_t kShowSound = 0x1a03, kEndSound = 0x2001a03, kLeaveSound = 0x3001a03;

// Its motions: the idle and appear motion by area, the present loop.
constexpr uint16_t kHomeMotion = 5, kMotion = 0;
constexpr uint16_t kHomePresent = 0xa07, kPresent = 0xa02;
constexpr uint32_t kPlayOnce = 0x10;

// The voiced conversation's first record: line 30 with two lines to come, over the square
// around the figure where the conversation holds.
constexpr int32_t kTalkType = 23;
constexpr uint16_t kFirstLine = 30, kLinesToCome = 2;
struct TalkRegion {
  TriggerRecord record;
  float corners[4][4];
};
SobjConsoleCopy<TalkRegion> g_talk{TalkRegion{
    TriggerRecord{kTalkType, {kFirstLine, 0, 0, 0, 0, kLinesToCome}, 0, kTriggerOwnCondition, 0},
    {{-100, -380, -100, 0}, {100, -380, -100, 0}, {100, -380, 100, 0}, {-100, -380, 100, 0}}}};

// The service holds the world with these bits; the figure lifts them when the service is over.
constexpr uint32_t kServicePause = 0x800, kConversationPause = 0x24400450 | 0x8000000;
constexpr uint32_t kConversationEffects = 0x0faf6e00;
constexpr uint32_t kConversationScene = 0x2800000;

// Both the length asked of the fade and the count leave waits for, so the figure goes when the
// screen is fully covered.
constexpr uint8_t kLeaveFrames = 64;
constexpr uint32_t kWhite = 0xa0;

// The area's view of the service, where the player stands for it and the light it switches on.
struct ServiceRow {
  uint16_t area;
  NpcCameraView view;
  Vec4 player;
  int16_t player_yaw;
  int8_t light;  // a point light of the area's set; -1 none
};
constexpr ServiceRow kServiceRows[] = {
    {0x704,
     {{1345.8f, 682.7f, 1901.9f}, {4014, 3067, 0}, 0, 1400.3f},
     {1392, 505, 1883, 1},
     894,
     2},
    {0x714,
     {{1345.8f, 682.7f, 1901.9f}, {4014, 3067, 0}, 0, 1400.3f},
     {1392, 505, 1883, 1},
     894,
     2},
    {0x101,
     {{2058.2f, 615.7f, 1976.1f}, {3981, 4083, 0}, 0, 1250.3f},
     {2058, 414, 1831, 1},
     2048,
     -1},
    {0x904,
     {{2192.1f, 1716.9f, 1012.6f}, {3987, 3232, 0}, 0, 1400.3f},
     {2259, 1528, 976, 1},
     1024,
     3},
    {0x914,
     {{2138.7f, 1707.2f, 1025.7f}, {4013, 3232, 0}, 0, 1544.3f},
     {2259, 1528, 976, 1},
     1024,
     1},
    {0xa04, {{2367.9f, 397.5f, 253.9f}, {3996, 3103, 0}, 0, 1400.3f}, {2511, 200, 240, 1}, 1024, 1},
    {0xd09,
     {{1984.0f, 995.0f, 2842.7f}, {4088, 1524, 0}, 0, 1250.3f},
     {1889, 849, 2901, 1},
     3669,
     5},
};
// Area 0x10f's scene view, set while the figure is held by the event.
constexpr uint16_t kSceneArea = 0x10f;
constexpr NpcCameraView kSceneView{{643.22f, 160.06f, 532.42f}, {3994, 1696, 0}, 0, 430.0f};
constexpr uint32_t kEventCameraMode = 3;
constexpr uint32_t kLightPoints = 2;

enum : uint8_t { kAppear, kPresentState };

Npc1aTalk* work_of(GameObject* o) {
  return o->extra_work ? reinterpret_cast<Npc1aTalk*>(o->extra_work.get()) : nullptr;
}
const ServiceRow* service_row() {
  for (const ServiceRow& r : kServiceRows)
    if (r.area == g_AreaState.area) return &r;
  return nullptr;
}
bool at_home() { return g_AreaState.area == kHomeArea; }
uint16_t own_motion() { return at_home() ? kHomeMotion : kMotion; }

// Returns a reference into the live world matrix (its translation row), or the object's own
// position when there is no model or the joint index is past the model's count. Nothing is copied,
// so use it at once.
const Vec4& joint_point(const GameObject* o, uint32_t j) {
  const Model* m = o->model.get();
  const Mat4* w = m != nullptr && j < m->joint_count ? model_world_matrix(m, j) : nullptr;
  return w != nullptr ? w->row[3] : o->position;
}

void take_view(const NpcCameraView& v) {
  Camera* c = cam_game_camera();
  if (c == nullptr) return;
  c->eye = Vec4{v.eye[0], v.eye[1], v.eye[2], 1.0f};
  c->pitch = v.angles[0];
  c->yaw = v.angles[1];
  c->roll = v.angles[2];
  c->focal_length = v.focal_length;
  stageobj_camera_set_mode(c, kEventCameraMode);
}
// Leaves the saved view as it was when there is no game camera.
void save_view(NpcCameraView& out) {
  const Camera* c = cam_game_camera();
  if (c == nullptr) return;
  out = NpcCameraView{
      {c->eye.x, c->eye.y, c->eye.z}, {c->pitch, c->yaw, c->roll}, 0, c->focal_length};
}

void light(const ServiceRow* r, bool on) {
  if (r != nullptr && r->light >= 0) light_set_param(kLightPoints, uint32_t(r->light), on ? 1 : 0);
}

// Undoes the whole hold: it lifts the conversation's pause bits, hidden effect categories and
// scene bits too, although service itself only sets kServicePause.
void release_world() {
  pause_source_clear(kPauseE, kServicePause | kConversationPause);
  g_EffectManager.hidden_categories &= ~kConversationEffects;
  state_word_a() &= ~kConversationScene;
}

// Reuses the interaction point the actor already has and adds one only when there is none; if that
// fails, the figure stays without a conversation. The record is shared static data, so its line
// and count are written again before each attach.
void bind_talk(GameObject* o, Npc1aTalk& w) {
  TalkRegion* t = g_talk.get();
  if (t == nullptr) return;
  auto* a = static_cast<ActorObject*>(o);
  if (a->interaction_point.get() == nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) == nullptr)
    return;
  t->record.param[0] = kFirstLine;
  t->record.param[5] = kLinesToCome;
  trigger_attach(kTalkType, o, emu::to_addr(t->corners), emu::to_addr(&t->record));
  w.trigger = a->interaction_point.addr;
}

// One step per call: wait for the player, load the music, start it once the stream is ready, play
// the appear motion, then open the conversation. The trigger is bound only in step 4, after the
// motion has ended.
void appear(GameObject* o, Npc1aTalk& w) {
  switch (o->step) {
    case 0: {
      const GameObject* p = obj_player();
      const Vec4& head = joint_point(o, kHeadJoint);
      // A square test on the ground, not a circle: 150 units away on both x and z still counts.
      // The player must also be at least 30 below the head joint, so with the head at y 500 a
      // player at 470 passes and one at 471 doesn't.
      if (p != nullptr && std::fabs(p->position.x - o->position.x) <= kNear &&
          std::fabs(p->position.z - o->position.z) <= kNear &&
          p->position.y <= head.y - kBelowHead) {
        o->flags |= kShown;
        o->step = 1;
      } else if (npcfight::motion_ended(o)) {
        npcfight::play(o, own_motion(), 0);
      }
      return;
    }
    case 1:
      bgm_request_other(kMusicLoad, 0, kOwnMusic);
      o->step = 2;
      return;
    case 2:
      // The load request takes several frames; the step repeats until the channel is ready, so the
      // start request never precedes the data.
      if (!stream_is_ready(bgm_other_channel())) return;
      bgm_request_other(kMusicStart, kKeep, -1);
      o->step = 3;
      return;
    case 3:
      npcfight::play(o, own_motion(), 0, kPlayOnce);
      se_request(kShowSound, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
      o->step = 4;
      return;
    case 4:
      if (!npcfight::motion_ended(o)) return;
      bind_talk(o, w);
      bgm_request_other(kMusicStop, kKeep, -1);
      o->state = kPresentState;
      o->step = 0;
      return;
    default:
      return;
  }
}

// The motion is played once and asked for again at each end, so clearing present_loop lets the
// current run finish instead of cutting it.
void present(GameObject* o, const Npc1aTalk& w) {
  if (w.present_loop != 0 && npcfight::motion_ended(o))
    npcfight::play(o, at_home() ? kHomePresent : kPresent, 0, kPlayOnce);
}

// Called once per frame while leaving is set. The first call starts the sound and the white fade,
// calls 1 to 63 return early, and the 64th clears leaving, lifts the hold and sets the gone flag.
void leave(GameObject* o, Npc1aTalk& w) {
  if (w.leave_counter == 0) {
    se_request(kLeaveSound, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
    fade_out(kLeaveFrames, kWhite, kWhite, kWhite, -1);
    game_record().flag_word |= kFlagFadeWhite;
  }
  if (++w.leave_counter < kLeaveFrames) return;
  // Once: the figure is gone for good.
  w.leaving = 0;
  release_world();
  game_flag_set(kGone);
  se_stop(kLeaveSound, int32_t(emu::to_addr(o)));
}

uint8_t& talk_state(GameObject* o) { return static_cast<ActorObject*>(o)->think_state; }

// Over only when the talk state is back at 0 and the record, if there is one, has no lines to
// come; a pause between lines with param 5 still at 1 doesn't count.
bool service_over(GameObject* o, const Npc1aTalk& w) {
  if (talk_state(o) != 0) return false;
  const auto* r = w.record != 0 ? emu::to_ptr<TriggerRecord>(w.record) : nullptr;
  return r == nullptr || r->param[5] == 0;
}

// Runs every frame beside the figure's own state. A departure outlasts the service steps, so it is
// advanced first, whatever the step.
void service(GameObject* o, Npc1aTalk& w) {
  if (w.leaving != 0) leave(o, w);
  const ServiceRow* row = service_row();
  // Applied again on each frame of steps 1 to 3, which pins both camera and player. Step 0 is left
  // out, so save_view there records the player's view before it is replaced.
  if (w.service_step >= 1 && w.service_step <= 3 && w.camera_mode != 0 && row != nullptr) {
    take_view(row->view);
    if (GameObject* p = obj_player()) {
      p->position = row->player;
      p->angles.y = row->player_yaw;
    }
  }
  switch (w.service_step) {
    case 0:
      if (talk_state(o) != 1) return;
      save_view(w.saved_view);
      light(row, true);
      game_flag_set(kWorldHeld);
      pause_source_set(kPauseE, kServicePause);
      w.service_step = 1;
      return;
    // A frame's wait with the new view in place before step 2 marks the talk ready.
    case 1:
      w.service_step = 2;
      return;
    case 2:
      talk_state(o) = kTalkReady;
      w.service_step = 3;
      return;
    case 3:
      if (!service_over(o, w)) return;
      stageobj_camera_controller_reset();
      w.service_step = 4;
      return;
    // Reached one call after the camera reset, when the view is no longer being retaken.
    case 4:
      w.service_step = 0;
      w.flags |= 0x80;
      light(row, false);
      // With camera_mode set the figure stays and the world is released now. Otherwise it leaves,
      // and release_world waits for the end of the fade. The mode is cleared below, so a later
      // service ends in leaving unless something sets it again.
      if (w.camera_mode != 0) {
        release_world();
      } else {
        se_request(kEndSound, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
        game_flag_set(kLeftFlag);
        w.leaving = 1;
      }
      game_flag_clear(kWorldHeld);
      w.camera_mode = 0;
      w.attach_mark = 0;
      return;
    default:
      return;
  }
}

}  // namespace

void npc1a_init(GameObject* o) {
  if (at_home())
    o->flags |= kHomeShown;
  else
    o->flags = uint16_t((o->flags & ~kElsewhereCleared) | kElsewhereHidden);
  static_cast<ActorObject*>(o)->actor_flag_word = 0;
  o->sphere_flags = kSphereFlags;
  if (Model* m = o->model.get()) {
    m->bound_radius = kBoundRadius;
    const Mat4* centre =
        kBoundJoint < m->joint_count ? model_world_matrix(m, kBoundJoint) : nullptr;
    // Stores the address of the matrix row, not its value, so the bound centre follows the joint
    // as the model moves; the model's root serves when the joint is missing.
    m->bound_centre = emu::to_addr(centre != nullptr ? &centre->row[3] : &m->root.row[3]);
  }
  // Cleared on every creation, so an answer or departure from an earlier visit isn't taken for
  // this one's.
  for (uint32_t f : {kGone, kAnswerA, kAnswerB}) game_flag_clear(f);
  // Its one motion track plays on the model, as the other room characters' do.
  MotionController* c = npcfight::controller(o);
  if (c != nullptr && o->model) motion_bind_model(c, o->model.get(), 0);
  if (c != nullptr && c->kind == npcfight::kLayered)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 255, 255, 0xffffffff);
  if (at_home()) npcfight::play(o, kHomeMotion, 0);
  if (Npc1aTalk* w = work_of(o)) {
    // Starts set, so the first service takes the view and ends with the figure staying.
    w->camera_mode = 1;
    w->attach_mark |= 1;
  }
}

// Without its work block the figure does nothing. The service follows the state handler, so a
// conversation bound in this call is already seen by it.
void npc1a_main(GameObject* o) {
  Npc1aTalk* w = work_of(o);
  if (w == nullptr) return;
  if (o->state == kAppear)
    appear(o, *w);
  else if (o->state == kPresentState)
    present(o, *w);
  service(o, *w);
}

void npc1a_post(GameObject*) {
  // This area has no row in kServiceRows, so the service never takes a view that would compete
  // with this one.
  if (g_AreaState.area == kSceneArea) take_view(kSceneView);
}
