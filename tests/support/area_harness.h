#pragma once
// An area as the program loads and runs it: after the program's start-up, a test names the area,
// door, enemy set, game flags, character and items, then runs the game's area load (whose event
// reset runs the trigger hook and whose area start runs the script's set-up) and N in-area
// frames of the script. What the area did is read back from the
// real parts: the objects in the manager, the registered triggers, the sound requests of each
// frame, the event effects and the game camera. The event runner is driven frame by frame to a
// chosen frame, then ended or skipped.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/sound/sound_manager.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;
struct Model;
struct ModelPart;

namespace areatest {

struct ObjectRow {
  uint8_t cls, kind, sub, number;
  Vec4 position;
  bool operator==(const ObjectRow&) const = default;
};

struct TriggerRow {
  int32_t type;
  uint16_t first, second;
  uint16_t condition;
  uint32_t accept;
  bool operator==(const TriggerRow&) const = default;
};

struct SoundRow {
  uint32_t frame;  // 0 the load, n the n-th frame after it
  uint32_t id, param, flags;
  Vec4 position;
  float range;  // a placed request's reach (1.0 unplaced)
};

inline constexpr uint32_t kEffectDataLists = 40;

// An event actor that is no managed object: its class and kind in slot `slot` of the event's
// actors, carrying one part (class 4, key 0) of `part_kind` whose model has `parts` model parts,
// all hidden. Lives in console memory until it is next cleared.
struct EventActorWithPart {
  GameObject* actor;
  PartObject* part;
  Model* model;
  ModelPart* parts;
};
EventActorWithPart event_actor_with_part(uint32_t slot, uint8_t cls, uint8_t kind,
                                         uint8_t part_kind, uint32_t parts);
// Gives the actor a model of `joints` joints and the part one joint, and makes the actor the
// part's owner, so that the part can hang on the actor's bones.
void event_actor_give_joints(const EventActorWithPart& a, uint32_t joints);
// The bone of the actor's model that joint 0 of the part's model hangs on; -1 for none.
int event_actor_part_bone(const EventActorWithPart& a);

class AreaHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Before load(): the area and door it is entered by, and what the area reads.
  void enter(uint16_t area, uint8_t door = 0);
  void emset(uint8_t n);
  void flag(uint32_t n, bool set = true);
  void character(uint8_t c);
  void item(int32_t kind, int32_t count);
  // An asset set (no model) of a placed object's class, kind and sub, as the area file would
  // register it: without one, a record whose object builds a model is skipped.
  void stage_object_set(uint8_t cls, uint8_t kind, uint8_t sub = 0);
  // Two empty stage models (no parts, every group shown) in the stage slots, put there by the
  // load where the area file would build them; the slots are emptied again at the tear-down.
  void stage_models();
  // The same models put in the slots at once, after a load: the models built during the load
  // carry no model data, from which the stage scene cannot build the receivers of an area that
  // has effect items.
  void stage_models_after_load();
  static bool stage_group_shown(uint32_t slot, uint32_t group);
  // Effect data at (bank, entry), as the area file would register it: without it, effects of
  // that bank and entry cannot be made. Its blob holds kEffectDataLists frame lists.
  void effect_data(uint8_t bank, uint8_t entry);
  // What another chunk of the area file would do (bind camera data, add post-effect modules),
  // done in each later load where the asset sets are added, after the last area's were dropped.
  void while_loading(std::function<void()> work);

  // The game's own area load (state 1, in a task of its own, the loader serviced every frame):
  // the trigger hook in the event area reset, the script's set-up in the area start.
  void load();
  // In-area frames of the script.
  void frame(uint32_t n = 1);
  // Runs the event controllers on event frames 1 .. frame, then (status 3 skipped, 4 ended) once
  // more with that status, as the event's last frame.
  void event_to(uint16_t frame, uint8_t status = 0);

  std::vector<ObjectRow> objects() const;    // the area's classes 5 and 6, in the manager's order
  std::vector<TriggerRow> triggers() const;  // the map triggers, in order
  // The trigger keys of the objects objects() lists, in the same order.
  std::vector<std::array<uint16_t, 6>> object_keys() const;
  // The live effects of that id.
  uint32_t effect_count(uint32_t id) const;
  Vec4 player_position() const;
  uint16_t player_yaw() const;

  std::vector<SoundRow> sounds;  // every request since load(), in order
  // The file numbers the load queued with the loader, in order: the requests each frame of the
  // load added to the loader's queue, read from the queue when the frame's step has run (a
  // request the step itself waited out is not seen).
  std::vector<int32_t> queued_files;

 private:
  void take_sounds();
  uint32_t frames_ = 0;
};

}  // namespace areatest
