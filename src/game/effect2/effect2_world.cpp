/*
 * Forwards questions about weapon parts, the player and other characters to a table of function
 * pointers, so the effect code needs no direct link to the layers that answer. One global table
 * serves every wrapper; until an entry is installed, its wrapper gives a neutral answer instead of
 * calling through null. Wrappers without an object argument look the player up on each call. A few
 * do more than forward: they clamp modes, bound table rows and joints, or chain two queries to
 * find the current weapon part.
 */
#include "game/effect2/effect2_world.h"

#include <iterator>

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {
// Each entry starts null through the struct's defaults, so queries made before the install get the
// neutral answers.
Effect2World g_world;
constexpr int32_t kTopMode = 2;
// The flash rings' swing-direction table, by the weapon part's swing index: families 23 and 25
// throw their rings by the same rows.
constexpr fx2::SwingDirection kSwingDirections[] = {
    {0, 0}, {0x200, 0x200}, {0x200, 0},     {0x400, 0x600}, {0x200, 0x200},
    {0, 0}, {0, 0x200},     {0x400, 0x600}, {0x200, 0},     {0, 0},
};
}  // namespace

// The whole table is copied, so entries left empty in the new one also clear those installed
// before.
void effect2_world_install(const Effect2World& world) { g_world = world; }
const Effect2World& effect2_world() { return g_world; }

namespace fx2 {

GameObject* part_find(GameObject* owner, uint32_t kind, uint32_t key) {
  return g_world.part_find && owner ? g_world.part_find(owner, kind, key) : nullptr;
}

uint8_t weapon_mode() { return weapon_mode(obj_player()); }

uint8_t weapon_mode(GameObject* character) {
  const int32_t m = g_world.weapon_mode && character ? g_world.weapon_mode(character) : 0;
  // Callers can index three-row tables with the result: -1 becomes 0 and 7 becomes 2.
  return uint8_t(m < 0 ? 0 : m > kTopMode ? kTopMode : m);
}

GameObject* finisher_part(GameObject* struck, uint8_t flag) {
  return g_world.finisher_part ? g_world.finisher_part(struck, flag) : nullptr;
}

// The part is handed on as given, without the null test that swing_index makes.
Vec4 part_offset(const GameObject* part) {
  return g_world.part_offset ? g_world.part_offset(part) : Vec4{0, 0, 0, 1};
}

GameObject* part_target(const GameObject* part) {
  return g_world.part_target ? g_world.part_target(part) : nullptr;
}

void part_vectors(const GameObject* part, Vec4* first, Vec4* second) {
  *first = *second = Vec4{0, 0, 0, 0};
  // Both outputs are zeroed first, so they hold defined values even if the entry is empty.
  if (g_world.part_vectors) g_world.part_vectors(part, first, second);
}

uint16_t part_timer(const GameObject* part) {
  return g_world.part_timer ? g_world.part_timer(part) : 0;
}

uint16_t part_weapon_bytes(const GameObject* part) {
  return g_world.part_weapon_bytes ? g_world.part_weapon_bytes(part) : 0;
}

Vec4 part_floor_normal(const GameObject* part) {
  // Straight up is the normal from which corner_square starts its turn, so this default leaves the
  // square level.
  return g_world.part_floor_normal ? g_world.part_floor_normal(part) : Vec4{0, 1, 0, 0};
}

uint8_t swing_index(const GameObject* part) {
  return g_world.swing_index && part ? g_world.swing_index(part) : 0;
}

SwingDirection swing_direction(const GameObject* part) {
  const uint32_t row = swing_index(part);
  // The index is a byte but the table has ten rows, so 10 to 255 fall through to the report and
  // use row 0. Index 3 gives (0x400, 0x600).
  if (row < std::size(kSwingDirections)) return kSwingDirections[row];
  DbgReportOnce("effect2", __LINE__);
  return kSwingDirections[0];
}

uint16_t blade_timer(const GameObject* part) {
  Vec4 p, v;
  uint16_t timer = 0;
  // The entry fills all three outputs, so position and velocity go to locals that are thrown away.
  // The timer counts only when the entry returns true.
  if (g_world.blade_work && part && g_world.blade_work(part, &p, &v, &timer)) return timer;
  return 0;
}

void blade_motion(const GameObject* part, Vec4* position, Vec4* velocity) {
  uint16_t timer = 0;
  // On false the lines below set both outputs again, so nothing the entry may have written reaches
  // the caller.
  if (g_world.blade_work && part && g_world.blade_work(part, position, velocity, &timer)) return;
  *position = part ? part->position : Vec4{0, 0, 0, 1};
  *velocity = Vec4{0, 0, 0, 0};
}

uint32_t hit_state(GameObject* player) {
  return g_world.hit_state && player ? g_world.hit_state(player) : 0;
}
uint32_t action_flags(GameObject* player) {
  return g_world.action_flags && player ? g_world.action_flags(player) : 0;
}
int32_t chain_state(GameObject* player) {
  return g_world.chain_state && player ? g_world.chain_state(player) : 0;
}
void weapon_action(GameObject* player) {
  if (g_world.weapon_action && player) g_world.weapon_action(player);
}
uint8_t weapon_kind(GameObject* player) {
  return g_world.weapon_kind && player ? g_world.weapon_kind(player) : 0;
}
GameObject* child_get(GameObject* owner, uint32_t slot) {
  return g_world.child_get && owner ? g_world.child_get(owner, slot) : nullptr;
}

GameObject* weapon_part(GameObject* player) {
  // Two queries in a row: the weapon kind names which part to search for. With no weapon_kind
  // entry the search runs for kind 0.
  return player ? part_find(player, weapon_kind(player), 0) : nullptr;
}

uint32_t chain_tip(GameObject* player, const GameObject* chain) {
  // As unsigned, a negative link becomes a huge number and is caught by the same upper bound.
  const uint32_t tip = uint32_t(chain_state(player));
  const Model* m = chain ? chain->model.get() : nullptr;
  const uint32_t joints = m ? m->joint_count : 0;
  // Without joints there is nothing to clamp to, so the link is returned as it is. Otherwise link
  // 12 on a ten-joint chain gives joint 9.
  if (joints == 0 || tip < joints) return tip;
  DbgReportOnce("effect2", __LINE__);
  return joints - 1;
}

uint8_t raw_mode_byte(GameObject* c) { return g_world.mode_byte && c ? g_world.mode_byte(c) : 0; }
uint32_t aura_colour() {
  GameObject* p = obj_player();
  // The mask clears the top byte, where instance colours keep their alpha, so 0x80112233 comes
  // back as 0x00112233.
  return g_world.aura_colour && p ? g_world.aura_colour(p) & 0xffffffu : 0;
}
uint8_t control_byte() {
  GameObject* p = obj_player();
  return g_world.control_byte && p ? g_world.control_byte(p) : 0;
}
uint32_t lockon_flags() {
  GameObject* p = obj_player();
  return g_world.lockon_flags && p ? g_world.lockon_flags(p) : 0;
}
GameObject* lock_target() {
  GameObject* p = obj_player();
  return g_world.lock_target && p ? g_world.lock_target(p) : nullptr;
}
uint32_t* effect_mask(GameObject* c) {
  // Callers get the address of the word, not a copy, and must test it for null before using it.
  return g_world.effect_mask && c ? g_world.effect_mask(c) : nullptr;
}
GameObject* companion() { return g_world.companion ? g_world.companion() : nullptr; }
int32_t state_query(int32_t what) {
  GameObject* p = obj_player();
  return g_world.state_query && p ? g_world.state_query(p, what) : 0;
}
GameObject* column_for(GameObject* object) {
  return g_world.column_for ? g_world.column_for(object) : nullptr;
}
GameObject* column_at(const Vec4& point) {
  return g_world.column_at ? g_world.column_at(point) : nullptr;
}
uint8_t segment_nodes(const GameObject* part) {
  return g_world.segment_nodes && part ? g_world.segment_nodes(part) : 0;
}
SegmentJoint segment_joint(const GameObject* part, uint32_t joint) {
  return g_world.segment_joint && part ? g_world.segment_joint(part, joint) : SegmentJoint{};
}
Vec4 segment_normal(const GameObject* part, uint32_t n) {
  // The same upright default as part_floor_normal, here also given for a null part.
  return g_world.segment_normal && part ? g_world.segment_normal(part, n) : Vec4{0, 1, 0, 0};
}
uint16_t segment_sound(const GameObject* part) {
  return g_world.segment_sound && part ? g_world.segment_sound(part) : 0;
}

}  // namespace fx2
