#pragma once
// The in-game menu (in-area mode 3): its one record, the seven item lists it shows, its run
// from opening to closing, and the page logic. The game above this layer (inventory, player,
// triggers, the game record, fades, resources) comes through IngameMenuWorld, which the
// program's start-up installs.
#include <cstdint>

#include "class/c_motion_services.h"

struct TextureRecord;
struct TriggerNode;
struct ScreenEffectModule;

// The seven lists, in the order of the record's cursors and arrays.
enum IngameList : uint8_t {
  kListWeapons,
  kListEquipment,
  kListUseItems,
  kListModeItems,
  kListDocuments,
  kListNotes,
  kListMaps,
  kIngameListCount
};

inline constexpr int32_t kWeaponsCapacity = 16, kEquipmentCapacity = 8, kUseItemsCapacity = 74,
                         kModeItemsCapacity = 8, kDocumentsCapacity = 40, kNotesCapacity = 10,
                         kMapsCapacity = 16;

// A list's cursor: the entry, its row on screen, the first entry shown and the list's count.
struct ListCursor {
  int8_t index;
  int8_t row;
  int8_t first;
  int8_t count;
};
static_assert(sizeof(ListCursor) == 4);

// Per map area of the bound map data: four counts and four model pointers (console addresses).
struct IngameMapModels {
  uint32_t counts[4];
  uint32_t models[4];
};

inline constexpr int32_t kUpgradeSlots = 5;

struct IngameMenu {
  TextureRecord* menu_texture;
  TextureRecord* viewer_texture;
  TextureRecord* viewer_extra_texture;
  Camera saved_camera;
  uint32_t map_data;
  IngameMapModels map_models[12];
  float map_scale;
  uint8_t map_area_count, map_piece_count;
  uint32_t arena_base;
  uint32_t saved_system_flags;
  uint8_t view;  // 0 opening, 1 pages, 3 closing
  uint8_t step;
  uint8_t sub_step;
  uint8_t reserved0;
  uint8_t character;
  uint8_t weapon;  // equipment id of the chosen weapon
  uint8_t reserved1;
  uint8_t mode_item;
  uint8_t layout_variant;
  uint8_t open_kind;  // 0 normal, 1 on a document, 2 on a map
  uint16_t item;
  uint8_t page;  // bit 7: START does not close the menu
  uint8_t preview;
  uint8_t counter;
  uint8_t right_list;
  uint8_t top_cursor, top_previous;
  uint8_t top_blink, page_blink;
  int16_t shown_item, shown_item_last;
  uint16_t equipment;
  uint16_t flags;  // 0x1000, 0x2000 no second list, 0x4000 effects stay paused; low byte arrows
  int32_t scroll;
  uint8_t document_side;
  uint8_t map_blink;
  ListCursor cursors[kIngameListCount][2];  // [list][0] current, [list][1] previous
  uint16_t weapons[kWeaponsCapacity];
  uint16_t equipment_list[kEquipmentCapacity];
  uint16_t use_items[kUseItemsCapacity];
  uint16_t mode_items[kModeItemsCapacity];
  uint16_t documents[kDocumentsCapacity];
  uint16_t notes[kNotesCapacity];
  uint16_t maps[kMapsCapacity];
  uint8_t upgrade_levels[kUpgradeSlots];
  TriggerNode* use_trigger;
};

extern IngameMenu g_IngameMenu;

// The record's companions.
inline constexpr uint32_t kModeBlinkReset = 0x80788000;
extern uint32_t g_ModeItemBlinkColour;
// The power-up's stage count and gauge row.
extern int32_t g_PowerUpStages, g_PowerUpRow;
// Seven gauge rows per mode item 1-8, their colours (the drawing reads them).
inline constexpr int32_t kModeGaugeRowsPerItem = 7, kModeGaugeRows = 8 * kModeGaugeRowsPerItem;
extern uint32_t g_ModeGaugeColours[kModeGaugeRows];
extern ScreenEffectModule* g_IngameAddedModule;
extern uint16_t g_IngameModuleEnables;
extern ScreenEffectModule* g_IngameModules[16];
extern ScreenEffectModule* g_IngameModulesAgain[16];

// Flags.
inline constexpr uint16_t kMenuNoSecondEquipment = 0x1000, kMenuNoSecondDocuments = 0x2000,
                          kMenuEffectsStayPaused = 0x4000;

// Pages.
inline constexpr uint8_t kPageNoStart = 0x80;
inline constexpr uint8_t kPageTop = 0x10, kPageEquipment = 0x21, kPageItems = 0x22,
                         kPageModeItems = 0x23, kPageDocuments = 0x24, kPageMaps = 0x25,
                         kPageEquipAsk = 0x41, kPageUseAsk = 0x42, kPageModeActive = 0x43,
                         kPageDocViewer = 0x44, kPageMapView = 0x45, kPagePowerUp = 0x46,
                         kPageRefusalWait = 0x4f;

// The game the menu works on.
struct IngameMenuWorld {
  // Inventory: the kind's flags (attributes | entry flags), the raw count byte, the entry's kind
  // word, its four counts as one little-endian word, count changes, names and equipment ids.
  int32_t (*item_flags)(int32_t kind) = [](int32_t) { return 0; };
  int32_t (*item_get)(int32_t kind, int32_t character) = [](int32_t, int32_t) { return 0; };
  uint16_t (*entry_kind)(int32_t kind) = [](int32_t) -> uint16_t { return 0; };
  uint32_t (*entry_count_word)(int32_t kind) = [](int32_t) -> uint32_t { return 0; };
  int32_t (*item_count_add)(int32_t kind, int32_t character,
                            int32_t delta) = [](int32_t, int32_t, int32_t) { return 0; };
  int32_t (*item_mark_used)(int32_t character, int32_t kind) = [](int32_t, int32_t) { return 0; };
  int32_t (*item_name_text_id)(int32_t kind) = [](int32_t) { return 0; };
  int32_t (*item_equip_id)(int32_t kind) = [](int32_t) { return 0; };
  void (*item_picture_release)() = [] {};
  void (*item_picture_hide)() = [] {};
  // The player.
  int32_t (*player_type)() = [] { return 0; };
  int32_t (*current_weapon)() = [] { return 0; };
  // The mode byte as the player's mode query reads it (0 for types 3 and above 4, and while a
  // special stage runs), and its store.
  uint8_t (*mode_byte)() = []() -> uint8_t { return 0; };
  void (*mode_byte_set)(uint8_t value) = [](uint8_t) {};
  uint16_t (*equip_item_id)() = []() -> uint16_t { return 0xffff; };
  // The character record (936 bytes) and a weapon record (80 bytes) as saved, or null.
  const uint8_t* (*character_record)(int32_t character) = [](int32_t) -> const uint8_t* {
    return nullptr;
  };
  const uint8_t* (*weapon_info)(int32_t character, int32_t weapon_kind) =
      [](int32_t, int32_t) -> const uint8_t* { return nullptr; };
  int32_t (*hp)() = [] { return 0; };
  int32_t (*hp_max)() = [] { return 0; };
  int32_t (*gauge_max)() = [] { return 0; };
  int32_t (*weapon_gauge_need)() = [] { return 0; };
  void (*weapon_store)() = [] {};
  void (*weapon_change_request)(int32_t weapon, int32_t level) = [](int32_t, int32_t) {};
  void (*equip_select)(int32_t item) = [](int32_t) {};
  void (*add_hp)(int32_t amount) = [](int32_t) {};
  void (*add_weapon_gauge)(int32_t amount) = [](int32_t) {};
  void (*refill)() = [] {};
  void (*max_hp_add)(int32_t amount) = [](int32_t) {};
  void (*gauge_max_add)(int32_t amount) = [](int32_t) {};
  bool (*max_hp_full)() = [] { return false; };
  bool (*gauge_max_full)() = [] { return false; };
  void (*add_points)(int32_t amount) = [](int32_t) {};
  bool (*sb06_present)() = [] { return false; };
  // The game flow: the mode's end, the re-open delay, the screen fade, item triggers.
  void (*end_mode)() = [] {};
  void (*reopen_delay_set)(uint8_t frames) = [](uint8_t) {};
  void (*fade_in)(uint32_t frames) = [](uint32_t) {};
  void (*fade_out)(uint32_t frames) = [](uint32_t) {};
  TriggerNode* (*trigger_for_item)(int32_t item) = [](int32_t) -> TriggerNode* { return nullptr; };
  void (*trigger_record_flag)(TriggerNode* trigger, int32_t set) = [](TriggerNode*, int32_t) {};
  // Resources: a file into memory area 5, a file into the resource slot, area 5's base.
  int32_t (*request_area5)(int32_t file) = [](int32_t) { return -1; };
  int32_t (*request_replace)(int32_t file) = [](int32_t) { return -1; };
  uint32_t (*area5_base)() = []() -> uint32_t { return 0; };
};
void ingame_menu_world_install(const IngameMenuWorld& world);
const IngameMenuWorld& ingame_menu_world();

// --- Lists.
// Walks kinds first..end-1 and appends the entry kind word of each that the mask's holder test
// passes (bits 0-3 the character, 0x2000 shared in slot 0) until capacity; the entry's 0x1000
// bit must match the mask's. The number found.
int32_t item_list_collect(uint32_t mask, int32_t capacity, int32_t first, int32_t end,
                          uint16_t* out);
// The same walk continuing a list of `count` entries: the new count, -1 when nothing was found.
int32_t item_list_append(uint32_t mask, int32_t capacity, int32_t first, int32_t end, uint16_t* out,
                         int32_t count);
void list_scroll_to(ListCursor* cursor, int32_t rows);
int32_t upgrade_slot_of_kind(int32_t kind);
int32_t item_no_effect(int32_t kind);
void pl_mode_byte_set(uint8_t value);
int32_t doc_unread_test(int32_t kind);
int32_t doc_unread_clear(int32_t kind);

// The list's array, capacity and rows shown.
uint16_t* ingame_list(IngameMenu& m, int32_t list);
int32_t ingame_list_rows(int32_t list);
ListCursor& ingame_cursor(IngameMenu& m, int32_t list);
// Builds one list and sets its count (at least 1); the cursor's other fields stay.
void ingame_menu_build_list(IngameMenu& m, int32_t list);
void ingame_menu_build_lists();
void ingame_menu_upgrade_levels(IngameMenu& m);
// The kind the weapons list shows for an entry (the upgrade substitution).
int32_t ingame_weapon_shown(const IngameMenu& m, int32_t entry);
// The entry under the list's cursor.
int32_t ingame_entry(IngameMenu& m, int32_t list);
// Puts the list's cursor on the entry whose equipment id is `id`; false when none is.
bool ingame_place_on_equip_id(IngameMenu& m, int32_t list, int32_t id);

// --- Tables.
inline constexpr int32_t kModeItemKinds = 8;
// Stages of mode item 1-8; 0 for other kinds.
int32_t mode_item_stages(int32_t kind);
// The picture file of a document (side 0) or note (side 1), or of a map; -1 when the kind has
// none.
int32_t doc_picture_file(int32_t side, int32_t kind);
int32_t map_picture_file(int32_t item);
// Whether the kind lies in its picture table at all (a kind outside it has no picture).
bool doc_picture_covered(int32_t side, int32_t kind);
bool map_picture_covered(int32_t item);
// A document's scroll record for the language.
struct DocScrollRecord {
  uint8_t unread;
  uint8_t kind;  // 1 horizontal, 2 vertical, else none
  int16_t limit;
};
static_assert(sizeof(DocScrollRecord) == 4);
DocScrollRecord doc_scroll_record(uint8_t language, int32_t kind);

// --- Run and pages.
void ingame_menu_open_item(int32_t kind, int32_t item);
void ingame_menu_reset();
int32_t ingame_menu();
void ingame_menu_input();
void ingame_menu_draw();
void ingame_menu_layout_reset();

// Shared page steps.
void ingame_menu_close(IngameMenu& m);        // the common closing action
void ingame_menu_close_quiet(IngameMenu& m);  // the same without its sound
void ingame_menu_to_top(IngameMenu& m);       // back to the top page
// Moves the list's cursor by the repeat word's up and down; true when it moved.
bool ingame_list_move(IngameMenu& m, int32_t list);
void ingame_page_equipment(IngameMenu& m);
void ingame_page_equip_ask(IngameMenu& m);
void ingame_page_refusal_wait(IngameMenu& m);
void ingame_page_items(IngameMenu& m);
void ingame_page_use_ask(IngameMenu& m);
void ingame_page_mode_items(IngameMenu& m);
void ingame_page_mode_active(IngameMenu& m);
void ingame_page_power_up(IngameMenu& m);
void ingame_page_documents(IngameMenu& m);
void ingame_page_maps(IngameMenu& m);
void ingame_page_doc_viewer(IngameMenu& m);
void ingame_page_map_view(IngameMenu& m);
// One frame of the document viewer's scroll by the record.
void ingame_doc_scroll(IngameMenu& m, const DocScrollRecord& record);

// Menu sounds and messages.
void ingame_sound(uint32_t id);
// Message n of group 2 of the secondary bank with the kind's name (0: none).
int32_t ingame_message(int32_t n, int32_t name_kind);
// The answer to question n, asked again every frame: 0 none yet, -1 cancelled, else line + 1.
int32_t ingame_ask(int32_t n, int32_t name_kind);
