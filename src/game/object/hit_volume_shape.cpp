// What an owner does with its volumes during its step: shape them, keep last frame's place, place
// the swept grid and switch them on and off.
#include "diag/dbg_output.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "sdk/vu0_math.h"

namespace {

const Mat4* frame_of(const HitVolume* v) { return v->frame.get(); }

// A volume without a frame (an owner without a model) is given in world space.
Vec4 to_world(const HitVolume* v, const Vec4& p) {
  const Mat4* f = frame_of(v);
  if (f == nullptr) return p;
  Vec4 out;
  Vu0ApplyMatrix(out, *f, p);
  return out;
}

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t,
              a.w * (1.0f - t) + b.w * t};
}

// Rows are packed by the volume's own column count, not by a fixed width: with 4 columns, row 1
// starts at points[4].
Vec4& point(HitVolume* v, uint32_t row, uint32_t column) {
  return v->points[row * v->columns + column];
}

// Row `row` swept from last frame's end point to this frame's; column 0 only for a volume that
// was off last frame or has one column.
void build_edge_row(HitVolume* v, uint32_t row, const Vec4& prev, const Vec4& now) {
  // The previous end points are saved only while a volume is active, so a sweep after an off frame
  // would start from an old place. This branch also keeps a single column away from the division
  // by columns - 1.
  if (!v->active_last || v->columns == 1) {
    point(v, row, 0) = now;
    return;
  }
  // Both ends are part of the row: with 5 columns s is 0.25 and the points lie at 0, 0.25, 0.5,
  // 0.75 and 1 of the way.
  const float s = 1.0f / float(v->columns - 1);
  for (uint32_t c = 0; c < v->columns; ++c) point(v, row, c) = lerp(prev, now, float(c) * s);
}

// Needs both edge rows built first, as it blends between them; with 3 rows the middle one gets
// weight 0.5.
void build_inner_rows(HitVolume* v) {
  const uint32_t last = v->rows - 1u;
  // Follows build_edge_row, which fills only column 0 after an off frame; the other columns still
  // hold older points.
  const uint32_t columns = v->active_last ? v->columns : 1u;
  for (uint32_t r = 1; r < last; ++r) {
    const float w = float(r) / float(last);
    for (uint32_t c = 0; c < columns; ++c)
      point(v, r, c) = lerp(point(v, 0, c), point(v, last, c), w);
  }
}

// Returns the number of volumes visited, whatever their state. The slots below hit_volume_count
// must be filled, since the callbacks use the pointer unchecked.
template <typename F>
uint32_t for_each_volume(GameObject* object, F f) {
  const uint32_t n = object->hit_volume_count;
  for (uint32_t i = 0; i < n; ++i) f(object->hit_volumes[i].get());
  return n;
}

}  // namespace

void hit_volume_setup(GameObject* object, uint32_t i, uint32_t rows, uint32_t columns,
                      const Mat4* frame, float start_radius, const Vec4* start, float end_radius,
                      const Vec4* end, uint32_t kind, uint32_t flags) {
  // The volumes must already be attached for the index to pass. Refusing a zero product keeps rows
  // - 1 and columns - 1 from wrapping in the grid code, and a refused call leaves the earlier
  // shape in place.
  if (i >= object->hit_volume_count || rows * columns > kHitPoints || rows * columns == 0) {
    DbgReportOnce("hit_volume", __LINE__);
    return;
  }
  HitVolume* v = object->hit_volumes[i].get();
  v->columns = uint8_t(columns);
  v->owner = object;
  v->rows = uint8_t(rows);
  if (frame == nullptr && object->model) frame = &object->model->root;
  v->frame = emu::cptr<Mat4>(const_cast<Mat4*>(frame));
  v->start_radius = start_radius;
  v->kind = uint8_t(kind);
  v->end_radius = end_radius;
  v->flags = flags;
  v->record_count = 0;
  v->local_start = start ? *start : Vec4{};
  v->local_end = end ? *end : Vec4{};
  v->local_start.w = 1.0f;
  v->local_end.w = 1.0f;
  // Previous and current places start out equal, so a volume reshaped while it is on does not
  // sweep across from where its old shape was.
  v->world_start = v->prev_world_start = to_world(v, v->local_start);
  v->world_end = v->prev_world_end = to_world(v, v->local_end);
}

// Has to run before hit_volume_update in a step, because the update overwrites the world points
// copied here.
void hit_volume_save_previous(GameObject* object) {
  for_each_volume(object, [](HitVolume* v) {
    v->active_last = v->active;
    if (v->active) {
      v->prev_world_start = v->world_start;
      v->prev_world_end = v->world_end;
    }
  });
}

void hit_volume_update(GameObject* object) {
  HitVolumePool* pool = hit_volume_pool();
  const uint32_t n = object->hit_volume_count;
  for (uint32_t i = 0; i < n; ++i) {
    HitVolume* v = object->hit_volumes[i].get();
    // Cleared before the active test, so a volume that is switched off drops its records too.
    v->record_count = 0;
    if (!v->active) continue;
    v->world_start = to_world(v, v->local_start);
    build_edge_row(v, 0, v->prev_world_start, v->world_start);
    // A one-row volume uses only its start point, and its world_end is left as it was.
    if (v->rows > 1) {
      v->world_end = to_world(v, v->local_end);
      build_edge_row(v, v->rows - 1u, v->prev_world_end, v->world_end);
    }
    if (v->rows > 2) build_inner_rows(v);
    // A full list keeps the rest of this owner's volumes out of the frame's test.
    if (pool->active_count >= kHitVolumePoolSize) return;
    // Volumes are appended without a check for duplicates, so hit_volume_list_clear has to empty
    // the list before the next frame's updates.
    pool->active[pool->active_count++] = v;
  }
}

uint32_t hit_volume_set_flags(GameObject* object, uint32_t bits) {
  return for_each_volume(object, [bits](HitVolume* v) { v->flags |= bits; });
}
uint32_t hit_volume_clear_flags(GameObject* object, uint32_t bits) {
  return for_each_volume(object, [bits](HitVolume* v) { v->flags &= ~bits; });
}
// Only the flag bit changes: a disabled volume that is still active goes on being built and listed
// by hit_volume_update.
uint32_t hit_volume_disable_all(GameObject* object) {
  return hit_volume_set_flags(object, kHitDisabled);
}
uint32_t hit_volume_enable_all(GameObject* object) {
  return hit_volume_clear_flags(object, kHitDisabled);
}
uint32_t hit_volume_activate_all(GameObject* object) {
  return for_each_volume(object, [](HitVolume* v) { v->active = 1; });
}
uint32_t hit_volume_deactivate_all(GameObject* object) {
  return for_each_volume(object, [](HitVolume* v) { v->active = 0; });
}
