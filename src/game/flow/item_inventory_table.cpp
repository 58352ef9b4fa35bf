// The item table. Only the attribute words of the kinds the inventory's own rules turn on are
// known here; picture files, names, info words, use sounds and equipment ids stay zero until the
// menus' data fills them.
#include <array>
#include <cstddef>

#include "game/flow/item_inventory.h"

namespace {

struct AttributeRun {
  int16_t first, last;
  uint16_t attributes;
};

constexpr AttributeRun kKnownRuns[] = {
    {240, 249, 0x0001},                 // character 0's own items
    {250, 254, kItemCounted | 0x1801},  // counted, character 0
    {256, 262, 0x0002},                 // character 1's own items
    {263, 263, kItemCounted | 0x1802},  // counted, character 1
    {272, 275, 0x0004},                 // character 2's own items
    {276, 276, kItemCounted | 0x0004},  // counted, character 2
    {280, 282, 0x1004},                 //
    {288, 288, 0x0008},                 // character 3's own item
    {360, 371, kItemCounted | 0x0800},  // counted
    {378, 382, kItemCounted | 0x0800},  // 250-254 for characters 1 and 2
    {383, 383, kItemCounted | kItemShared},
};

// 378-382 are the same items as 250-254 and show their names.
constexpr int32_t kVariantFirst = 378, kVariantOf = 250, kVariants = 5;

constexpr std::array<ItemAttribute, kItemKinds> build_table() {
  std::array<ItemAttribute, kItemKinds> t{};
  for (const AttributeRun& r : kKnownRuns)
    for (int32_t k = r.first; k <= r.last; ++k) t[std::size_t(k)].attributes = r.attributes;
  for (int32_t i = 0; i < kVariants; ++i)
    t[std::size_t(kVariantFirst + i)].name_text = t[std::size_t(kVariantOf + i)].name_text;
  return t;
}

constexpr std::array<ItemAttribute, kItemKinds> kTable = build_table();

}  // namespace

const ItemAttribute& item_attribute(int32_t kind) {
  static constexpr ItemAttribute kNoItem{};
  return kind >= 0 && kind < kItemKinds ? kTable[std::size_t(kind)] : kNoItem;
}
