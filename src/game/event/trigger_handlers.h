#pragma once
// The map-trigger handlers, one per record type, and what they share: the pause conventions,
// the view, answer flags and the step rule. The runner calls them through the table installed
// by trigger_handlers_setup; the companion's pick-up calls trigger_pickup_sequence directly.
#include <cstdint>

#include "game/flow/trigger_records.h"
#include "game/trigger/triggers.h"

struct GameObject;

// Installs the handler table and the acceptance table in the trigger runner.
void trigger_handlers_setup();
extern const TriggerHandler TriggerHandlerTable[kTriggerHandlerCount];
extern const TriggerAccept TriggerAcceptTable[];
extern const uint32_t kTriggerAcceptTableSize;

int32_t trigger_event_e(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_area_change(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_message(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_item_once(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_pickup(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_event_t(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_save_point(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_push(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_item_message(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_puzzle(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_pickup_sequence(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_warp(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_talk(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_area_callback(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_give_item(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_use_item(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_character_switch(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_companion_scene(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_question(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_flag_once(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_spend_item(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_weapon_check(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_area_change_white(TriggerList* list, TriggerNode* node, TriggerRecord* record);
int32_t trigger_talk_voiced(TriggerList* list, TriggerNode* node, TriggerRecord* record);

int32_t trigger_accept_flag6();
int32_t trigger_accept_3199_not_3196();
int32_t trigger_accept_3199_and_3196();
int32_t trigger_accept_flag3198();
int32_t trigger_accept_flag3198b();
int32_t trigger_accept_flag3198c();
int32_t trigger_accept_flag3088();

// Pick-up tally: a completed type-4 pick-up whose first flag is listed adds the amount.
struct TriggerTallyRow {
  uint16_t flag;    // 0 ends the table
  uint16_t second;  // kept with the row; nothing reads it
  int32_t amount;
};
extern const TriggerTallyRow TriggerTallyTable[7];
// The amount of the flag's row, 0 when none lists it.
int32_t trigger_tally_amount(int32_t flag);

// The face animation (first and last frame) and voice file of voiced lines 30-54.
inline constexpr int32_t kTalkFirstLine = 30, kTalkLastLine = 54;
inline constexpr int32_t kTalkLines = kTalkLastLine - kTalkFirstLine + 1;
struct TalkFrames {
  uint16_t first, last;
};
extern const TalkFrames TalkFrameTable[kTalkLines];
extern const uint16_t TalkVoiceTable[kTalkLines];

// The voiced room character's two built-in records (0: the first meeting, 1: after a flag) in
// console memory; carved on first use and again after the static region was emptied.
TriggerRecord* npc1a_talk_record(int32_t n);
// Its conversation: picks the record and the next line, then attaches it to the object again.
void trigger_talk_next_line(GameObject* object);

// Shared by the handlers.
namespace trig {
inline constexpr uint32_t kWorldBits = 0x6ff00000;  // what holding the world stops
inline constexpr uint32_t kTriggerBusy = 0x800000;  // state word A: a handler holds the world
inline constexpr uint32_t kQuestionWindow = 0x10000000;
inline constexpr uint32_t kItemWindow = 0x8000000;

void hold_world();
void release_world();
void one_frame_pause();
// Starts the record's view when it names one.
void view_start(TriggerList* list, const TriggerRecord* record);
// The step the next call sees: the runner adds 1 after a first call that returns running, so a
// first call leaves one less.
void step_to(const TriggerList* list, TriggerNode* node, uint8_t step);
// The player's current character.
int32_t character();
inline int16_t sparam(const TriggerRecord* r, int i) { return int16_t(r->param[i]); }
// Flags of signed parameters: a negative number names no flag.
bool flag_test(int32_t flag);
void flag_set(int32_t flag);
void flag_clear(int32_t flag);
// After a question closed: sets the flag of its answer (1 = first line) when the record names
// one; true when it did.
bool answer_flag(const TriggerRecord* record);
// The talk byte of a room character that talks through triggers.
uint8_t& talk_byte(GameObject* object);
// Runs the step routine of a pick-up stage object by its kind (others do nothing).
void pickup_object_step(GameObject* object);
}  // namespace trig
