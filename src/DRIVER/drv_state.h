#pragma once
// The sound driver's own record: the double-banked command queue, the bank slots, the current
// tone, the voice state and its save area, the status area and the stored settings. It lives in
// console memory, since the direct server answers with addresses inside it.
#include <cstdint>

#include "DRIVER/drv_servers.h"
#include "sdk/sound_chip.h"

inline constexpr uint32_t kDrvQueueEntries = 256;
inline constexpr uint32_t kDrvStatusBytes = 128;

struct DrvQueueEntry {
  uint32_t code;
  uint8_t block[kDrvBlockBytes];
};

struct DrvQueueBank {
  DrvQueueEntry entries[kDrvQueueEntries];
  uint32_t count;  // a byte's worth: 0-256
};

// One voice as the driver last set it (32 bytes); the save area has the same shape, bit 7 of
// its first byte marking a paused voice.
struct DrvVoiceState {
  uint8_t paused;
  uint8_t pad0;
  uint16_t mix;      // one nibble a switch: 0x1000 dry left, 0x100 dry right, 0x10, 0x1 effect
  uint32_t address;  // the save area: the voice's current address when paused
  uint32_t volume;   // left in bits 16-31, right in bits 0-14
  uint16_t pitch;
  uint16_t envelope1;
  uint16_t envelope2;
  uint8_t pad1[2];
  uint32_t start;  // sample start address
  uint8_t pad2[8];
};
static_assert(sizeof(DrvVoiceState) == 32);

struct DrvCoreEffect {
  int32_t type;
  int32_t depth;
  int32_t delay;
};

// What commands 0x01 and 0x02 keep of a core.
struct DrvCoreSave {
  uint16_t master[2];
  uint16_t b_volume[2];
  uint16_t mix_word;
  uint32_t switches[4];
  uint32_t effect;
};

struct DrvState {
  DrvQueueBank banks[2];
  uint8_t filling;  // 0 at start
  uint8_t running_bank;
  uint8_t running;
  uint8_t swap_pending;
  uint8_t reset_pending;
  uint8_t pad0[3];
  SoundBankRecord slots[kDrvBankSlots];
  SoundToneRecord tone;
  DrvVoiceState voices[kDrvVoices];
  DrvVoiceState saved[kDrvVoices];
  uint32_t status[kDrvStatusBytes / 4];  // the two playing masks first
  uint32_t result;                       // the last handler's result
  uint32_t status_record[7];             // command 0x13's answer
  uint32_t game_status;                  // the game's status area (command 0x04)
  uint16_t dma_channel;                  // 0xffff reads as 0
  uint8_t output_mode;
  uint8_t master_volume;
  uint8_t first_dynamic_voice;
  uint8_t pad1[3];
  uint32_t timer;
  uint32_t fade_masks[2];  // handed to the fade watcher, which this system never runs
  int32_t busy;            // raised around every setting call
  DrvCoreEffect effect[2];
  DrvCoreSave core_save[2];
};

// Carved in console memory on first use (and again after a memory reset), with the banks'
// indices at their start values.
DrvState& drv_state();

// The handlers' shared steps.
void drv_initialise();
// Copies the registration record into the slot and registers its samples: 0, or -1 for a null
// record, a slot past 31 or a header that leaves its buffer or sound memory.
int32_t drv_register_bank(uint32_t slot, const uint8_t* record);
uint32_t drv_play_block(const uint8_t* block);
