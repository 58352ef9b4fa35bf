#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 7's
// areas 0x700-0x70D.
#include <cstdint>

#include "game/stage/water.h"
#include "sdk/vu0_types.h"

struct AreaAmbientSound;
struct AreaObjectRecord;
struct ControllerState;
struct EffectDescription;
struct EffectInstance;

// A water-surface record of stage data, its sixteen values in the record's order.
constexpr WaterSurface ascr_water_record(uint32_t kind, uint32_t mode, float x0, float y0, float z0,
                                         float x1, float y1, float z1, uint32_t columns,
                                         uint32_t rows, float speed, float a, float b,
                                         float damping, float c, float d) {
  WaterSurface s{};
  s.kind = kind;
  s.draw_mode = mode;
  s.min[0] = x0;
  s.min[1] = y0;
  s.min[2] = z0;
  s.max[0] = x1;
  s.max[1] = y1;
  s.max[2] = z1;
  s.columns = columns;
  s.rows = rows;
  s.speed = speed;
  s.param_a = a;
  s.param_b = b;
  s.damping = damping;
  s.param_c = c;
  s.param_d = d;
  return s;
}

// The next area's files (ended by -1) of the visit's enemy set, from four lists (null: none).
void ascr_prefetch_by_set(const int32_t* const (&lists)[4]);

// The area's described effects on event-frame thresholds (skip-aware): at step n, once the event
// frame is at or past steps[n].frame, description `first` + i of the area's block for every bit
// i of steps[n].which is spawned as an event effect, then step n + 1.
struct AreaDescStep;
void ascr_area_desc_steps(ControllerState* state, uint32_t first, const AreaDescStep* steps,
                          uint32_t count);

// Bit 2 of state word A follows a running 'T' event: cleared, then set while an event runs and
// it is a 'T' event.
void ascr_t_event_mode_bit();

// Area 0x700: the water hall, where a 'T' event hands the player weapon 18.
void ascr_700_main();
void ascr_700_event_setup();
void ascr_700_prefetch_0();
void ascr_700_prefetch_1();
int32_t ascr_700_accept_e700a();
int32_t ascr_700_accept_question();
int32_t ascr_700_accept_flag492_set();
int32_t ascr_700_accept_t700a();
int32_t ascr_700_accept_pickup();
void T700A_WEAPON_CONTROL(ControllerState* state);
void T700A_EFFECT_CONTROL(ControllerState* state);

// Area 0x701: the hall of three gates A, B and C, each opened by its item and its 'T' event.
void ascr_701_main();
void ascr_701_event_setup();
void ascr_701_prefetch_0();
void ascr_701_prefetch_1();
void ascr_701_prefetch_2();
void ascr_701_prefetch_3();
int32_t ascr_701_accept_plain_a();
int32_t ascr_701_accept_check_a();
int32_t ascr_701_accept_remind_a();
int32_t ascr_701_accept_t701a();
int32_t ascr_701_accept_plain_b();
int32_t ascr_701_accept_check_b();
int32_t ascr_701_accept_remind_b();
int32_t ascr_701_accept_t701b();
int32_t ascr_701_accept_plain_c();
int32_t ascr_701_accept_check_c();
int32_t ascr_701_accept_remind_c();
int32_t ascr_701_accept_t701c();
int32_t ascr_701_accept_exit702();
int32_t ascr_701_accept_exit705();
int32_t ascr_701_accept_exit70b();
int32_t ascr_701_accept_msg_a();
int32_t ascr_701_accept_msg_b();
int32_t ascr_701_accept_msg_c();
int32_t ascr_701_accept_flag1492_set();
void T701A_TRAP_CONTROL(ControllerState* state);
void T701B_TRAP_CONTROL(ControllerState* state);
void T701C_TRAP_CONTROL(ControllerState* state);
void T701X_EFFECT_CONTROL(ControllerState* state);
// The layer switch of the set-up by the gates' open flags.
uint8_t ascr_701_layer_switch();

// Area 0x702: the room whose water drains once its gate event has run.
void ascr_702_main();
void ascr_702_event_setup();
void ascr_702_prefetch_0();
void ascr_702_prefetch_1();
int32_t ascr_702_accept_flag479_clear();
int32_t ascr_702_accept_msg1();
int32_t ascr_702_accept_item_check();
int32_t ascr_702_accept_flag2582_set();
int32_t ascr_702_accept_t702a();
void T702A_TRAP_CONTROL(ControllerState* state);
void T702A_EFFECT_CONTROL(ControllerState* state);
// The water-surface list in use (the drained one once flag 479 is set).
const WaterSurface* ascr_702_waters();

// Area 0x703: the lift room below it.
void ascr_703_main();
void ascr_703_event_setup();
void ascr_703_prefetch_0();
void ascr_703_prefetch_1();
int32_t ascr_703_accept_flag3072_set();
int32_t ascr_703_accept_e703a();
int32_t ascr_703_accept_question();
int32_t ascr_703_accept_t703a();
int32_t ascr_703_accept_flag455_set();
int32_t ascr_703_accept_t703b();
int32_t ascr_703_accept_pickup();
void T703A_ELEVATOR_CONTROL(ControllerState* state);
void T703B_CAMERA_CONTROL(ControllerState* state);
void E703A_OSKELDA_SWORD_OFF(ControllerState* state);

// Area 0x704: the shaft with the sinking lift, the scrolling wall and the way to stage 0xB.
void ascr_704_main();
void ascr_704_event_setup();
void ascr_704_prefetch_0();
void ascr_704_prefetch_1();
int32_t ascr_704_accept_exit709();
int32_t ascr_704_accept_exit703();
int32_t ascr_704_accept_question();
int32_t ascr_704_accept_t704a();
int32_t ascr_704_accept_t704b();
int32_t ascr_704_accept_msg2();
int32_t ascr_704_accept_item_check();
int32_t ascr_704_accept_puzzle_region();
int32_t ascr_704_accept_puzzle();
int32_t ascr_704_accept_set_flag();
int32_t ascr_704_accept_exit_b00();
void T704A_ELEVATOR_CONTROL(ControllerState* state);
void T704B_SCROLL_CONTROL(ControllerState* state);
void T704B_EFFECT_CONTROL(ControllerState* state);
// The wall's group transform as the scroll control last set it.
const Mat4& ascr_704_scroll_matrix();

// Area 0x705: the spot watched for a player standing still, which reveals a hidden object.
void ascr_705_main();
void ascr_705_prefetch_0();
void ascr_705_prefetch_1();
int32_t ascr_705_accept_exit701();
int32_t ascr_705_accept_msg0();
// The watch's step (0 standing, 1 the reveal camera, 2 shown) and its frame count.
uint8_t ascr_705_watch_step();
uint16_t ascr_705_watch_count();

// Area 0x706: the upper room of the second lift.
void ascr_706_main();
void ascr_706_event_setup();
void ascr_706_prefetch_0();
void ascr_706_prefetch_1();
void ascr_706_prefetch_2();
void ascr_706_prefetch_3();
int32_t ascr_706_accept_exit707();
int32_t ascr_706_accept_e706a();
int32_t ascr_706_accept_exit708();
int32_t ascr_706_accept_question();
int32_t ascr_706_accept_t706b();
int32_t ascr_706_accept_msg1();
void T706B_ELEVATOR_CONTROL(ControllerState* state);

// Area 0x707: the room whose lights fade once the lift event has been seen.
void ascr_707_main();
void ascr_707_event_setup();
void ascr_707_prefetch_0();
int32_t ascr_707_accept_question();
int32_t ascr_707_accept_t707a();
int32_t ascr_707_accept_pickup();
int32_t ascr_707_accept_item_check();
int32_t ascr_707_accept_msg2();
void T707A_TRAP_CONTROL(ControllerState* state);
void T707A_EFFECT_CONTROL(ControllerState* state);
// What area 0x717 builds the same room from: the player placed by the room's entries, its 25
// stage objects, its three sounds (the hum, then the two placed ones), its scene items, and one
// caller-installed light per description (kind 0 sprite or 2 quad, set up placed) with `update`.
void ascr_707_place_player();
const AreaObjectRecord* ascr_707_objects();
const AreaAmbientSound* ascr_707_sounds();
uint32_t ascr_707_scene_items();
EffectInstance* ascr_707_light_create(const EffectDescription* d, void (*update)(EffectInstance*));

// Area 0x708: the lower room of the second lift; 0x709 and 0x70A: the passages.
void ascr_708_main();
void ascr_708_event_setup();
void ascr_708_prefetch_0();
int32_t ascr_708_accept_exit706();
int32_t ascr_708_accept_question();
int32_t ascr_708_accept_t708a();
void T708A_ELEVATOR_CONTROL(ControllerState* state);
void ascr_709_main();
void ascr_70a_main();

// Area 0x70B: the hall of the special enemy of kind 0x17.
void ascr_70b_main();
void ascr_70b_event_setup();
void ascr_70b_prefetch_0();
int32_t ascr_70b_accept_exit701();
int32_t ascr_70b_accept_exit70c();
int32_t ascr_70b_accept_e0();
int32_t ascr_70b_accept_e1();
int32_t ascr_70b_accept_e2();
void EFFECT_SET_E70BC(ControllerState* state);

// Area 0x70C: the flooding hall and its train.
void ascr_70c_main();
void ascr_70c_event_setup();
void ascr_70c_prefetch_0();
int32_t ascr_70c_accept_t0();
int32_t ascr_70c_accept_t1();
int32_t ascr_70c_accept_exit70d();
void T70CA_CAMERA_CONTROL(ControllerState* state);
void T70CA_BREN_CONTROL(ControllerState* state);
void T70CA_TRAIN_CONTROL(ControllerState* state);
void T70CA_IVU_CONTROL(ControllerState* state);
void T70CB_CAMERA_CONTROL(ControllerState* state);
void T70CA_EFFECT_CONTROL(ControllerState* state);
// The underwater mask's corner height from the camera's height, the water level and the y of
// the view's unit forward vector, clamped to [-112, 512].
float ascr_70c_mask_height(float camera_y, float level, float tilt_y);
// The train's motion: per car its state (0 not started, 1 moving, 2 stopped), speed, travel and
// the first car's seven wheel angles; the profile row and its countdown.
struct TrainCar {
  uint8_t state;
  float speed, travel;
  float wheels[7];
};
struct Train {
  TrainCar cars[2];
  uint16_t row, countdown;
};
const Train& ascr_70c_train();
void ascr_70c_train_reset();

// Area 0x70D: the room of the pulsing planes.
void ascr_70d_main();
void ascr_70d_event_setup();
int32_t ascr_70d_accept_e70da();
int32_t ascr_70d_accept_exit711();
void E70DA_NEXT_AREA_READ(ControllerState* state);
// Both planes' second-corner z and colour alpha for the system frame counter.
struct SceneEffectItem;
void ascr_70d_planes_pulse(SceneEffectItem* items, uint32_t frame_counter);
