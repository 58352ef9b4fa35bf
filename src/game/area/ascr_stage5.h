#pragma once
// The scripts, trigger set-ups, exit prefetches, acceptance tests and controllers of stage 5's
// areas.
#include <cstdint>

#include "sdk/vu0_types.h"

struct ControllerState;

// The exit prefetch of every slot of these areas: their next-area file lists are ours and the
// same for every exit.
void ascr_stage5_prefetch();
// Inside the convex quad (x and z only): every edge's (p - a) x (b - a) is not negative.
bool ascr_point_in_quad(const Vec4 (&quad)[4], const Vec4& p);
// The music switch of the stage's events: the sound flag 30, then the track.
void ascr_music_switch(uint32_t command, int32_t file);

// Area 0x500: the harbour.
void ascr_500_main();
void ascr_500_event_setup();
// Counts the frames the player holds the power stance on the pier's end (outside it the count
// holds, any other state inside starts it again); past 900 the pick-up appears once (flag 568).
void ascr_500_standing_watch();
uint16_t ascr_500_standing();
int32_t ascr_500_accept_exit502();
int32_t ascr_500_accept_e500a();
int32_t ascr_500_accept_t500a();
int32_t ascr_500_accept_msg1();
int32_t ascr_500_accept_item_check();
int32_t ascr_500_accept_flag_once();
int32_t ascr_500_accept_callback1();
void T500A_CAMERA_CONTROL(ControllerState* state);
void E500A_PREFETCH(ControllerState* state);
