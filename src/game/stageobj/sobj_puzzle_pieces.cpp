// The turning drums (class 6 kind 0x1b, class 7 kind 0) and the swapping pieces (class 6 kind
// 0x56, class 7 kind 1) of two puzzle sub-screens.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/puzzle/puzzle_dial.h"
#include "game/puzzle/puzzle_swap.h"
#include "game/sound/sound_services.h"
#include "game/stage/scene_water.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/puzzle_pieces.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// This flag both opens and closes the pieces: the main routines show them when it is set, and
// hide_if_closed puts them back to kHidden when it is clear.
constexpr uint32_t kFlagPuzzleShown = 4;
enum : uint8_t { kHidden = 0, kShown = 1 };

// The pieces stay unseen until the puzzle's sub-screen opens.
void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelFlagHidden, true);
}
// The part number is checked against the model, so a piece whose model lacks that part is simply
// left uncoloured.
void colour(GameObject* o, uint32_t part, uint32_t r, uint32_t g, uint32_t b) {
  Model* m = o->model.get();
  if (m != nullptr && part < m->part_count) model_part_set_colour(m, part, r, g, b);
}
// Both main routines call this last. Going back to kHidden makes the next opening run the placing
// branch again, so a piece left in mid-move starts afresh from its opening pose.
void hide_if_closed(GameObject* o) {
  if (game_flag_test(kFlagPuzzleShown)) return;
  o->state = kHidden;
  sobj_model_flag(o, kModelFlagHidden, true);
}
// The 12-bit difference b - a as -2048..2047.
int32_t signed12(int32_t d) { return ((d & 0xfff) ^ 0x800) - 0x800; }

// ---- Drums ----

constexpr uint32_t kDrums = 3;
constexpr uint8_t kFaces = 6;
// Indexed by the record's value, 0 to 6. Each value from 1 upward lies about a sixth of the
// 4096-unit turn below the one before: 682, 0, then 3413, which is 0 - 683 wrapped round.
constexpr int16_t kFaceAngles[kFaces + 1] = {0, 682, 0, 3413, 2730, 2048, 1365};
constexpr int16_t kTurnStep = 20;
// The window must be wider than one turn step, or a drum could jump over its face and keep
// turning.
constexpr int32_t kSnapWithin = 80;

// The record's value gives the target face, and turning names the drum that moves towards it.
// Reaching the face clears turning, which is how the end of the turn is reported back.
void drum_main(GameObject* o) {
  DialLockRecord& r = dial_lock_record();
  // A drum the record has no face for stays hidden and out of the puzzle.
  if (o->number >= kDrums || r.values[o->number] > kFaces) return;
  const int16_t face = kFaceAngles[r.values[o->number]];
  if (r.dial == o->number)
    colour(o, 0, 255, 255, 200);
  else
    colour(o, 0, 170, 170, 170);
  if (o->state == kHidden) {
    if (!game_flag_test(kFlagPuzzleShown)) return;
    o->state = kShown;
    sobj_model_flag(o, kModelFlagHidden, false);
    // On opening, the drum is set straight to its face, without a turn.
    o->angles.x = face;
    return;
  }
  // turning holds the drum number plus 1, which leaves 0 free to mean that no drum turns.
  if (r.turning == o->number + 1) {
    o->angles.x = int16_t(o->angles.x + r.direction * kTurnStep);
    // The angle is not masked as it turns, so the difference is reduced to 12 bits first. Going
    // from 0 to 682 with direction 1, the 31st step reaches 620, leaving 62, and the drum snaps to
    // 682.
    if (std::abs(signed12(face - o->angles.x)) < kSnapWithin) {
      o->angles.x = face;
      r.turning = 0;
    }
  }
  hide_if_closed(o);
}

// ---- Swapping pieces ----

constexpr uint32_t kPieces = 5;
constexpr Vec4 kBoardPoints[kPieces] = {{-44.0f, 0.0f, 95.0f, 1.0f},
                                        {-26.0f, 0.0f, 95.0f, 1.0f},
                                        {-8.3f, 0.0f, 93.0f, 1.0f},
                                        {9.5f, 0.0f, 95.0f, 1.0f},
                                        {28.2f, 0.0f, 95.0f, 1.0f}};
// Lifting out uses distances 0, 16, 32 and 48 and then stops at 50. Putting a piece back uses the
// same step, while the return after a swap takes kReturnStep and is much slower.
constexpr float kLifted = 50.0f, kLiftStep = 16.0f, kReturnStep = 1.0f, kStillBelow = 10.0f;
constexpr float kArcHeight = 30.0f;
constexpr uint16_t kArcStep = 70, kArcEnd = 2048;
// This is 4096 / (2 * pi), the factor from radians to the 4096-unit turn.
constexpr float kAngleUnitsPerRadian = 651.8986f;
constexpr uint32_t kSoundLift = 0x106, kSoundPutBack = 0x1000106, kSoundLand = 0x2000106;
enum : uint8_t { kCheck = 0, kMoving = 1, kNotConcerned = 2 };

SwapPieceWork* work(GameObject* o) { return reinterpret_cast<SwapPieceWork*>(o->extra_work.get()); }
bool on_board(int32_t point) { return point >= 0 && point < int32_t(kPieces); }

// An angle of 0 looks along +z. A camera at the same z but a larger x gives a quarter turn, 1024.
int16_t facing_from(const Vec4& at) {
  const Vec4 eye = scene_camera_eye();
  return int16_t(std::atan2(eye.x - at.x, eye.z - at.z) * kAngleUnitsPerRadian);
}
void face_camera(GameObject* o) { o->angles.y = facing_from(o->position); }
// The piece is moved out from its point along the angle it already has, so the facing must be set
// beforehand. The point is used as an index unchecked, and piece_main tests both stored points
// before it runs a command.
void place_lifted(GameObject* o, int16_t point, float distance) {
  const Vec4& p = kBoardPoints[point];
  o->position.x = p.x + distance * calc_sin(o->angles.y);
  o->position.y = p.y;
  o->position.z = p.z + distance * calc_cos(o->angles.y);
}
void sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }
// The count goes up once for each completed movement. The callers change sub-state or step in the
// same frame, so a finished piece does not count itself again.
void finished() { ++number_swap_record().done; }

// One frame of lifting out from the point: true once the piece stands at 50.
bool lift_out(GameObject* o, SwapPieceWork* w, int16_t point) {
  if (w->distance < kLifted) {
    place_lifted(o, point, w->distance);
    w->distance += kLiftStep;
    return false;
  }
  w->distance = kLifted;
  place_lifted(o, point, w->distance);
  face_camera(o);
  finished();
  return true;
}

void piece_init(GameObject* o) {
  lit_init(o);
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The model has a part for each piece, and the object shows only the part that matches its own
  // number.
  for (uint32_t p = 0; p < m->part_count; ++p) npc_part_show(m, p, p == o->number);
}

// The command's piece is the one standing on slot A.
bool concerned(const NumberSwapRecord& r, const GameObject* o) {
  // Tiles hold the piece number plus 1. The slot is range-checked first because it is then used as
  // an index.
  return r.selected[0] < kPieces && r.tiles[r.selected[0]] == o->number + 1;
}

// Commands 0 and 1 lift the piece on slot A out and put it back.
void lift_command(GameObject* o, SwapPieceWork* w, const NumberSwapRecord& r) {
  // The first frame of a command only decides whether this piece takes part and plays the sound.
  // Movement starts on the next frame.
  if (o->sub_state == kCheck) {
    if (concerned(r, o)) {
      sound(r.command == kSwapFirstChosen ? kSoundLift : kSoundPutBack);
      o->sub_state = kMoving;
    } else {
      o->sub_state = kNotConcerned;
    }
    return;
  }
  if (o->sub_state != kMoving) return;
  if (r.command == kSwapFirstChosen) {
    if (lift_out(o, w, w->point)) o->sub_state = kNotConcerned;
    return;
  }
  if (w->distance > 0.0f) {
    // The facing is taken from the board point, not from the lifted position, so the piece slides
    // back along the line between its point and the camera.
    o->angles.y = facing_from(kBoardPoints[w->point]);
    place_lifted(o, w->point, w->distance);
    w->distance -= kLiftStep;
    return;
  }
  face_camera(o);
  w->distance = 0.0f;
  finished();
  o->sub_state = kNotConcerned;
}

// Step 0 chooses whether to lift, 1 lifts the piece from its old point, 2 waits for the second
// half, 3 flies the arc, 4 lowers it onto the new point, and 5 is idle.
void swap_move(GameObject* o, SwapPieceWork* w, const NumberSwapRecord& r) {
  // A piece bound for a higher slot arcs upward and the other downward, so two pieces changing
  // places do not pass through each other.
  const bool rising = w->previous_point < w->point;
  switch (o->step) {
    case 0:
      // A piece still on the board has to be lifted first. One already held out at 50 goes
      // straight to waiting, and it is the one that plays the sound.
      if (w->distance < kStillBelow) {
        o->step = 1;
      } else {
        o->step = 2;
        sound(kSoundLift);
      }
      break;
    case 1:
      if (lift_out(o, w, w->previous_point)) o->step = 2;
      break;
    case 2: {
      // The record must stay busy between the two halves. If busy dropped to 0 here, piece_main
      // would reset the sub-state, and swap_command would then overwrite previous_point with the
      // new point.
      if (r.command != kSwapMoveSecondHalf && r.command != kSwapSolveSecondHalf) break;
      const Vec4& p = kBoardPoints[w->point];
      const int16_t f = facing_from(p);
      // The arc ends at the lifted distance in front of the new point, not on the point itself.
      // Step 4 covers the rest.
      const float ex = p.x + kLifted * calc_sin(f), ez = p.z + kLifted * calc_cos(f);
      w->centre[0] = (o->position.x + ex) * 0.5f;
      w->centre[1] = (o->position.z + ez) * 0.5f;
      w->half_span[0] = (ex - o->position.x) * 0.5f;
      w->half_span[1] = (ez - o->position.z) * 0.5f;
      w->phase = 0;
      o->step = 3;
      break;
    }
    case 3:
      if (w->phase < kArcEnd) {
        const float c = calc_cos(w->phase);
        // The cosine runs from 1 to -1, so the piece goes from centre minus half_span, its start,
        // to centre plus half_span, its end. The sine lifts or lowers it by up to 30 halfway and
        // brings it back to 0.
        o->position.x = w->centre[0] - c * w->half_span[0];
        o->position.z = w->centre[1] - c * w->half_span[1];
        o->position.y = calc_sin(w->phase) * (rising ? kArcHeight : -kArcHeight);
        w->phase = uint16_t(w->phase + kArcStep);
        face_camera(o);
        break;
      }
      // The last drawn phase is 29 * 70 = 2030, just short of 2048, so the piece is set exactly on
      // its end point here.
      w->distance = kLifted;
      place_lifted(o, w->point, w->distance);
      face_camera(o);
      if (rising) sound(kSoundLand);
      o->step = 4;
      break;
    case 4:
      if (w->distance > 0.0f) {
        place_lifted(o, w->point, w->distance);
        w->distance -= kReturnStep;
        break;
      }
      face_camera(o);
      w->distance = 0.0f;
      finished();
      o->step = 5;
      break;
    default:
      break;
  }
}

void swap_command(GameObject* o, SwapPieceWork* w, const NumberSwapRecord& r) {
  if (o->sub_state == kCheck) {
    // The target is the slot where the board holds this piece's number at this moment, so the new
    // order must be in place before the command starts. A piece not on the board sits the command
    // out.
    const int32_t slot = puzzle_board_slot_find(o->number + 1);
    if (!on_board(slot)) {
      o->sub_state = kNotConcerned;
      return;
    }
    w->previous_point = w->point;
    w->point = int16_t(slot);
    o->sub_state = kMoving;
    o->step = 0;
    return;
  }
  if (o->sub_state == kMoving) swap_move(o, w, r);
}

void piece_main(GameObject* o) {
  SwapPieceWork* w = work(o);
  // A piece without a board point of its own stays hidden and out of the puzzle.
  if (w == nullptr || o->number >= kPieces) return;
  if (o->state == kHidden) {
    if (!game_flag_test(kFlagPuzzleShown)) return;
    o->state = kShown;
    sobj_model_flag(o, kModelFlagHidden, false);
    // The reset assumes that each piece starts on the point of its own number.
    w->point = w->previous_point = o->number;
    w->distance = 0.0f;
    o->position = kBoardPoints[o->number];
    face_camera(o);
    return;
  }
  const NumberSwapRecord& r = number_swap_record();
  // The grey is applied on each frame and the highlight painted over it, so a piece loses its
  // highlight as soon as the cursor leaves it.
  colour(o, o->number, 152, 152, 152);
  if (r.busy == 0) {
    const bool under_cursor = r.cursor < kPieces && r.tiles[r.cursor] == o->number + 1;
    if (under_cursor || (r.selecting != 0 && concerned(r, o))) colour(o, o->number, 255, 255, 0);
    // Returning to kCheck while the record is idle is what lets the piece respond to the next
    // command.
    o->sub_state = kCheck;
  } else if (on_board(w->point) && on_board(w->previous_point)) {
    switch (r.command) {
      case kSwapFirstChosen:
      case kSwapChoiceCancelled:
        lift_command(o, w, r);
        break;
      case kSwapMove:
      case kSwapMoveSecondHalf:
      case kSwapSolve:
      case kSwapSolveSecondHalf:
        swap_command(o, w, r);
        break;
      default:
        break;
    }
  }
  hide_if_closed(o);
}

}  // namespace

void sobj6_1b_run(GameObject* o) { sobj_kind_run(o, lit_init, drum_main); }
void sobj6_56_run(GameObject* o) { sobj_kind_run(o, piece_init, piece_main); }
