// The table behind damage_cb and grab_cb: the records hold indices, never host addresses.
#include <array>

#include "diag/dbg_output.h"
#include "game/enemy/core/enemy_damage.h"

namespace {

// Codes run from 1 to 64, because 0 is taken to mean no callback.
constexpr uint32_t kCallbacks = 64;

// Slots fill from the front and are never cleared, so the first empty one ends the search. Adding
// a function again returns its old code and uses no new slot.
template <typename Fn>
struct CallbackTable {
  std::array<Fn, kCallbacks> fns{};
  uint32_t add(Fn fn, const char* what) {
    if (fn == nullptr) return 0;
    for (uint32_t i = 0; i < kCallbacks; ++i) {
      if (fns[i] == fn) return i + 1;
      if (fns[i] == nullptr) {
        fns[i] = fn;
        return i + 1;
      }
    }
    DbgReportOnce(what, kCallbacks);
    return 0;
  }
  // Code 1 reads slot 0. Code 0, a code above 64 and an unfilled slot all give null, so callers
  // test the result before calling it.
  Fn get(uint32_t code) const { return code >= 1 && code <= kCallbacks ? fns[code - 1] : nullptr; }
};

CallbackTable<EnemyDamageFn> g_damage;
CallbackTable<EnemyGrabFn> g_grab;
CallbackTable<EnemyWindowFn> g_window;

}  // namespace

uint32_t enemy_damage_cb_register(EnemyDamageFn fn) {
  return g_damage.add(fn, "enemy damage callbacks full");
}
uint32_t enemy_grab_cb_register(EnemyGrabFn fn) {
  return g_grab.add(fn, "enemy grab callbacks full");
}
EnemyDamageFn enemy_damage_cb_fn(uint32_t code) { return g_damage.get(code); }
EnemyGrabFn enemy_grab_cb_fn(uint32_t code) { return g_grab.get(code); }
uint32_t enemy_window_cb_register(EnemyWindowFn fn) {
  return g_window.add(fn, "enemy window callbacks full");
}
// The special codes 255 and 254 lie above the table's range and give null here, so a caller has to
// handle them itself.
EnemyWindowFn enemy_window_cb_fn(uint32_t code) { return g_window.get(code); }
