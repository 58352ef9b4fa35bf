#pragma once
// em03's screen module (kind 0x31): the module list it uses, the fields of a kind-9 module it
// writes, and the draw-mode mark on its weapon part's model.
#include <cstdint>

#include "game/screenfx/screenfx_services.h"

struct GameObject;
struct Model;

// The module list's find and add (the post-effect layer's by default; a test may hand others).
struct Em03ScreenModules {
  ScreenEffectModule* (*find)(int32_t kind, ScreenEffectModule* after);
  ScreenEffectModule* (*add)(int32_t kind, int32_t priority);
};
// Null restores the post-effect layer's.
void em03_screen_modules_set(const Em03ScreenModules* modules);

// What a kind-9 module keeps in its parameter block, as em03 sets it up.
struct Em03ScreenView {
  uint32_t colour;
  uint8_t first[2];
  uint8_t second[2];
  uint8_t mode;
  uint8_t value;
  uint8_t pad[2];
  uint32_t word;
  uint8_t levels[10];
};
Em03ScreenView& em03_screen_view(ScreenEffectModule* module);
void em03_screen_setup(GameObject* enemy, ScreenEffectModule* module, uint8_t parameter);

// The draw mode of a model part: (value + 0xf7) | 0x80, or the part's own for 0. (Not built in
// the model layer yet: the request is only recorded, see the pending list.)
void em03_part_mode_set(Model* model, uint32_t part, uint8_t value);
struct Em03PartModeCall {
  const Model* model;
  uint32_t part;
  uint8_t value;
};
const Em03PartModeCall& em03_part_mode_last();
uint32_t em03_part_mode_calls();
