#pragma once

#include <string_view>

#include "output/output.h"

// One message of the run as its text is made: the words before the
// brackets, what stands in them, the words after, each in code page 932.
struct MessageParts {
    const char* kind;     // the object's "kind": not_found, cannot_read, ...
    const char* before;   // the message's first LF and what follows it
    const char* name;     // in the brackets, as shown; nullptr: no brackets
    const char* after;    // up to and with the message's last LF
    // The file or folder the message is about, as it was opened; empty
    // where the message names none (a pattern, or no name at all).
    std::string_view opened_path;
};

// The `message` object of --json: "kind", "name", "path" (and "path_bytes")
// where the message names a file or folder, and "text", the message in UTF-8
// without its line ends. It takes no memory beyond the stream's own buffer,
// so the memory message gets its object too.
void write_message_json(OutStream& out, const MessageParts& message);
