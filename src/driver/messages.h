#pragma once

#include <string_view>

#include "driver/run.h"

// The run's messages on the error output. Each flushes the listing first, so
// that both streams keep their order when they go to one place. Under --json
// each but the no-file and the write-failure message is also a `message`
// object on the listing, in its place; `opened_path` is the file or folder
// as it was opened, for the object's "path".
void report_no_file(Run& run);
void report_not_found(Run& run, const char* pattern);
void report_cannot_read(Run& run, const char* path, std::string_view opened_path);
void report_foreign_file(Run& run, const char* path, std::string_view opened_path);
// Also marks the run: it ends with status 1.
void report_no_memory(Run& run);
// For a run that has no buffers: the same text straight to the error
// output, in code page 932 with CR LF.
void report_no_memory_unbuffered();
// --json, for a run that has its listing but not the rest of its buffers:
// the memory message's object on the listing, which is then flushed.
void report_no_memory_on_listing(Run& run);
void report_write_failure(Run& run);
