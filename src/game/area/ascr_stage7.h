#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 7's
// first areas 0x700-0x703.
#include <cstdint>

#include "game/stage/water.h"

struct ControllerState;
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
