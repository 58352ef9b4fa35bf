// Area 0x70C: the flooding hall. Once flag 5 is set the water rises to 3010 and hurts the player
// standing in it; with his head under, the ambient sound and the sound core change, and every
// frame an underwater mask darkens the frame buffer's alpha below the water line. A 'T' event
// drives the two-car train out of the hall.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "emu/gs/gs_registers.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/camera/camera_view.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/area_zone.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/view.h"
#include "sdk/packet_builder.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kFlagFlood = 5, kFlagT0Seen = 518, kFlagT1Seen = 543, kFlagExit = 3072;
constexpr uint32_t kFlagDried = 3073;
constexpr uint32_t kStateBNoFlood = 0x02000000;
constexpr int32_t kEventFile = 50;
constexpr float kStartLevel = 1900.0f, kTopLevel = 3010.0f, kRise = 0.5f, kUnderDepth = 165.0f;
constexpr int32_t kZoneSetHeight = 0x12, kZoneRaise = 2;
constexpr uint32_t kDescriptions = 33, kPlacedMask = 0x10000003;
constexpr uint32_t kMaskLayer = 14;
constexpr uint8_t kGlowKind = 9, kGlowPass = 0x0b, kEdgeKind = 10;

constexpr AreaEntryPoint kEntries[] = {{5160, 1977, 2936, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 6, 47, 0, 0, 1, {}, 0, 2400, 2900, 1800},
                                         {0, 6, 52, 0, 0, 1, {}, 0, 2400, 2900, 1200},
                                         {-1}};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {5, {0, 0}, 0, 1, kAccept70cT0},
    {5, {0, 0}, 0, 2, kAccept70cT0},
    {5, {0, 0}, 0, 3, kAccept70cT0},
    {5, {1, 0}, 0, 4, kAccept70cT1},
    {1, {0x70d, 0}, 0, 5, kAccept70cExit70d},
    {2, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr70cPrefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT70caCamera, "T70CA_CAMERA_CONTROL"},
    {kCtlT70caBren, "T70CA_BREN_CONTROL"},
    {kCtlT70caTrain, "T70CA_TRAIN_CONTROL"},
    {kCtlT70caIvu, "T70CA_IVU_CONTROL"},
    {kCtlT70cbCamera, "T70CB_CAMERA_CONTROL"},
    {kCtlT70caEffect, "T70CA_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kAir = {0x1006080f, 0, false, {}};
constexpr AreaAmbientSound kWater = {0x1106080f, 1, false, {}};
constexpr WaterSurface kWaters[] = {ascr_water_record(2, 0, 3000, 1900, 1000, 5300, 1900, 3200, 128,
                                                      128, 0.4f, -8, 8, 0.994f, 768, 0.01f),
                                    WaterSurface{}};
constexpr int32_t kPrefetch0[] = {439, 1226, 440, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
// Two script bytes link flood and sound_swap: this one is the request, 1 while a swap is due, and
// the next is the state that now sounds, 1 for under water. flood sets the request; sound_swap
// clears it and flips the state.
uint8_t& change_pending() { return g_AreaState.script_bytes[0]; }
uint8_t& under_water() { return g_AreaState.script_bytes[1]; }

void zones_each(int32_t command, float value) {
  for (int32_t zone = 1; zone <= 3; ++zone) area_zone_adjust(zone, command, value);
}

void glow_follows_event() {
  ScreenEffectModule* m = screfc_find_module(kGlowKind, nullptr);
  if (m && m->pass != kGlowPass) m = screfc_find_module(kGlowKind, m);
  if (m) m->enable = (state_word_a() & kSAEventRuns) ? 1 : 0;
}

// The player's height as his background collision body follows it.
bool player_height(float* y) {
  CharacterObject& player = game_player();
  const CollisionBody* body = player.body.get();
  if (!body || !body->position) return false;
  *y = body->position.get()->y;
  return true;
}

void flood() {
  if ((state_word_b() & kStateBNoFlood) || !flag(kFlagFlood)) return;
  float& level = g_AreaState.water_level;
  if (level < kTopLevel) {
    level += kRise;
    zones_each(kZoneRaise, kRise);
  }
  float stored = 0;
  // Health goes by the height of the collision body, one point for each frame the level is above
  // it; the head test below goes by the player's own position instead. Without a body no health is
  // taken.
  if (player_height(&stored) && level > stored) pl_add_hp(&game_player(), -1, true);
  const uint8_t under = level - game_player().position.y >= kUnderDepth ? 1 : 0;
  // A request is made just when the depth and the sounding state differ and none is waiting.
  // sound_swap flips the state without looking at the depth, so a request made without this test
  // would start the wrong sound.
  if (under != under_water() && change_pending() == 0) change_pending() = 1;
}

}  // namespace

// The mask's two corners: the water line's height on screen from the camera's height above the
// water and its tilt.
float ascr_70c_mask_height(float camera_y, float level, float tilt_y) {
  // tilt_y is the vertical part of a unit step along the view. Times 1024 it serves as a 12-bit
  // angle, and the mask wraps negatives: -0.5 gives -512, then 3584, the same angle. A level
  // camera 10 units above the water gives 75 - 0 - 16 = 59.
  const float h =
      (camera_y - level) * 7.5f - calc_sin(int32_t(tilt_y * 1024.0f) & 0xfff) * 224.0f - 16.0f;
  // The limits also keep the packet's coordinates in range: the largest, 512 + 0xa00 = 3072, is
  // 49152 in sixteenths and still fits 16 bits.
  return std::clamp(h, -112.0f, 512.0f);
}

namespace {

void underwater_mask() {
  Mat4 inverse;
  // The inverse view matrix takes the view-space origin to the eye in the world and (0, 0, -1) to
  // a point one unit ahead, so the difference of their heights is the tilt. A rigid inverse holds
  // for rotation and translation, not for scale.
  Vu0InvertRigidMatrix(inverse, cam_view_matrices().world_to_view);
  Vec4 eye, ahead;
  Vu0ApplyMatrix(eye, inverse, Vec4{0, 0, 0, 1});
  Vu0ApplyMatrix(ahead, inverse, Vec4{0, 0, -1, 1});
  const float h = ascr_70c_mask_height(eye.y, g_AreaState.water_level, ahead.y - eye.y);
  // Fourteen quadwords: the ten register writes below take one each and the rest is for the tags.
  // Another entry in items needs 16 more bytes here.
  constexpr uint32_t kBytes = 16 * 14;
  void* packet = sys_packet_alloc(kBytes);
  if (!packet) return;
  const uint64_t frame = sys_draw_env_frame() & 0xffffffffu;
  // GS vertex coordinates are in sixteenths of a pixel, with y in bits 16-31. For h = 0 the top is
  // 2048 * 16 = 0x8000; the bottom lies 512 lines further down.
  const uint64_t top = uint64_t(uint32_t(int32_t((h + 0x800) * 16.0f)) & 0xffff) << 16;
  const uint64_t bottom = uint64_t(uint32_t(int32_t((h + 0xa00) * 16.0f)) & 0xffff) << 16;
  PacketBuilder b;
  PktInit(&b, packet);
  PktOpenDmaCnt(&b, 0);
  PktAddWord(&b, 0x13000000);
  PktOpenDirect(&b, 0);
  PktOpenGifTag(
      &b, GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
  // The order matters, as the GS takes the writes one after the other. The frame mask 0x00ffffff
  // shields the colour bits so that just alpha is written, and bit 32 of the depth register stops
  // depth writes. XYZ3 sets the first corner without drawing; XYZ2 sets the second and draws. The
  // last three writes put the general settings back for what is drawn next.
  const GsAdItem items[] = {
      {gsreg::kTest_1, 0x30002},
      {gsreg::kZbuf_1, sysgs::kZbufValue | uint64_t(1) << 32},
      {gsreg::kFrame_1, frame | uint64_t(0x00ffffff) << 32},
      {gsreg::kTex0_1, 0},
      {gsreg::kRgbaq, 0xfa008090},
      {gsreg::kXyz3, 0x7000 | top},
      {gsreg::kXyz2, 0x9000 | bottom},
      {gsreg::kFrame_1, frame | uint64_t(sysgs::kFbmskNoAlpha) << 32},
      {gsreg::kTest_1, sysgs::kTestNormal1},
      {gsreg::kZbuf_1, sysgs::kZbufValue},
  };
  for (const GsAdItem& item : items) PktAddAd(&b, item);
  DmaTag* closing = sysgs::close_ad_packet(&b);
  ot_link_chain(static_cast<DmaTag*>(packet), closing, kMaskLayer);
}

void sound_swap() {
  if (change_pending() != 1) return;
  change_pending() = 0;
  if (under_water() == 0) {
    se_stop(kAir.id, ascr_ambient_param(kAir));
    ascr_ambient_start(&kWater, 1);
    snd_core_effect_set(1, 5, 30, 30);
    under_water() = 1;
  } else {
    se_stop(kWater.id, ascr_ambient_param(kWater));
    ascr_ambient_start(&kAir, 1);
    snd_core_effect_set(1, 5, 100, 100);
    under_water() = 0;
  }
}

}  // namespace

void ascr_70c_prefetch_0() { loader_next_area_read(kPrefetch0); }

void ascr_70c_main() {
  // After the set-up the order of calls counts: flood moves the level first, so the mask is drawn
  // for this frame's water line and a sound request is served in the frame it is made.
  if (g_AreaState.step != 0) {
    glow_follows_event();
    ascr_t_event_mode_bit();
    flood();
    underwater_mask();
    sound_swap();
    ascr_ambient_keep(&kAir, 1);
    ascr_ambient_keep(&kWater, 1);
    return;
  }
  ascr_setup_begin();
  // g_train outlives a visit to the area. Without the reset a finished run would leave its cars in
  // state 2, and the train would not move at the next event.
  ascr_70c_train_reset();
  g_AreaState.water_level = kStartLevel;
  zones_each(kZoneSetHeight, kStartLevel);
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  ascr_install_controllers(kControllerList);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  for (uint32_t n = 0; n < kDescriptions; ++n)
    if (const EffectDescription* d = ascr_area_description(n)) fx03_spawn_from_desc(d, kPlacedMask);
  g_EffectManager.placed_effects = 1;
  ascr_ambient_start(&kAir, 1);
  if (ScreenEffectModule* edge = screfc_find_module(kEdgeKind, nullptr)) edge->enable = 0;
}

void ascr_70c_event_setup() {
  if (!flag(kFlagT0Seen)) progress().mask_b |= 0x1;
  if (!flag(kFlagT1Seen)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_70c_accept_t0() { return !flag(kFlagT0Seen); }
int32_t ascr_70c_accept_t1() { return !flag(kFlagT1Seen); }
int32_t ascr_70c_accept_exit70d() { return flag(kFlagExit); }

// ---- The controllers.

namespace {

constexpr AreaFrameCut kTrainCuts[] = {
    {1, {{2650.07f, 3031.79f, 5844.48f}, 164, 417, 0, 474.3f}},
    {480, {{2537.07f, 3069.16f, 3628.9f}, 70, 3868, 0, 416.3f}},
};
constexpr AreaFrameCut kHallCut[] = {{1, {{5219.45f, 2174.89f, 2883.93f}, 3808, 136, 0, 474.3f}}};

constexpr uint32_t kRunMotion = 2098, kRunFlags = 64;
constexpr Vec4 kRunFrom = {2997, 3002, 3006, 1};
constexpr uint16_t kRunYaw = 3076;

// The train's speed profile: acceleration per frame over a number of frames; 0 frames ends it.
struct SpeedRow {
  float acceleration;
  uint16_t frames;
  uint16_t zero;
};
static_assert(sizeof(SpeedRow) == 8);
constexpr SpeedRow kProfile[] = {{0.0f, 10, 0},    {0.0002f, 10, 0},  {0.00002f, 150, 0},
                                 {0.0001f, 10, 0}, {0.0001f, 100, 0}, {0.0f, 2000, 0},
                                 {0.0f, 0, 0}};
constexpr float kWheelRadius[7] = {70, 70, 90, 90, 90, 70, 70};
constexpr float kWheelTurn = 682.6f;  // 12-bit angle units a radian
constexpr uint8_t kFirstCar = 47, kSecondCar = 52;
constexpr float kSecondCarStop = 2401.7f;

Train g_train;

constexpr uint32_t kActorSlot = 1;
constexpr uint32_t kEmitterCategory = 0x10000002, kEmitterEnd = 0x10000000;
constexpr uint32_t kEmitterFirst = 28, kEmitters = 5;
constexpr Vec4 kEmitterOrigin = {2345.9f, 2894.0f, 5063.9f, 0};

// angle must be the first of seven floats in a row, because the loop indexes on from its address.
// A travel of 7 turns a wheel of radius 70 by 68.26 units.
void wheels_turn(GameObject* car, float& angle, float travel) {
  Model* model = car->model.get();
  for (uint32_t w = 0; w < 7; ++w) {
    (&angle)[w] += travel / kWheelRadius[w] * kWheelTurn;
    // Wheel w sits on joint w + 1. Without a model, or with too few joints, the angle still adds
    // up and just the joint is left alone.
    if (!model || w + 1 >= model->joint_count) continue;
    if (ModelJoint* j = model_joint(model, w + 1)) {
      j->angles[0] = int16_t(int32_t((&angle)[w]));
      calc_rot_matrix3_x(j->local, j->angles[0]);
    }
  }
}

}  // namespace

const Train& ascr_70c_train() { return g_train; }
void ascr_70c_train_reset() { g_train = Train{}; }

void T70CA_CAMERA_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kTrainCuts); }
void T70CB_CAMERA_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kHallCut); }

void T70CA_BREN_CONTROL(ControllerState*) {
  CharacterObject& player = game_player();
  MotionController* c = player.motion_links.motion.get();
  // The player's own state serves as the step, not the ControllerState: the first frame places him
  // and starts the motion, and the turn begins one frame later.
  if (player.state == 0) {
    ascr_actor_motion(&player, 0, kRunMotion, kRunFlags);
    player.state = 1;
    player.position = kRunFrom;
    player.angles.y = kRunYaw;
    return;
  }
  if (c && c->state != 0) ascr_actor_motion(&player, 0, kRunMotion, kRunFlags);
  // From 3076 the yaw takes 42 steps of 15 to 3706, then 27 steps of 7 to 3895, where both tests
  // fail and it stays.
  if (player.angles.y < 3700)
    player.angles.y = uint16_t(player.angles.y + 15);
  else if (player.angles.y <= 3889)
    player.angles.y = uint16_t(player.angles.y + 7);
}

void T70CA_TRAIN_CONTROL(ControllerState*) {
  GameObject* first = obj_find(6, kFirstCar, 0);
  GameObject* second = obj_find(6, kSecondCar, 0);
  if (!first || !second) return;
  TrainCar* cars[2] = {&g_train.cars[0], &g_train.cars[1]};
  // State 0 is not yet started, 1 running, 2 finished. Both cars change state together, so testing
  // the first is enough. The frame that starts the run does not move the cars.
  if (cars[0]->state == 0) {
    g_train.row = 0;
    g_train.countdown = kProfile[0].frames;
    for (TrainCar* car : cars) *car = TrainCar{1, 0, 0, {}};
  } else if (cars[0]->state == 1) {
    if (g_train.countdown > 0) --g_train.countdown;
    if (g_train.countdown == 0) {
      ++g_train.row;
      g_train.countdown = kProfile[g_train.row].frames;
      if (g_train.countdown == 0) {
        for (TrainCar* car : cars) car->state = 2;
      }
    }
    if (cars[0]->state == 1) {
      GameObject* objects[2] = {first, second};
      for (uint32_t i = 0; i < 2; ++i) {
        cars[i]->speed += kProfile[g_train.row].acceleration;
        // Two sums in a row: the profile changes speed, speed changes travel, and travel is the
        // distance moved in this frame. At a constant speed of 0.016 the step in z therefore still
        // grows by 0.016 a frame.
        cars[i]->travel += cars[i]->speed;
        objects[i]->position.z += cars[i]->travel;
      }
      wheels_turn(first, cars[0]->wheels[0], cars[0]->travel);
    }
  }
  // This comes after the move and so overrides this frame's step; later steps add to the stop
  // position while the run lasts.
  if (progress().event_frame == 480) second->position.z = kSecondCarStop;
}

void T70CA_IVU_CONTROL(ControllerState*) {
  CharacterBlock* b = pl_block_of(&game_player());
  if (progress().event_frame == 1) b->area_event_flag = 1;
  if (flag(kFlagDried)) b->area_event_flag = 0;
}

void T70CA_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) {
    g_EffectManager.conditions &= ~1u;
    return;
  }
  if (state->step == 0) {
    GameObject* actor = event_actor(kActorSlot);
    // Without its actor the step stays 0, so the next frame tries again.
    if (!actor) return;
    for (uint32_t n = 0; n < kEmitters; ++n) {
      const EffectDescription* d = ascr_area_description(kEmitterFirst + n);
      if (!d) continue;
      const EffectId id = EffectId(33u << 24 | 31u << 16 | uint32_t(d->entry) << 8 | d->bank);
      EffectInstance* e = effect_create(id, kEmitterCategory);
      if (!e) continue;
      fx03_init_emitter(e, d);
      // Here velocity carries the emitter's offset from the origin, which parameter 21 has added
      // to the joint's translation; it is not a motion.
      e->velocity = Vec4{e->position.x - kEmitterOrigin.x, e->position.y - kEmitterOrigin.y,
                         e->position.z - kEmitterOrigin.z, 0};
      e->parameters[20] = 0;  // joint
      e->parameters[21] = 1;  // the joint's translation plus the offset
      e->parameters[22] = 0;  // family-3 children
      e->owner = actor;
      std::memset(e->parameters + 24, 0, 4);
    }
    state->step = 1;
  }
  if (state->step == 1 && progress().event_frame >= 9999) {
    effect_end_category(kEmitterEnd);
    state->step = 2;
  }
}
