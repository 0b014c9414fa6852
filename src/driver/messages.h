#pragma once

#include "driver/run.h"

// The run's messages on the error output. Each flushes the listing first, so
// that both streams keep their order when they go to one place.
void report_no_file(Run& run);
void report_not_found(Run& run, const char* pattern);
void report_cannot_read(Run& run, const char* path);
void report_foreign_file(Run& run, const char* path);
void report_no_memory(Run& run);
void report_write_failure(Run& run);
