#pragma once

// The run's messages on the error output. Each flushes the listing first, so
// that both streams keep their order when they go to one place.
void report_no_file();
void report_not_found(const char* pattern);
void report_cannot_read(const char* path);
void report_foreign_file(const char* path);
void report_no_memory();
void report_write_failure();
