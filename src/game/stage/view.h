#pragma once
// The view object: the per-buffer view packets, the view matrices, the game camera, the
// depth-sorted draw lists, the texture-animation tables and the area's fog. One record in
// console memory: the view packets and the draw lists are DMA chains that link by console
// address.
#include <cstdint>

#include "class/c_motion_services.h"
#include "emu/dma/dma_channel.h"
#include "game/stage/draw_lists.h"
#include "sdk/vu0_types.h"

// The view matrices, in the order the view object keeps them: the camera's view build rewrites
// seven of them; the two spares and the last stay the identity.
struct ViewMatrices {
  Mat4 clip;  // world to clip space (a guard band around the screen)
  Mat4 clip_to_screen;
  Mat4 world_to_screen;
  Mat4 world_to_pixel;  // world to pixels of the 512 x 224 screen
  Mat4 world_to_view;
  Mat4 spare[2];  // sent where the two light matrices go; model headers overwrite them
  Mat4 view_to_screen;
  Mat4 frustum;  // a world point's values against the four side planes (< 0 inside)
  Mat4 identity;
};
static_assert(sizeof(ViewMatrices) == 10 * 64);

// One frame buffer's view packet: a cnt chain of 19 quadwords that unpacks the clip,
// world-to-screen and both spare matrices to VU1 0x3f0-0x3ff and the fog vector to 0x3ee.
struct ViewPacket {
  DmaTag head;        // cnt, 19 quadwords; VIF NOP, NOP
  uint32_t setup[4];  // BASE 0x288, OFFSET 0xb0, ITOP 0x3ee, UNPACK V4-32 16 to 0x3f0
  Mat4 clip;
  Mat4 world_to_screen;
  Mat4 spare[2];
  uint32_t fog_unpack[4];  // NOP, NOP, NOP, UNPACK V4-32 1 to 0x3ee
  Vec4 fog;                // 0, 0, 0, fog distance
  DmaTag end;
};
static_assert(sizeof(ViewPacket) == 21 * 16);

// Palette animation: a packet's texture cycles through its texture's palettes.
struct PaletteAnimEntry {
  uint8_t active;
  uint8_t texture;   // texture number in the model's texture set
  uint8_t palette;   // current palette
  uint8_t palettes;  // palette count of the texture
  uint16_t delay;    // frames per palette step
  uint16_t timer;    // frames counted; starts equal to delay
  uint32_t model;    // console address of the Model
  uint32_t tex0;     // console address of the 64-bit TEX0 inside the bound packet's GS block
};
static_assert(sizeof(PaletteAnimEntry) == 16);

// One step of a UV-scroll script (8 bytes, as stored in the model chunk).
struct UvScrollStep {
  int16_t du, dv;
  uint16_t frames;
  uint8_t mode;  // 0 next (wrapping), 1 jump to target, 2 end, else stay
  uint8_t target;
};
static_assert(sizeof(UvScrollStep) == 8);

// UV scroll: a packet's texture coordinates moved by a script of steps.
struct UvScrollEntry {
  uint8_t active;
  uint8_t step;         // current step index
  uint8_t steps;        // number of steps in the table
  uint8_t counter;      // frames spent in the current step
  uint32_t step_table;  // console address of the UvScrollStep array
  uint32_t model;       // console address of the Model
  uint32_t packet;      // the bound packet's pair of per-frame-buffer descriptors
  uint32_t base;        // chunk descriptor holding the unscrolled texture coordinates
  int32_t u, v;         // current offsets, 1/16 texel
  uint16_t u_mask, v_mask;
};
static_assert(sizeof(UvScrollEntry) == 32);

inline constexpr uint32_t kTexAnimEntries = 64;

struct PaletteAnimTable {
  uint8_t count;  // entries appended since the last clear
  uint8_t pad[15];
  PaletteAnimEntry entries[kTexAnimEntries];
};

struct UvScrollTable {
  uint8_t count;
  uint8_t pad[15];
  UvScrollEntry entries[kTexAnimEntries];
};

struct alignas(16) ViewObject {
  ViewPacket packets[2];  // one per frame buffer
  ViewMatrices matrices;
  Camera camera;  // the game camera (cam_game_camera)
  DrawListSet draw_lists;
  PaletteAnimTable palette_anim;
  UvScrollTable uv_scroll;
  uint32_t fog_colour;  // the FOGCOL word copied into stage header packets
  float fog_distance;   // sent in the view packet's fog vector; the models' fog scale
};

// The view object, carved in console memory on first use (again after console memory is
// emptied); null when the static region is full.
ViewObject* view_object();

// What the view object's set-up calls in the layers above it (the menus' draw-list set-up and
// the camera's reset), registered by the program's start; either may be null.
struct ViewServices {
  void (*draw_lists_init)(DrawListSet* set);
  void (*camera_reset)(Camera* camera);
};
void view_set_services(const ViewServices* services);

// Both view packets' fixed words (fog vector 0, 0, 0, 1.0), the spare and last matrices the
// identity, the draw-list set set up, the camera reset and the model drawing's view hooks
// installed.
void scr_view_init(ViewObject* view);
// Before the tasks: draw_lists_frame on the view object's draw-list set.
void scr_draw_lists_frame(ViewObject* view, uint32_t buffer_index);
// After the tasks: the clip, world-to-screen and spare matrices and the fog distance copied into
// the current buffer's view packet, which is linked at the tail of layer 0.
void scr_view_send(ViewObject* view);

// The texture-area palette uploads of the frame (served by the texture animation).
void texarea_clut_uploads();
