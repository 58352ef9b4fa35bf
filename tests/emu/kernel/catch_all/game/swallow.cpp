// Not compiled: the check of catch-all handlers must reject this file.
void run_step();
void log_failure();

void step_guarded() {
  try {
    run_step();
  } catch (...) {
    log_failure();  // swallows a thread's end
  }
}
