#pragma once
// The light manager: the area's light set (resource chunk type 26), the alternative sets an
// event installs, and four short-lived dynamic point lights. Object and stage-model lighting
// (lighting.h) read it.
#include <cstdint>

// The records of a light set chunk, in console memory: four count bytes, then the ambient,
// zone, point and flicker arrays back to back. Everything is little-endian and 4-aligned.

// 20 bytes.
struct LightAmbientRecord {
  uint8_t kind;  // 3
  uint8_t active;
  uint8_t spare[2];
  float r, g, b;
  float unused;
};
static_assert(sizeof(LightAmbientRecord) == 20);

// A point light's record; also the head of a dynamic light and of a light slot. 40 bytes.
struct LightRecord {
  uint8_t kind;   // 2 a set's point light, 6 a dynamic light
  uint8_t flags;  // 0 off
  uint8_t byte2;
  uint8_t byte3;
  float r, g, b;  // 0-255
  float spare;    // the colour's fourth lane
  float x, y, z;  // position (a zone slot's direction)
  float intensity;
  float range;
};
static_assert(sizeof(LightRecord) == 40);
using LightPointRecord = LightRecord;

// A zone with its directional light; zone 0 is the default zone. 52 bytes.
struct LightZoneRecord {
  uint8_t kind;  // 1
  uint8_t active;
  uint8_t byte2;
  uint8_t ambient;  // index of the zone's LightAmbientRecord
  float r, g, b;
  float spare;
  float dx, dy, dz;  // light direction
  float intensity;   // also the zone's priority
  float cx, cy, cz;  // zone centre
  float radius;
};
static_assert(sizeof(LightZoneRecord) == 52);

// Moves one point light's intensity and range at random within limits. 44 bytes.
struct LightFlickerRecord {
  uint8_t on;           // 1 flickering
  uint8_t target_kind;  // 2
  uint8_t target;       // point light index
  uint8_t unused[17];
  float intensity_step, intensity_max, intensity_min;
  float range_step, range_max, range_min;
};
static_assert(sizeof(LightFlickerRecord) == 44);

inline constexpr uint32_t kLightSetHeader = 4;

inline constexpr uint8_t kLightKindZone = 1;
inline constexpr uint8_t kLightKindPoint = 2;
inline constexpr uint8_t kLightKindAmbient = 3;
inline constexpr uint8_t kLightKindDynamic = 6;

inline constexpr uint8_t kDynamicInUse = 0x01;
inline constexpr uint8_t kDynamicLightsStage = 0x80;  // also lights stage models

struct DynamicLight {
  LightRecord light;
  float start_intensity;
  uint32_t frames_left;
};

// A light handed to a model: a copy of a ranked light's record, or a zone's fields.
struct LightSlot {
  LightRecord light;
  float unused[3];
};

inline constexpr int kLightSlots = 4;
inline constexpr int kDynamicLights = 4;
inline constexpr int kLightSetListSize = 32;
inline constexpr uint8_t kLightSetFirst = 255;  // current set index: the area's own set
inline constexpr uint8_t kLightNoList = 255;    // set count without a list

struct LightRank {
  float key;
  float strength;
};

// The one light object. A host record: nothing 32-bit points into it; the set and array fields
// are console addresses into the chunks.
struct LightManager {
  LightRank rank[kLightSlots];
  LightSlot slot[kLightSlots];
  const LightRecord* ranked[kLightSlots];
  DynamicLight dynamic[kDynamicLights];
  uint32_t current_set;  // 0 = no lighting
  uint32_t first_set;    // the area's own set
  uint32_t set_list;     // the installed event list (left untouched), 0 = none
  uint32_t ambients, zones, points;
  uint32_t spare_array;
  uint32_t flickers;
  uint8_t ambient_count, zone_count, point_count, flicker_count;
  uint8_t spare_count;
  uint8_t dynamic_count;
  uint8_t attached_count;
  uint8_t stage_light_count;
  uint8_t set_index;  // 0-31, kLightSetFirst
  uint8_t set_count;  // 32 with a list, kLightNoList without
  // The event list's sets as console addresses (0 = none); the list itself keeps its offsets,
  // so an event started again installs the same sets.
  uint32_t set_table[kLightSetListSize];
  uint32_t bad_sets;  // bit n: the list's set n failed its check and lights nothing
  uint32_t list_end;  // the end of the event block the list's sets lie in
};

extern LightManager g_LightManager;

// Bits of the system object's words that the lights read.
inline constexpr uint32_t kLightStateAEvent = 0x40000000;     // state word A: an event runs
inline constexpr uint32_t kLightStateBFrozen = 0x80000000;    // state word B: no light moves
inline constexpr uint32_t kLightStateBNoFlicker = 0x2000000;  // state word B: no flicker step

// Empties the slots and the dynamic lights.
void light_slots_clear();
// Counts and arrays from the set at data (0: everything 0), which must have passed
// light_set_check; clears the four counters behind the set counts.
void light_set_parse(uint32_t data);
// True when the set at data with size bytes holds its counted records and every zone's
// ambient index names one of them; otherwise one report.
bool light_set_check(uint32_t data, uint32_t size);

// The event's list of 32 entries (entry 0 ignored, others offsets from the list, 0 = none)
// whose sets must lie before block_end; 0 removes the list. Returns the set count.
uint8_t light_set_list_install(uint32_t list, uint32_t block_end);
// Selects set n of the list: n, or 255 when there is no such set.
uint8_t light_set_select(int8_t n);
void light_set_default();
void light_set_param(uint32_t type, uint32_t index, uint8_t value);
void light_add_param(uint32_t type, uint32_t index, float delta);

// The light manager's dynamic light: null when all four are in use. Reached by the rest of
// the game through class/c_screen_services.h's light_point_add.
DynamicLight* light_dynamic_add(float x, float y, float z, uint32_t colour, float range,
                                float intensity, uint32_t frames, uint32_t flags);
// Routes class/c_screen_services.h's light_point_add to the light manager.
void light_point_add_install();

void light_flicker_step();
void light_point_step();

// The light module's reports: "Error c_light:<line> ".
inline constexpr const char* kLightModule = "c_light";
inline constexpr int kLightLineBadSet = 1;  // a set whose records do not fit, or a bad ambient
