// One hand-over round trip: the dispatcher wakes a sleeping task and waits until it sleeps again.
#include <benchmark/benchmark.h>

#include "class/c_task.h"

namespace {

void sleeper(void*) {
  for (;;) task_sleep(1);
}

void stopper(void*) { task_exit(); }

void BM_TaskHandOverRoundTrip(benchmark::State& state) {
  task_init();
  task_start(0, sleeper);
  task_dispatch();  // the first run creates the thread
  for (auto _ : state) task_dispatch();
  task_start(0, stopper);
  task_dispatch();
}
BENCHMARK(BM_TaskHandOverRoundTrip);

}  // namespace
