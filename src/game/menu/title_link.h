#pragma once
// What the title task, the title menu and the options menu use of the layers above the menus:
// the screen fade and the movie player (game flow), the game's main loop (game state), the
// resource manager's loads, and the display shell's full-screen size, texture capabilities,
// exit request and input configuration dialog. The program's start-up installs it; a member
// left null does nothing and a query left null answers its neutral value.
#include <cstdint>

#include "class/c_task.h"
#include "game/loader/link_file.h"

struct TitleLink {
  // Black fades over the given frames at the default depth, and the frames left of the running
  // one (0 when none runs).
  void (*fade_in)(uint32_t frames) = nullptr;
  void (*fade_out)(uint32_t frames) = nullptr;
  uint32_t (*fade_frames_left)() = nullptr;
  // Plays a movie of the movie table; returns when it has ended (blocks the calling task).
  int32_t (*movie_play)(int32_t movie) = nullptr;
  // The game task's entry, which the title task becomes when it ends.
  TaskEntry game_main_loop = nullptr;
  // The resource manager: its request-list reset, its area-4 (resident) callbacks, and a file
  // requested into area 5.
  void (*res_reset)() = nullptr;
  LoaderAllocFn res_alloc_resident = nullptr;
  LoaderRegisterFn res_register_resident = nullptr;
  int32_t (*res_request_area5)(int32_t file) = nullptr;
  // The display shell: the current full-screen size and its changed byte, the resolution table
  // (read only), the device's texture memory and large-texture support.
  void (*full_screen_size)(int32_t* width, int32_t* height) = nullptr;
  void (*set_full_screen_size)(int32_t width, int32_t height) = nullptr;
  void (*resolution_changed)() = nullptr;
  bool (*resolution_entry)(uint32_t index, int32_t* width, int32_t* height) = nullptr;
  uint32_t (*texture_memory)() = nullptr;
  bool (*large_textures)() = nullptr;
  void (*exit_request)() = nullptr;
  void (*input_configuration)() = nullptr;
};

void title_link_install(const TitleLink& link);
const TitleLink& title_link();
