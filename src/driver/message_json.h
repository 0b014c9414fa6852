#pragma once

#include <string_view>

#include "output/output.h"

// One message of the run as its text is made: the words before the
// brackets, what stands in them, the words after, each in code page 932.
// The parts hold no line end: each stream's writer gives the message its
// own, and the pages and JSON's "text" take the text as it is.
struct MessageParts {
    // The object's "kind": not_found, cannot_read, ...; no_file and
    // write_failure, the two that get no object, have names of their own.
    const char* kind;
    const char* before;   // the words up to the opening bracket, with it
    const char* name;     // in the brackets, as shown; nullptr: no brackets
    const char* after;    // the closing bracket and the rest; all words without brackets
    // The file or folder the message is about, as it was opened; empty
    // where the message names none (a pattern, or no name at all).
    std::string_view opened_path;
};

// The `message` object of --json: "kind", "name", "path" (and "path_bytes")
// where the message names a file or folder, and "text", the message in UTF-8.
// It takes no memory beyond the stream's own buffer, so the memory message
// gets its object too.
void write_message_json(OutStream& out, const MessageParts& message);
