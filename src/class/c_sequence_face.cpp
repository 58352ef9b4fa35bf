// 'FCE' face data: lip and expression weights for the face part and a two-value look direction
// for the eyes, set at any frame or stepped one frame on from the keys found last time.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "class/c_sequence.h"
#include "class/c_sequence_internal.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kSystemPauseModelUpdate = 0x20;
constexpr uint32_t kSystemNoFaceUpdate = 0x20000;
constexpr uint32_t kModelHidden = 0x1;
constexpr float kMinScreenSize = 0.01f;
constexpr float kFacingAway = 0.8f;

// The keys of one track: the face keys (two values) or a channel's keys (one value).
struct Track {
  uint32_t keys = 0;
  uint32_t count = 0;
  bool face = false;

  int32_t frame(uint32_t k) const { return seq_u16(keys + kFceKeySize * k); }
  void value(uint32_t k, float* out) const {
    if (face) {
      out[0] = float(seq_s8(keys + kFceKeySize * k + 2));
      out[1] = float(seq_s8(keys + kFceKeySize * k + 3));
    } else {
      out[0] = float(seq_s16(keys + kFceKeySize * k + 2)) / 4096.0f;
    }
  }
  uint32_t width() const { return face ? 2 : 1; }
  // Between key k and k + 1 at frame f.
  void between(uint32_t k, int32_t f, float* out) const {
    float r[2], s[2];
    value(k, r);
    value(k + 1, s);
    const float t = float(f - frame(k)) / float(frame(k + 1) - frame(k));
    for (uint32_t i = 0; i < width(); ++i) out[i] = r[i] + t * (s[i] - r[i]);
  }

  // The value at f; *key becomes the key at or before f (the key the search stopped at when
  // none brackets f).
  void at(int32_t f, float* out, uint32_t* key) const {
    for (uint32_t k = 0; k < count; ++k) {
      const int32_t kf = frame(k);
      if (kf == f) {
        *key = k;
        value(k, out);
        return;
      }
      if (kf > f) {
        if (k == 0) break;
        *key = k - 1;
        between(k - 1, f, out);
        return;
      }
    }
    *key = (count != 0 && frame(0) > f) ? 0 : count - 1;
    value(*key, out);
  }

  // One frame on from *key, now at frame f.
  void step(int32_t f, float* out, uint32_t* key) const {
    if (*key + 1 >= count) {
      *key = count - 1;
      value(*key, out);
    } else if (frame(*key + 1) == f) {
      *key += 1;
      value(*key, out);
    } else {
      between(*key, f, out);
    }
  }
};

Track face_track(uint32_t data) {
  Track t;
  t.face = true;
  t.count = seq_u16(data + kFceFaceKeyCount);
  t.keys = data + seq_u32(data + kFceFaceKeys);
  return t;
}

Track channel_track(uint32_t data, uint32_t i) {
  Track t;
  const uint32_t c = data + kFceChannels + 8 * i;
  t.count = seq_u16(c);
  t.keys = data + seq_u32(c + 4);
  return t;
}

// Channel count, bounded by the player's 16 channel slots.
uint32_t face_channels(uint32_t data) {
  const uint32_t c = seq_u8(data + kFceChannelCount);
  if (c <= kSeqFaceChannels) return c;
  DbgReportOnce(kSeqModule, kLineSeqChannels);
  return kSeqFaceChannels;
}

void set_look(SequencePlayer* p, const float* ab) {
  p->look[0] = ab[0] / 128.0f;
  p->look[1] = ab[1] / 128.0f;
  p->look[2] = 1.0f;
  p->look[3] = 0;
}

// Evaluates the look and every channel, from scratch (set) or one frame on (step).
void face_eval(SequencePlayer* p, bool incremental) {
  ModelPart* part = seq_part(p->model.get(), uint32_t(p->face_part));
  if (part == nullptr) return;
  const Track face = face_track(p->data);
  float v[2] = {0, 0};
  if (face.count != 0) {
    uint32_t key = p->face_key;
    if (incremental)
      face.step(p->frame, v, &key);
    else
      face.at(p->frame, v, &key);
    p->face_key = key;
    set_look(p, v);
  }
  uint32_t targets = 0;
  float* weights = seq_weights(part, &targets);
  const uint32_t channels = face_channels(p->data);
  for (uint32_t i = 0; i < channels && i < targets; ++i) {
    const Track t = channel_track(p->data, i);
    if (t.count == 0) continue;
    uint32_t key = p->channel_key[i];
    if (incremental)
      t.step(p->frame, v, &key);
    else
      t.at(p->frame, v, &key);
    p->channel_key[i] = uint16_t(key);
    weights[i] = seq_floor_weight(v[0]);
  }
}

}  // namespace

void seq_face_set_frame(SequencePlayer* p, int32_t) {
  if (p->face_part < 0) return;
  face_eval(p, false);
}

void seq_face_step(SequencePlayer* p) {
  if (p->frame < p->length) p->frame += 1;
  if (p->face_part < 0) return;
  face_eval(p, true);
}

int32_t seq_face_length(uint32_t data) {
  int32_t length = 0;
  const Track face = face_track(data);
  if (face.count != 0) length = face.frame(face.count - 1);
  const uint32_t channels = face_channels(data);
  for (uint32_t i = 0; i < channels; ++i) {
    const Track t = channel_track(data, i);
    if (t.count != 0 && t.frame(t.count - 1) > length) length = t.frame(t.count - 1);
  }
  return length;
}

void seq_look_matrix(Mat4* out, float a, float b) {
  Vec4 v;
  Vu0NormalizeVector(v, Vec4{a, b, 1.0f, 0});
  const Vec4 up{0, 1, 0, 0};
  Vec4 x{up.y * v.z - up.z * v.y, up.z * v.x - up.x * v.z, up.x * v.y - up.y * v.x, 0};
  Vu0NormalizeVector(x, x);
  const Vec4 y{v.y * x.z - v.z * x.y, v.z * x.x - v.x * x.z, v.x * x.y - v.y * x.x, 0};
  for (int r = 0; r < 3; ++r) out->row[r] = Vec4{x[r], y[r], v[r], 0};
  out->row[3] = Vec4{0, 0, 0, 1};
}

namespace {

// False when the face is not worth rebuilding this frame: hidden, off screen, too small, or
// turned away from the camera.
bool face_visible(const SequencePlayer* p, const Model* m, const ModelPart* part) {
  if ((m->flags & kModelHidden) || (part->flags & kPartHidden) || m->skinning == 0) return false;
  const ModelPartRecord* rec = model_part_record(part);
  if (rec->joint >= m->joint_count) return false;
  const Mat4* skin = emu::to_ptr<Mat4>(m->skinning);
  Vec4 c;
  Vu0ApplyMatrix(c, skin[rec->joint], Vec4{rec->centre[0], rec->centre[1], rec->centre[2], 1});
  if (Vu0SphereOutsideClipPlanes(Vec4{c.x, c.y, c.z, rec->radius})) return false;
  IVec4 screen;
  float q = 0;
  calc_trans_pers_clip(screen, Vec4{c.x, c.y, c.z, 1}, CameraClipMatrix, &q, 0);
  const float s = rec->radius * q;
  if (m->part_count < 3) return s > kMinScreenSize;
  if (s < kMinScreenSize) return false;
  if (p->look_joint >= 0 && uint32_t(p->look_joint) < m->joint_count) {
    Vec4 forward;
    Vu0ApplyMatrix(forward, skin[p->look_joint], Vec4{0, 0, 1, 0});
    const Vec4& d = cam_game_camera()->direction;
    if (d.x * forward.x + d.y * forward.y + d.z * forward.z >= kFacingAway) return false;
  }
  return true;
}

}  // namespace

int32_t seq_frame_update(SequencePlayer* p) {
  if (!p->bound) return 0;
  if (!p->update_enabled) p->pending = 0;
  if (!(p->pending & 1)) return 0;
  p->pending = 0;
  if ((g_System.pause & kSystemPauseModelUpdate) || (g_System.state_a & kSystemNoFaceUpdate) ||
      !p->face_mode)
    return 0;
  if (p->face_part < 0) return -1;
  Model* m = p->model.get();
  ModelPart* part = seq_part(m, uint32_t(p->face_part));
  if (part == nullptr) return 0;
  if (p->visibility_test && !face_visible(p, m, part)) return 0;
  if (p->look_joint >= 0 && m->joints != 0) {
    Mat4 look;
    seq_look_matrix(&look, p->look[0], p->look[1]);
    for (uint32_t j = uint32_t(p->look_joint); j <= uint32_t(p->look_joint) + 1; ++j)
      if (j < m->joint_count)
        for (int r = 0; r < 3; ++r) model_joint(m, j)->local.row[r] = look.row[r];
  }
  model_apply_morph(m, p->face_part);
  return 1;
}
