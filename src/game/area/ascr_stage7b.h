#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 7's
// later areas 0x710-0x71D: the rooms of 0x700-0x70D as the player finds them again.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct ProgressRecord;

// Area 0x710: the water hall again, blacked out by its 'E' event, its lights switched off by
// the room's stage objects.
void ascr_710_main();
void ascr_710_event_setup();
void ascr_710_prefetch_0();
void ascr_710_prefetch_1();
int32_t ascr_710_hook_install();
void ascr_710_frame_hook(ProgressRecord* event);
void E710A_EFFECT_CONTROL(ControllerState* state);

// Area 0x711: the hall of the three gates again, each gate opened and shut by its own pair of
// controllers (gate g: 0 A, 1 B, 2 C), with the beacon that loses strength while the player
// stands on its spot.
void ascr_711_main();
void ascr_711_event_setup();
void ascr_711_prefetch_0();
void ascr_711_prefetch_1();
void ascr_711_prefetch_2();
void ascr_711_prefetch_3();
int32_t ascr_711_accept_e1();
int32_t ascr_711_accept_msg9();
int32_t ascr_711_accept_exit712();
int32_t ascr_711_accept_exit715();
int32_t ascr_711_accept_exit71b();
int32_t ascr_711_accept_msg7();
template <uint32_t G>
int32_t ascr_711_accept_check();
template <uint32_t G>
int32_t ascr_711_accept_open();
template <uint32_t G>
int32_t ascr_711_accept_pickup();
template <uint32_t G>
int32_t ascr_711_accept_close();
// The gate's messages that show while its passage has not been opened (shut) or once it has.
template <uint32_t G>
int32_t ascr_711_accept_shut();
template <uint32_t G>
int32_t ascr_711_accept_started();
void T711A_TRAP_CONTROL_OPEN(ControllerState* state);
void T711B_TRAP_CONTROL_CLOSE(ControllerState* state);
void E711B_EFFECT_CONTROL(ControllerState* state);
void T711C_TRAP_CONTROL_OPEN(ControllerState* state);
void T711D_TRAP_CONTROL_CLOSE(ControllerState* state);
void T711E_TRAP_CONTROL_OPEN(ControllerState* state);
void T711F_TRAP_CONTROL_CLOSE(ControllerState* state);
// The beacon's update (kinds 0 and 1) and its strength (1.0 full); the spot test.
void ascr_711_beacon_update(EffectInstance* e);
float ascr_711_beacon_strength(const EffectInstance* e);
bool ascr_711_on_spot();

// Area 0x712: the pool room of 0x702 again, drained once flag 479 is set.
void ascr_712_main();
void ascr_712_prefetch_0();
void ascr_712_prefetch_1();
int32_t ascr_712_accept_flag479_set();

// Area 0x713: the lift room of 0x703 again, with the stage part that the player sets spinning
// with the action button near its centre.
void ascr_713_main();
void ascr_713_event_setup();
void ascr_713_prefetch_0();
void ascr_713_prefetch_1();
int32_t ascr_713_accept_exit712();
int32_t ascr_713_accept_exit714();
int32_t ascr_713_accept_question2();
int32_t ascr_713_accept_pickup();
int32_t ascr_713_accept_question0();
int32_t ascr_713_accept_t0();
int32_t ascr_713_accept_msg1();
int32_t ascr_713_accept_e0();
int32_t ascr_713_accept_e1();
void ascr_713_group2_switch();
void T713A_ELEVATOR_CONTROL(ControllerState* state);
void E713A_EFFECT_CONTROL(ControllerState* state);
void E713A_PROG(ControllerState* state);
// The spin: its step (0 waiting for the button, 1 counting), frame count, speed and angle, and
// the part's matrix as last bound.
struct AscrSpin {
  uint8_t step;
  uint16_t count;
  int16_t speed;
  uint16_t angle;
};
AscrSpin ascr_713_spin();
const struct StagePartMatrix* ascr_713_spin_record();

// Area 0x714: the shaft of 0x704 again, its lift going down, the way on to area 0xB10.
void ascr_714_main();
void ascr_714_event_setup();
void ascr_714_prefetch_0();
void ascr_714_prefetch_1();
int32_t ascr_714_accept_exit719();
int32_t ascr_714_accept_t0();
void T714A_ELEVATOR_CONTROL(ControllerState* state);

// Area 0x715: the watched room of 0x705 again, with the rolling wall placed until its item
// event and the ambient sounds that follow the room's events.
void ascr_715_main();
void ascr_715_event_setup();
void ascr_715_prefetch_0();
void ascr_715_prefetch_1();
int32_t ascr_715_accept_t0();
int32_t ascr_715_accept_set_flag();
int32_t ascr_715_accept_msg0();
void T715A_TRAP_CONTROL(ControllerState* state);
struct AscrWatch;
const AscrWatch& ascr_715_watch();

// Area 0x716: the lift room of 0x706 again, flooded in its 'T' event.
void ascr_716_main();
void ascr_716_event_setup();
void ascr_716_prefetch_0();
void ascr_716_prefetch_1();
void ascr_716_prefetch_2();
void ascr_716_prefetch_3();
int32_t ascr_716_accept_exit715();
int32_t ascr_716_accept_exit717();
int32_t ascr_716_accept_question();
int32_t ascr_716_accept_t0();
int32_t ascr_716_accept_msg1();
int32_t ascr_716_accept_t1();
int32_t ascr_716_accept_item_check();
int32_t ascr_716_accept_msg4();
int32_t ascr_716_accept_msg3();
int32_t ascr_716_accept_msg5();
void T716B_TRAP_CONTROL(ControllerState* state);
void T716A_ELEVATOR_CONTROL(ControllerState* state);
void T716B_EFFECT_CONTROL(ControllerState* state);

// Area 0x717: the room of 0x707 again: its described lights now fade in once the later lift
// event has been seen, and its lights and sounds come on after that event's question.
void ascr_717_main();
void ascr_717_event_setup();
void ascr_717_prefetch_0();
int32_t ascr_717_accept_item_check();
int32_t ascr_717_accept_t0();
int32_t ascr_717_accept_msg0();
int32_t ascr_717_accept_msg1();
void T717A_TRAP_CONTROL(ControllerState* state);
void T707A_EFFECT_CONTROL_717(ControllerState* state);
// A fading-in light's update (kinds 0 and 2) and the alpha it fades to.
void ascr_717_light_update(EffectInstance* e);
uint8_t ascr_717_light_target(const EffectInstance* e);

// Area 0x718: the lift room of 0x708 again, with a weapon event like area 0x700's.
void ascr_718_main();
void ascr_718_event_setup();
void ascr_718_prefetch_0();
int32_t ascr_718_accept_question();
int32_t ascr_718_accept_t1();
int32_t ascr_718_accept_pickup();
int32_t ascr_718_accept_msg3();
void T718B_WEAPON_CHANGE(ControllerState* state);
void T718B_EFFECT_CONTROL(ControllerState* state);
void T718A_ELEVATOR_CONTROL(ControllerState* state);

// Area 0x719: the passage of 0x709 with a question and two pick-ups.
void ascr_719_main();
void ascr_719_prefetch_0();
int32_t ascr_719_accept_question();
int32_t ascr_719_accept_pickup();

// Area 0x71B: the special enemy's hall of 0x70B after the fight, whose 'E' event plays bursts
// on an enemy actor's joints, a column of forty flashes, four lightning bolts with scrolling
// layers, an aura of sparks on the player, a post-effect module and a fading enemy model.
void ascr_71b_main();
void ascr_71b_event_setup();
void ascr_71b_prefetch_0();
int32_t ascr_71b_accept_e0();
void E71BA_EFFECT_CONTROL(ControllerState* state);
void E71BA_SCREFC_CONTROL(ControllerState* state);
void E71BA_EM1B_CONTROL(ControllerState* state);
void E71BB_NEXT_AREA_READ(ControllerState* state);
// The area's caller-installed kinds by kind byte: 0 joint burst, 1 lightning bolt, 2 column
// flash, 3 player aura, 4 aura spark. The parameter byte 0 is the creator's p.
void ascr_71b_effect_update(EffectInstance* e);
// The bolts' two scrolling layers.
struct UvRect;
const UvRect* ascr_71b_uv_rects();
// Areas 0x71C and 0x71D: bare rooms.
void ascr_71c_main();
void ascr_71d_main();
