#include "game/effect/fx09_tables.h"

namespace fx09 {

// The grey and white colours of rows 0-5, 12, 14 and 15 and the sounds are the table's own; the
// kinds, the lives (within 10-60), the ember choice, the draw option bytes and the tints of rows
// 6-11 and 13 are ours.
const std::array<JointEffectRow, kRows> JointEffectRows = {{
    {0, 0, 30, 1, 0x3f5f5f5f, 0x24000e04},
    {1, 0, 20, 0, 0x3f5f5f5f, 0},
    {0, 0, 40, 1, 0x3f5f5f5f, 0},
    {1, 0, 10, 0, 0x3f5f5f5f, 0},
    {0, 0, 60, 1, 0x7f7f7f7f, 0},
    {1, 0, 30, 1, 0x3f5f5f5f, 0x1300040f},
    {0, 0, 30, 1, 0x3f1f3f7f, 0x1300040f},  // red
    {1, 0, 25, 0, 0x3f7f3f1f, 0},           // blue
    {0, 0, 35, 1, 0x3f1f7f3f, 0},           // green
    {1, 0, 20, 0, 0x3f1f6f7f, 0},           // amber
    {0, 0, 45, 1, 0x3f7f1f6f, 0},           // violet
    {1, 0, 15, 0, 0x3f7f7f1f, 0},           // cyan
    {0, 0, 50, 1, 0x7f7f7f7f, 0},
    {1, 0, 30, 1, 0x3f3f5f7f, 0x1300040f},  // warm white
    {0, 0, 40, 1, 0x3f5f5f5f, 0x1300040f},
    {1, 0, 60, 1, 0x3f5f5f5f, 0x1300040f},
}};

// The kinds 4 and 5, row 5's wait, the zero ember choice, the sounds of rows 1-3 and the empty
// rows 10-15 are the table's own; the lives (within 6-90), colours and draw option bytes are ours.
const std::array<JointEffectRow, kRows> JointEffectRowsB = {{
    {4, 0, 6, 0, 0x3f7f7f7f, 0},
    {4, 0, 20, 0, 0x3f7f6f4f, 0x1c000d04},
    {5, 0, 30, 0, 0x3f4f6f7f, 0x30001504},
    {4, 0, 45, 0, 0x3f6f7f6f, 0x27000a02},
    {5, 0, 60, 0, 0x3f7f7f7f, 0},
    {5 | kRowWaitBit, 0, 90, 0, 0x3f5f7f7f, 0},
    {4, 0, 15, 0, 0x3f7f5f5f, 0},
    {5, 0, 25, 0, 0x3f5f5f7f, 0},
    {4, 0, 35, 0, 0x3f7f7f5f, 0},
    {5, 0, 75, 0, 0x3f6f6f6f, 0},
    {},
    {},
    {},
    {},
    {},
    {},
}};

}  // namespace fx09
