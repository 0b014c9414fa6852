/*
 * Builds one JSON object from a message's parts, writing each straight to the stream in field
 * order.
 */
#include "driver/message_json.h"

#include <cstring>

#include "output/json_writer.h"

void write_message_json(OutStream& out, const MessageParts& message) {
    JsonWriter json = json_begin(out, "message");
    json_name_field(json, "kind", message.kind);
    // Without a name the path is left out too, even if opened_path is set.
    if (message.name != nullptr) {
        json_string_field(json, "name", message.name);
        if (!message.opened_path.empty()) json_path_fields(json, message.name, message.opened_path);
    }
    json_key(json, "text");
    // The quotes are written separately because up to three pieces make one string value.
    json_raw(json, "\"");
    json_text_inside(json.out, json.line, message.before, std::strlen(message.before));
    if (message.name != nullptr) json_text_inside(json.out, json.line, message.name, std::strlen(message.name));
    json_text_inside(json.out, json.line, message.after, std::strlen(message.after));
    json_raw(json, "\"");
    json_end(json);
}
