// The voiced conversation of room character 26: the face animation and voice of each line, its
// two built-in records and the choice of the next line by character and conversation step.
#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/camera/trigger_view.h"
#include "game/effect/effect_services.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/stageobj_services.h"

using namespace trig;

// Runs a spoken conversation as a trigger handler that returns 0 until it is over.
// trigger_talk_next_line picks a line from the player character, the game flags and the step and
// flags in Npc1aTalk, writes it into one of two static records and attaches that record.
// start_line then reads param[0] back and uses line - kTalkFirstLine as the index into both
// tables, which therefore have to stay parallel. trigger_talk_voiced waits for the voice, opens
// the message and advances the face; when the message closes, param[5] decides between another
// line and the end.
const TalkFrames TalkFrameTable[kTalkLines] = {
    {1, 210},     {961, 1512},  {1513, 1866}, {1867, 2160}, {2161, 2430},
    {2431, 2826}, {2827, 3186}, {3187, 3456}, {3457, 3876}, {3877, 4038},
    {4039, 4176}, {4177, 4404}, {4405, 4620}, {4621, 4908}, {4909, 5286},
    {5287, 5706}, {5857, 6480}, {6481, 6960}, {6961, 7314}, {7315, 7602},
    {7603, 7812}, {7813, 8239}, {211, 660},   {661, 960},   {5707, 5856},
};
const uint16_t TalkVoiceTable[kTalkLines] = {
    241, 1167, 1168, 713,  27,  484,  610, 471, 1169, 736, 520, 28,   150,
    737, 765,  10,   1170, 126, 1171, 587, 80,  712,  124, 123, 1172,
};

namespace {
constexpr uint32_t kTalkFlag1 = 0x1, kTalkFlag2 = 0x2, kTalkFlagAttached = 0x80;
constexpr uint8_t kStepEnded = 255;

// The two records and the square around the character where its trigger holds.
struct TalkStatic {
  TriggerRecord records[2];
  float corners[4][4];
};

// Carves the records in console memory once, and again when the static generation changes, since
// the old pointer is then no longer theirs. A failed carve gives null and is tried again on the
// next call.
TalkStatic* talk_static() {
  static TalkStatic* s = nullptr;
  static uint32_t generation = ~0u;
  if (!s || generation != emu::console_static_generation()) {
    generation = emu::console_static_generation();
    s = emu::console_static<TalkStatic>(1);
    if (!s) return nullptr;
    for (int i = 0; i < 2; ++i) {
      TriggerRecord& r = s->records[i];
      r.type = 23;
      r.param[0] = kTalkFirstLine;
      r.param[1] = i == 0 ? 3183 : 3182;
      r.condition = kTriggerOwnCondition;
    }
    const float square[4][4] = {
        {-100, -380, -100, 0}, {100, -380, -100, 0}, {100, -380, 100, 0}, {-100, -380, 100, 0}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) s->corners[i][j] = square[i][j];
  }
  return s;
}

Npc1aTalk* talk_fields(GameObject* object) {
  return object ? reinterpret_cast<Npc1aTalk*>(object->extra_work.get()) : nullptr;
}

// Random a / b: one step of the in-place generator, a when its bit 0x100 is set.
int32_t pick(int32_t a, int32_t b) { return (frand_step(g_System.fast_random[0]) & 0x100) ? a : b; }

void reward(Npc1aTalk* t) {
  CharacterObject& player = game_player();
  t->active = 0;
  cam_ctrl_reset(&game_record().camera_controller);
  pl_physics_reset(&player, 1);
  t->reward = 1;
  pause_source_clear(kPauseE, 0x800);
  g_EffectManager.hidden_categories &= ~0x1000000u;
  fx11_spawn_glint(&player.position, 0);
}

// Without the second flag the conversation ends without the reward and may start over.
void no_reward(Npc1aTalk* t) {
  pl_physics_reset(&game_player(), 1);
  // Goes together with dropping kTalkFlag1: if 3183 stayed set, the next trigger_talk_next_line
  // would raise that flag again.
  game_flag_clear(3183);
  t->flags &= ~kTalkFlag1;
}

// One choice of what to say. The handler takes one off left when the message closes and goes on
// only above 0, so 2 means another line follows and 1 that this is the last.
struct Line {
  int32_t line;  // -1: unchanged
  int32_t left;  // -1: unchanged
  int32_t next;
};

// A first talk, with flag 1470 clear, says 30, 52 and 53 in steps 0, 11 and 12, then 35 or 37,
// then 43. Step 4 goes on to 33 only with kTalkFlag1; otherwise it ends on 41 or 34, and the next
// talk starts at step 10, which leads back to step 1.
Line first_character_line(Npc1aTalk* t) {
  bool flag1 = t->flags & kTalkFlag1, flag2 = t->flags & kTalkFlag2;
  switch (t->step) {
    case 0:
      if (game_flag_test(1470)) return {pick(42, 50), 2, 1};
      game_flag_set(1470);
      return {30, 2, 11};
    case 1:
      return {pick(35, 37), 2, 2};
    case 2:
      return {43, 2, 4};
    case 3:
    case 4:
      if (flag1) return {33, 2, 6};
      pl_physics_reset(&game_player(), 1);
      return {pick(41, 34), 1, 10};
    case 5:
    case 6:
      return {39, 2, t->step + 1};
    case 7:
      if (flag2) {
        reward(t);
        return {44, 1, 9};
      }
      no_reward(t);
      return {34, 1, 10};
    case 8:
    case 9:
      return {-1, 0, kStepEnded};
    case 10:
      return {pick(42, 50), 2, 1};
    case 11:
      return {52, 2, 12};
    case 12:
      return {53, 2, 1};
    // kStepEnded arrives here too, so a finished conversation leaves line, count and step as they
    // are.
    default:
      return {-1, -1, t->step};
  }
}

Line second_character_line(Npc1aTalk* t) {
  bool flag1 = t->flags & kTalkFlag1, flag2 = t->flags & kTalkFlag2;
  switch (t->step) {
    case 0:
      if (game_flag_test(1471)) return {36, 2, 1};
      game_flag_set(1471);
      return {47, 2, 1};
    case 1:
      return {51, 2, 3};
    case 2:
      return {-1, -1, 3};
    case 3:
      return {pick(43, 49), 2, 4};
    case 4: {
      if (flag1) {
        int32_t line = pick(33, 40);
        return {line, 2, line == 33 ? 15 : 7};
      }
      pl_physics_reset(&game_player(), 1);
      return {41, 1, 10};
    }
    case 7: {
      if (flag2) {
        reward(t);
        return {44, 1, 9};
      }
      no_reward(t);
      int32_t line = pick(41, 45);
      return line == 41 ? Line{41, 1, 14} : Line{45, 2, 16};
    }
    case 9:
      return {-1, 0, kStepEnded};
    case 10:
    case 14:
      return {36, 2, 1};
    case 12:
      return {45, 2, 16};
    case 13:
      return {41, 1, 14};
    case 15:
      return {39, 2, 7};
    case 16:
      return {54, 2, 13};
    default:
      return {-1, -1, t->step};
  }
}
}  // namespace

TriggerRecord* npc1a_talk_record(int32_t n) {
  TalkStatic* s = talk_static();
  return s && (n == 0 || n == 1) ? &s->records[n] : nullptr;
}

void trigger_talk_next_line(GameObject* object) {
  Npc1aTalk* t = talk_fields(object);
  TalkStatic* s = talk_static();
  if (!t || !s) {
    DbgReportOnce("trigger_talk_next_line", 1);
    return;
  }
  TriggerRecord* record = &s->records[0];
  if (game_flag_test(3183)) {
    t->flags |= kTalkFlag1;
    record = &s->records[1];
  } else if (game_flag_test(3182)) {
    t->flags |= kTalkFlag2;
    record = &s->records[1];
  }
  t->record = emu::to_addr(record);
  // Has to come before the choice of line, because reward clears it again; set afterwards, it
  // would undo that.
  t->active = 1;
  int32_t c = character();
  if (c == 0 || c == 1) {
    Line l = c == 0 ? first_character_line(t) : second_character_line(t);
    if (l.line >= 0) record->param[0] = uint16_t(l.line);
    if (l.left >= 0) record->param[5] = uint16_t(l.left);
    t->step = uint8_t(l.next);
  }
  trigger_attach(23, object, emu::to_addr(s->corners), emu::to_addr(record));
  t->flags &= ~kTalkFlagAttached;
  t->attach_mark |= 1;
}

namespace {
constexpr uint32_t kVoiceLoad = 0x800, kVoiceStart = 0x400, kVoiceStop = 0x200;

SequencePlayer* face_player(GameObject* object) { return object->sequence.get(); }

// Binds the face animation at the line's first frame and asks the other music channel to load
// the line's voice.
void start_line(GameObject* object, Npc1aTalk* t, const TriggerRecord* record) {
  int32_t line = record->param[0];
  if (line < kTalkFirstLine || line > kTalkLastLine) {
    DbgReportOnce("trigger_talk_voiced", 1);
    t->face_sequence = 0;
    return;
  }
  const TalkFrames& frames = TalkFrameTable[line - kTalkFirstLine];
  SequencePlayer* p = face_player(object);
  uint32_t data = seqreg_find_fce(object->kind, object->sub, 254);
  // Cleared before the bind, so that a failed one leaves the handler without a face to drive; the
  // voice is requested either way.
  t->face_sequence = 0;
  if (data && p && seq_bind(p, data, object->model.get())) {
    t->face_sequence = 1;
    seq_set_frame(p, frames.first);
    seq_apply(p);
    t->face_frame = frames.first;
    t->end_frame = frames.last;
  }
  bgm_request_other(kVoiceLoad, 0, TalkVoiceTable[line - kTalkFirstLine]);
}
}  // namespace

// Returns 1 when the talk is over or the object has no talk data. Step 0 sets up, step 1 waits for
// the voice, and a later step plays the line until its message closes.
int32_t trigger_talk_voiced(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  GameObject* object = node->object.get();
  Npc1aTalk* t = talk_fields(object);
  if (!t) {
    DbgReportOnce("trigger_talk_voiced", 2);
    return 1;
  }
  CharacterObject& player = game_player();
  uint8_t& talk = talk_byte(object);
  SequencePlayer* face = t->face_sequence ? face_player(object) : nullptr;
  if (node->step == 0) {
    pl_motion_restart(&player, true);
    pl_physics_reset(&player, 1);
    g_EffectManager.hidden_categories |= kTriggerViewHiddenEffects;
    state_word_a() |= 0x2800000;
    pause_source_set(kPauseE, 0x24400450);
    talk = 1;
    static_cast<ActorObject*>(object)->target = &player;
    trigger_talk_next_line(object);
    start_line(object, t, node->record.get() ? node->record.get() : record);
    return 0;
  }
  if (node->step == 1) {
    // Needs the voice stream ready and a talk byte of 2, while this handler itself writes only 1
    // and 0. Until then the face is applied without advancing, so it holds the line's first frame.
    if (!stream_is_ready(bgm_other_channel()) || talk != 2) {
      if (face) seq_apply(face);
      return 0;
    }
    pause_source_set(kPauseE, kPausePlayerUpdate);
    bgm_request_other(kVoiceStart, 1, -1);
    moji_msg_open(record->param[0] & 0xff, kQuestionWindow, 0, 0);
    step_to(list, node, 2);
  }
  // With frames 1 to 210 the face moves 209 times and then holds its last frame while the message
  // is still open.
  if (face && t->face_frame < t->end_frame) {
    seq_advance(face, 1);
    seq_apply(face);
    ++t->face_frame;
  }
  if (moji_msg_active()) return 0;
  answer_flag(record);
  moji_msg_close(0);
  // 2 becomes 1 and another line follows; 1 becomes 0 and 0 becomes -1, and both end the talk,
  // which is why the result is signed.
  int16_t left = int16_t(sparam(record, 5) - 1);
  record->param[5] = uint16_t(left);
  if (left > 0) {
    // Back to the wait for the voice and not to 0, so the pause and player set-up is not repeated
    // between lines.
    node->step = 1;
    trigger_talk_next_line(object);
    bgm_request_other(kVoiceStop, 1, -1);
    // The attach may have given the node a fresh copy of the record.
    start_line(object, t, node->record.get() ? node->record.get() : record);
    return 0;
  }
  talk = 0;
  if (face) {
    seq_set_frame(face, 0);
    seq_apply(face);
  }
  bgm_request_other(kVoiceStop, 1, -1);
  return 1;
}
