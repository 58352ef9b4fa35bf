// The sequence player: binds one 'SSQ' or 'FCE' data block to a model and plays its weights.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "class/c_sequence_internal.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

namespace {

constexpr uint8_t kSystemPauseModelUpdate = 0x20;
constexpr uint8_t kGroupFace = 0x4;

template <typename T>
T read_le(uint32_t addr) {
  // The value starts at zero, which is what a rejected address returns. The bytes are copied
  // rather than read through a typed pointer, so a field may sit at any alignment.
  T v{};
  if (addr != 0 && emu::mem_range_ok(addr, sizeof(T)))
    std::memcpy(&v, emu::to_ptr<uint8_t>(addr), sizeof(T));
  else
    DbgReportOnce(kSeqModule, kLineSeqBadData);
  return v;
}

// The current sequence's entry.
uint32_t entry_of(const SequencePlayer* p) {
  // The table offset counts from the start of the data. Sequence 2 lies 24 bytes into the table.
  return p->data + read_le<uint32_t>(p->data + kSsqTableOffset) + kSsqEntrySize * p->sequence;
}

// One 'SSQ' channel's weight at frame f: an exact key, the line between the keys around f, 0
// before the first key, the last key's weight after it.
float ssq_weight(uint32_t channel, int32_t f) {
  const uint32_t n = seq_u8(channel + 1);
  const uint32_t keys = channel + seq_u32(channel + 4);
  bool have_r = false;
  int32_t rf = 0;
  float rw = 0;
  // The scan relies on keys that rise by frame, since it stops at the first key past f. With
  // weight 0.2 at frame 10 and 0.6 at frame 20, frame 15 gives 0.2 + 5/10 * 0.4 = 0.4.
  for (uint32_t k = 0; k < n; ++k) {
    const int32_t kf = int32_t(seq_u32(keys + kSsqKeySize * k));
    const float kw = seq_f32(keys + kSsqKeySize * k + 4);
    if (kf == f) return kw;
    if (kf > f) {
      if (!have_r) return 0;
      // Frames are whole 32-bit words of the data: their distances may not fit 32 bits.
      return rw + float(int64_t(f) - rf) / float(int64_t(kf) - rf) * (kw - rw);
    }
    have_r = true;
    rf = kf;
    rw = kw;
  }
  return have_r ? rw : 0;
}

void ssq_set_frame(SequencePlayer* p, int32_t f) {
  const uint32_t entry = entry_of(p);
  ModelPart* part = seq_part(p->model.get(), seq_u8(entry + 1));
  if (part == nullptr) return;
  uint32_t targets = 0;
  float* weights = seq_weights(part, &targets);
  const uint32_t channels = entry + seq_u32(entry + 8);
  const uint32_t k = seq_u8(entry + 2);
  // Channel i drives morph target i. Surplus channels are ignored, and targets without a channel
  // keep the weight they had. Unreadable weights come back with a count of 0, so the null pointer
  // is not indexed.
  for (uint32_t i = 0; i < k && i < targets; ++i)
    weights[i] = seq_floor_weight(ssq_weight(channels + kSsqChannelSize * i, f));
}

// Reads an 'SSQ' entry, so callers must rule out face mode first.
bool loops(const SequencePlayer* p) { return seq_u8(entry_of(p) + 3) != 0; }

}  // namespace

uint8_t seq_u8(uint32_t addr) { return read_le<uint8_t>(addr); }
int8_t seq_s8(uint32_t addr) { return read_le<int8_t>(addr); }
uint16_t seq_u16(uint32_t addr) { return read_le<uint16_t>(addr); }
int16_t seq_s16(uint32_t addr) { return read_le<int16_t>(addr); }
uint32_t seq_u32(uint32_t addr) { return read_le<uint32_t>(addr); }
float seq_f32(uint32_t addr) { return read_le<float>(addr); }

ModelPart* seq_part(const Model* model, uint32_t i) {
  if (model != nullptr && model->parts != 0 && i < model->part_count) return model_part(model, i);
  DbgReportOnce(kSeqModule, kLineSeqBadPart);
  return nullptr;
}

float* seq_weights(const ModelPart* part, uint32_t* count) {
  *count = part->morph_weights != 0 ? part->morph_count : 0;
  if (*count == 0 || !emu::mem_range_ok(part->morph_weights, 4 * *count)) {
    *count = 0;
    return nullptr;
  }
  return emu::to_ptr<float>(part->morph_weights);
}

void seq_init(SequencePlayer* p) {
  p->bound = 0;
  p->model = nullptr;
  p->sequence = 0;
}

// The first face-group part that has morph targets. On -1 a face player still binds and its frame
// still moves, but no weights are evaluated.
int32_t seq_find_face_part(const Model* model) {
  if (model == nullptr || model->parts == 0) return -1;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (part->morph_count > 0 && (model_part_record(part)->groups & kGroupFace)) return int32_t(i);
  }
  return -1;
}

// Looks only at the first face-group part without morph targets and returns the lowest joint its
// vertices use. seq_frame_update turns that joint and the one after it.
int32_t seq_find_face_joint(const Model* model) {
  if (model == nullptr || model->parts == 0) return -1;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (part->morph_count != 0 || !(model_part_record(part)->groups & kGroupFace)) continue;
    int32_t best = -1;
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const StripDescriptor* d = model_strip(part, s, 0);
      if (d == nullptr || d->joints_or_colours == 0) continue;
      for (uint32_t v = 0; v < d->vertex_count; ++v) {
        // Each vertex has two bytes here, and the first holds four times the joint index: a byte
        // of 12 means joint 3.
        const int32_t j = seq_u8(d->joints_or_colours + 2 * v) / 4;
        if (best < 0 || j < best) best = j;
      }
    }
    return best;
  }
  return -1;
}

// Face data gives the frame of its latest key; an 'SSQ' entry stores its length as a word.
void seq_update_length(SequencePlayer* p) {
  if (p->face_mode)
    p->length = seq_face_length(p->data);
  else
    p->length = int32_t(seq_u32(entry_of(p) + 4));
}

uint32_t seq_bind(SequencePlayer* p, uint32_t data, Model* model) {
  p->model = model;
  p->data = data;
  p->sequence = 0;
  p->frame = 0;
  p->face_mode = 0;
  p->face_part = -1;
  p->look_joint = -1;
  p->length = 0;
  p->look[0] = p->look[1] = 0;
  p->look[2] = 1.0f;
  p->look[3] = 0;
  p->pending = 0;
  p->update_enabled = 1;
  if (data == 0) return 0;
  if (seq_has_letters(data, kSeqLettersFce)) {
    p->face_mode = 1;
    p->face_part = seq_find_face_part(model);
    p->look_joint = seq_find_face_joint(model);
  } else if (!seq_has_letters(data, kSeqLettersSsq)) {
    DbgReportOnce(kSeqModule, kLineSeqBadData);
    return 0;
  }
  // This must come before seq_set_frame, which ignores an unbound player; frame 0 would otherwise
  // not be evaluated.
  p->bound = 1;
  seq_update_length(p);
  seq_set_frame(p, 0);
  p->visibility_test = 1;
  return 1;
}

// Face data has no sequence table, so face mode answers 0. The length is read again because each
// entry carries its own.
uint32_t seq_set(SequencePlayer* p, uint32_t n) {
  if (!p->bound || p->face_mode) return 0;
  p->sequence = uint8_t(n);
  seq_update_length(p);
  seq_set_frame(p, 0);
  return 1;
}

// Stores f without clamping it; seq_advance and seq_rewind work out the range before they call.
void seq_set_frame(SequencePlayer* p, int32_t f) {
  if (!p->bound) return;
  p->frame = f;
  if (p->face_mode)
    seq_face_set_frame(p, f);
  else
    ssq_set_frame(p, f);
}

// A length read from the data may be any 32-bit value: frame arithmetic runs in 64 bits and
// the frame kept is its low 32 bits.
void seq_advance(SequencePlayer* p, int32_t n) {
  if (!p->bound) return;
  const int64_t c = int64_t(p->frame) + n, last = int64_t(p->length) - 1;
  if (!p->face_mode) {
    // With length 30, frame 28 and n = 5, c is 33: a looping sequence goes to frame 3, any other
    // stops at 29.
    if (c > last)
      seq_set_frame(p, int32_t(loops(p) ? c - p->length : last));
    else
      seq_set_frame(p, int32_t(c));
  } else if (n != 1) {
    seq_set_frame(p, int32_t(c < 0 ? 0 : (c > last ? last : c)));
  } else {
    // A single step resumes from the key indices kept by the last evaluation; any other distance
    // searches again from the first key.
    seq_face_step(p);
  }
}

void seq_rewind(SequencePlayer* p, int32_t n) {
  if (!p->bound) return;
  const int64_t c = int64_t(p->frame) - n;
  if (p->face_mode) {
    seq_set_frame(p, int32_t(c < 0 ? 0 : c));
    return;
  }
  // With length 30, frame 2 and n = 5, c is -3: a looping sequence goes to frame 27, any other
  // stops at 0. Face mode has returned by now and does not wrap.
  if (c < 0)
    seq_set_frame(p, int32_t(loops(p) ? c + p->length : 0));
  else
    seq_set_frame(p, int32_t(c));
}

void seq_apply(SequencePlayer* p) {
  if (!p->bound || (g_System.pause & kSystemPauseModelUpdate)) return;
  if (p->face_mode) {
    // Face morphs are only marked here. seq_frame_update consumes the mark later and may drop the
    // work when the face is not visible; 'SSQ' morphs are applied at once.
    p->pending |= 1;
    return;
  }
  const uint32_t part = seq_u8(entry_of(p) + 1);
  if (seq_part(p->model.get(), part) != nullptr) model_apply_morph(p->model.get(), int32_t(part));
}

// True on the last frame, such as 29 of 30. The sum is made in 64 bits so that the largest frame
// number cannot overflow.
bool seq_is_at_end(const SequencePlayer* p) {
  return p->bound && p->length == int64_t(p->frame) + 1;
}
bool seq_is_at_start(const SequencePlayer* p) { return p->bound && p->frame == 0; }
int32_t seq_get_length(const SequencePlayer* p) { return p->bound ? p->length : 0; }
// While this is 0, seq_frame_update discards any pending mark. seq_bind sets it back to 1, so call
// this after binding.
void seq_set_update_enabled(SequencePlayer* p, uint32_t v) { p->update_enabled = v; }
// Without a look joint, seq_frame_update leaves the joints alone and the visibility test skips its
// facing check. The next seq_bind searches for the joint again.
void seq_disable_look(SequencePlayer* p) { p->look_joint = -1; }
