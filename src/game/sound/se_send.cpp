// The per-frame send: the driver's status, the stops, the voices' state, then each request
// bound, given voices and written into the play block.
#include <cstring>

#include "base/rand.h"
#include "base/snd_iface.h"
#include "class/c_system.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

// Once a frame, se_frame_send reads which voices play, applies the queued stops, refreshes the
// voice records, has the requests bound and processed, and pushes the play and stop commands.
// se_voice_start and se_voice_update fill one command per voice in the shared block and keep the
// matching record up to date for later frames. Echoes wait in delayed slots and come back as
// ordinary requests for the following frame. Levels travel as a pair, left in the high 16 bits and
// right in the low 16.
constexpr uint8_t kNoVoice = 255;
constexpr uint8_t kGuardWhilePlaying = 255;
constexpr uint32_t kStreamPacing = 0x40000000;
constexpr uint32_t kNoPositionPriority = 1u << 16;
constexpr uint32_t kPriority17 = 1u << 17;
constexpr uint8_t kModeNoPosition = 0x40;
constexpr uint32_t kEchoPercent = 70;
constexpr uint32_t kVoiceMask = 0xffffff;

// The echo table: four level percentages for steps 0-3, then four waits in frames.
constexpr uint8_t kEchoRows[][8] = {{40, 20, 0, 0, 2, 1, 0, 0}};
constexpr uint32_t kEchoRowCount = sizeof kEchoRows / sizeof kEchoRows[0];

uint32_t voice_bit(uint32_t v) { return 1u << (v % kSeVoicesPerCore); }
uint32_t voice_core(uint32_t v) { return v / kSeVoicesPerCore; }

bool playing(const SoundManager& m, uint32_t v) {
  return m.playing_mask[voice_core(v)] & voice_bit(v);
}

uint32_t step_random() { return frand_step(g_System.fast_random[0]); }

bool effects_muted(const SoundManager& m) {
  return (g_System.state_a & kStreamPacing) || !m.effects_option || (m.pause_flags & kSePaused);
}

// Needs the fresh playing mask and must run before update_voice_state: clearing the stopped bits
// makes that step free the records in the same frame. Requests start later, so a stop does not
// touch a sound started in its own frame.
void collect_stops(SoundManager& m) {
  for (uint32_t i = m.stop_count; i-- > 0;) {
    const SeStop& s = m.stops[i];
    for (uint32_t v = 0; v < kSeVoices; ++v) {
      const SeVoiceRecord& r = m.voices[v];
      if (r.id == s.id && r.param == s.param && playing(m, v))
        m.stop_mask[voice_core(v)] |= voice_bit(v);
    }
  }
  m.playing_mask[0] &= ~m.stop_mask[0];
  m.playing_mask[1] &= ~m.stop_mask[1];
}

void update_voice_state(SoundManager& m) {
  for (uint32_t v = 0; v < kSeVoices; ++v) {
    SeVoiceRecord& r = m.voices[v];
    // A guard of 3 runs out after three frames, while 255 is not counted down here.
    if (r.guard != 0 && r.guard != kGuardWhilePlaying) --r.guard;
    if (playing(m, v)) {
      r.busy = 1;
    } else {
      r.busy = 0;
      // Clearing id and param keeps a finished sound from being matched; the other fields keep
      // their last values.
      r.id = r.param = 0;
    }
  }
}

}  // namespace

// The frame's voice commands, written into the block.
namespace se {

uint32_t commands_written = 0;

SeVoiceCommand& command_for(SoundManager& m, uint32_t v) {
  ++commands_written;
  // Each voice has one command per frame, so a second write to the same voice replaces fields of
  // the first.
  return m.block.voices[v];
}

}  // namespace se

void se_voice_update(SoundManager& m, const SeRequest& q) {
  for (uint32_t v = kSeVoices; v-- > 0;) {
    SeVoiceRecord& r = m.voices[v];
    if (!r.busy || r.id != q.id || r.param != q.param) continue;
    uint32_t pair;
    if (r.flags & kSeNoPosition) {
      // Scales the master from 0-255 to 0-2048; 240 gives 1927 on both sides.
      const uint32_t level = (uint32_t(m.master) << 11) / 255;
      pair = level << 16 | level;
    } else {
      pair = se_voice_volume_pan(q.position, r, r.curve_class);
    }
    // A cut-off of exactly 1.0 means no distance limit. Beyond a limit the voice is muted, not
    // stopped, so it can be heard again when the source comes closer.
    if (r.cut_off != 1.0f && se_listener_distance(q.position) > r.cut_off) pair = 0;
    if (effects_muted(m)) pair = 0;
    SeVoiceCommand& c = se::command_for(m, v);
    c.right = uint16_t(pair);
    c.left = uint16_t(pair >> 16);
    // Read after the volume call above, which refreshes the Doppler offsets of a positional voice.
    c.coarse = int8_t(r.doppler_coarse + r.random_coarse);
    c.fine = int8_t(r.doppler_fine + r.random_fine);
    c.voice = uint8_t(v);
    c.bank = r.bank;
    c.program = r.program;
    c.tone = r.tone;
    c.voice_index = r.voice_index;
    c.volume_mode = r.volume_mode;
    c.velocity = 0;
    c.positional = r.positional | 1;
    r.position = q.position;
  }
}

// The random pitch offsets of one voice, from the entry's ranges.
void se_random_pitch(const uint8_t* entry, int8_t* coarse, int8_t* fine) {
  // The nibbles are the steps allowed up and down: 0x21 gives f from 0 to 3 and a coarse offset of
  // 2, 1, 0 or -1.
  const uint32_t hi = entry[13] >> 4, lo = entry[13] & 0x0f;
  *coarse = *fine = 0;
  if (entry[13] == 0 && entry[11] == 0) return;
  const uint32_t f = (step_random() >> 8) % (hi + lo + 1);
  *coarse = int8_t(int32_t(hi) - int32_t(f));
  auto tenths = [](uint32_t range) {
    return range == 0 ? 0 : int32_t(10 * ((step_random() >> 8) % (range + 1)));
  };
  // The top step takes its fine range from the high nibble of entry[11], the bottom one from the
  // low nibble; a range of 3 yields 0, 10, 20 or 30. Steps between them use 0 to 90. When
  // entry[13] is 0, f is 0 and only the high nibble counts.
  if (f == 0)
    *fine = int8_t(tenths(entry[11] >> 4));
  else if (f == hi + lo)
    *fine = int8_t(tenths(entry[11] & 0x0f));
  else
    *fine = int8_t(10 * ((step_random() >> 8) % 10));
}

void se_voice_start(SoundManager& m, SeRequest& q, const uint8_t* entry, uint32_t v,
                    uint32_t index, uint8_t priority) {
  SeVoiceRecord& r = m.voices[v];
  se_random_pitch(entry, &r.random_coarse, &r.random_fine);
  // The option replaces only the coarse part; the random fine offset stays.
  if (q.flags & kSeCoarseOption) r.random_coarse = q.option;
  r.busy = 1;
  r.priority = priority;
  q.key_mask[voice_core(v)] |= voice_bit(v);

  SeVoiceCommand& c = se::command_for(m, v);
  uint32_t pair = 0;
  uint8_t mode = 0;
  const bool positional_entry = entry[9] & 0x80;
  if (!(q.flags & kSeSilent)) {
    if ((q.flags & kSeNoPosition) || !positional_entry) {
      pair = m.master;
      // Bit 17 already set in the priority keeps bit 16 from being added here, but an entry with
      // the top bit of entry[6] set adds it regardless.
      if (!(q.priority & (kNoPositionPriority | kPriority17))) q.priority |= kNoPositionPriority;
      if (entry[6] & 0x80) {
        c.pan = entry[6];
        q.priority |= kNoPositionPriority;
      }
    } else {
      // A previous distance of 0 makes doppler_k see a new voice and return 0, so the last sound
      // on this voice causes no pitch jump.
      r.previous_distance = 0.0f;
      r.previous_change = 0.0f;
      pair = se_voice_volume_pan(q.position, r, entry[8] >> 4);
    }
  }
  uint8_t positional = q.flags & kSeNoPosition ? 0 : 1;
  if ((q.flags & kSeNoPosition) && (q.priority & kNoPositionPriority)) mode |= kModeNoPosition;
  // Explicit levels replace whatever was worked out above, even for a silent request.
  if (q.flags & kSeLevels) pair = q.level;
  c.velocity = 0;
  c.coarse = int8_t(r.doppler_coarse + r.random_coarse);
  c.fine = int8_t(r.doppler_fine + r.random_fine);
  c.voice = uint8_t(v);
  c.bank = q.bank;
  c.program = entry[9] & 0x7f;
  c.tone = entry[10] & 0x7f;
  c.voice_index = uint8_t(index);
  c.volume_mode = mode;

  // The first hit plays at 70 percent and the echoes scale from that: 1000 becomes 700, then 280
  // and 140 with row 0. The slot is filled before the pause checks below, so it stores unmuted
  // levels.
  if (q.flags & kSeEcho) {
    const uint32_t right = (pair & 0xffff) * kEchoPercent / 100;
    const uint32_t left = (pair >> 16) * kEchoPercent / 100;
    pair = left << 16 | right;
    se_delayed_add(q, pair, uint32_t(uint8_t(q.option)));
  }
  if ((m.pause_flags & kSePaused) && !(m.pause_flags & kSeLocked)) {
    pair = 0;
  } else if (m.pause_flags & kSePaused) {
    pair = 0;
    positional = 1;
  }
  if (!m.effects_option) {
    pair = 0;
    positional = 1;
  }
  c.right = uint16_t(pair);
  c.left = uint16_t(pair >> 16);
  c.positional = positional;

  r.position = q.position;
  r.id = q.id;
  r.param = q.param;
  r.flags = q.flags;
  r.bank = q.bank;
  r.program = c.program;
  r.tone = c.tone;
  r.volume_mode = mode;
  r.positional = positional;
  r.voice_index = uint8_t(index);
  r.cut_off = q.cut_off;
  r.guard = entry[15];
  // Kept so that se_voice_update uses the same curve class without the entry.
  r.curve_class = entry[8] >> 4;
}

void se_delayed_add(const SeRequest& request, uint32_t levels, uint32_t row) {
  // A row past the table has nothing to repeat.
  if (row >= kEchoRowCount) return;
  // The first slot with id 0 is taken; when none is free the echo is lost.
  for (SeDelayedSlot& s : sound_manager().delayed) {
    if (s.id != 0) continue;
    s.id = request.id;
    s.param = request.param;
    s.right = uint16_t(levels);
    s.left = uint16_t(levels >> 16);
    s.row = uint8_t(row);
    s.step = 0;
    s.percent = kEchoRows[row][0];
    s.wait = kEchoRows[row][4];
    return;
  }
}

void se_delayed_run() {
  SoundManager& m = sound_manager();
  for (SeDelayedSlot& s : m.delayed) {
    if (s.id == 0) continue;
    if (s.wait > 0) {
      --s.wait;
      continue;
    }
    // A full queue skips this repeat, but the slot still moves on to its next step.
    if (s.id != kSeNoSound && m.request_count < kSeRequests) {
      const uint32_t level = (s.percent * uint32_t(s.left) / 100) << 16 |
                             (s.percent * uint32_t(s.right) / 100);
      // kSeEcho is not passed, so a repeat does not start echoes of its own.
      se_request(s.id, int32_t(s.param), nullptr, kSeNoPosition | kSeLevels | kSeVoiceOffset,
                 s.step + 1, 0, int32_t(level));
    }
    ++s.step;
    const uint8_t* row = kEchoRows[s.row];
    // The step limit is tested first because the row's fifth byte is already a wait, not a
    // percentage.
    if (s.step >= 4 || row[s.step] == 0) {
      s = SeDelayedSlot{};
      continue;
    }
    s.percent = row[s.step];
    s.wait = row[4 + s.step];
  }
}

void se_frame_send() {
  SoundManager& m = sound_manager();
  std::memset(&m.block, 0, sizeof m.block);
  // Zero is a real voice number, so unused commands need 255 as their mark.
  for (SeVoiceCommand& c : m.block.voices) c.voice = kNoVoice;
  se::commands_written = 0;
  se_status_query();
  collect_stops(m);
  update_voice_state(m);
  if (m.request_count > 0) {
    se_bind_requests();
    se_process_requests();
    if (se::commands_written > 0) snd_cmd_push(snd_code(0x30), emu::to_addr(&m.block));
  }
  if (m.stop_mask[0] | m.stop_mask[1]) {
    m.block.header[2] = m.stop_mask[0] & kVoiceMask;
    m.block.header[3] = m.stop_mask[1] & kVoiceMask;
    snd_cmd_push(snd_code(0x32), emu::to_addr(&m.block));
  }
  m.stop_mask[0] = m.stop_mask[1] = 0;
  snd_cmd_flush();
  m.request_count = 0;
  m.stop_count = 0;
  // Runs after the queues are emptied; any earlier and its new requests would be wiped by the
  // reset.
  se_delayed_run();
}
