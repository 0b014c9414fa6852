#pragma once

#include "driver/run.h"

// The run's messages on the error output. Each flushes the listing first, so
// that both streams keep their order when they go to one place.
void report_no_file(Run& run);
void report_not_found(Run& run, const char* pattern);
void report_cannot_read(Run& run, const char* path);
void report_foreign_file(Run& run, const char* path);
// Also marks the run: it ends with status 1.
void report_no_memory(Run& run);
// For a run that has no buffers: the same text straight to the error
// output, in code page 932 with CR LF.
void report_no_memory_unbuffered();
void report_write_failure(Run& run);
