/*
 * Backs the scripted handlers: each table entry logs its call and returns its answer through one
 * shared Script.
 */
#include "trigger_world.h"

namespace trigtest {

// build() resets this same object in place, so no calls or answers carry over.
Script& script() {
  static Script s;
  return s;
}

void install_handlers() {
  // Entry T must be handler<T>; a missing entry would be null.
  static constexpr TriggerHandler kTable[kTriggerHandlerCount] = {
      handler<0>,  handler<1>,  handler<2>,  handler<3>,  handler<4>,  handler<5>,
      handler<6>,  handler<7>,  handler<8>,  handler<9>,  handler<10>, handler<11>,
      handler<12>, handler<13>, handler<14>, handler<15>, handler<16>, handler<17>,
      handler<18>, handler<19>, handler<20>, handler<21>, handler<22>, handler<23>};
  trigger_handlers_install(kTable);
}

}  // namespace trigtest
