// Lists an arbitrary byte string as one song file, three times in one
// process, through the same calls as the program: the switches go through
// parse_options, the file is read from memory through list_stream, both
// streams go into memory. The first two listings must be the same bytes:
// nothing of one listing may carry over into the next. The third is in
// UTF-8 mode and must be the first one converted byte by byte, the CR of
// each CR LF left out, by the plain reference conversion below. A fourth,
// under --json, must give the same messages, lines that each parse as one
// JSON object, and events whose bytes joined are each track's records.
//
// Input layout: 4 bytes that choose the switches, then the file itself.
//   byte 0: bit 0 /D, bit 1 /S, bit 2 /M, bit 3 /T,
//           bits 4-5 the form of /M (0 "/Ma-b", 1 "/Ma", 2 "/Ma-", 3 "/M-b"),
//           bit 6 switches written as "-d" instead of "/D",
//           bit 7 /T without a number
//   byte 1: the first measure a, byte 2: the last measure b (0-255)
//   byte 3: the track for /T, taken modulo 40 (so /T37 and up also occur)
// An input shorter than 4 bytes is padded with zeros.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "platform/encoding.h"
#include "platform/input_file.h"
#include "platform/output.h"
#include "platform/sjis.h"
#include "rcp/event_record.h"
#include "rcp/records.h"

namespace {

constexpr std::size_t switch_bytes = 4;

struct Arguments {
    char storage[6][32];
    const char* argv[7];
    int argc = 0;

    void add(const char* text) {
        char* slot = storage[argc];
        std::snprintf(slot, sizeof storage[0], "%s", text);
        argv[argc++] = slot;
    }
};

// The command line that the switch bytes stand for.
void build_arguments(const std::uint8_t (&choice)[switch_bytes], Arguments& arguments) {
    const std::uint8_t flags = choice[0];
    const bool dash = (flags & 0x40) != 0;
    const char* lead = dash ? "-" : "/";
    char text[32];
    arguments.add("vorn");
    if (flags & 0x01) {
        std::snprintf(text, sizeof text, "%s%c", lead, dash ? 'd' : 'D');
        arguments.add(text);
    }
    if (flags & 0x02) {
        std::snprintf(text, sizeof text, "%s%c", lead, dash ? 's' : 'S');
        arguments.add(text);
    }
    if (flags & 0x04) {
        const char m = dash ? 'm' : 'M';
        const unsigned from = choice[1];
        const unsigned to = choice[2];
        switch ((flags >> 4) & 0x03) {
            case 0: std::snprintf(text, sizeof text, "%s%c%u-%u", lead, m, from, to); break;
            case 1: std::snprintf(text, sizeof text, "%s%c%u", lead, m, from); break;
            case 2: std::snprintf(text, sizeof text, "%s%c%u-", lead, m, from); break;
            default: std::snprintf(text, sizeof text, "%s%c-%u", lead, m, to); break;
        }
        arguments.add(text);
    }
    if (flags & 0x08) {
        const char t = dash ? 't' : 'T';
        if (flags & 0x80)
            std::snprintf(text, sizeof text, "%s%c", lead, t);
        else
            std::snprintf(text, sizeof text, "%s%c%u", lead, t, choice[3] % 40u);
        arguments.add(text);
    }
    arguments.add("FUZZ.RCP");
    arguments.argv[arguments.argc] = nullptr;
}

// What one listing of the file wrote to each stream.
struct Listing {
    std::string listing;
    std::string errors;
};

// The bytes written to a memory stream, which is closed.
std::string take_memory(std::FILE* memory, char* const& data, const std::size_t& size) {
    std::fclose(memory);
    std::string text(data, size);
    std::free(data);
    return text;
}

Listing list_once(const Options& options, const std::uint8_t* file, std::size_t file_size, bool utf8) {
    char* listing_data = nullptr;
    char* errors_data = nullptr;
    std::size_t listing_size = 0;
    std::size_t errors_size = 0;
    std::FILE* listing_memory = open_memstream(&listing_data, &listing_size);
    std::FILE* errors_memory = open_memstream(&errors_data, &errors_size);
    if (listing_memory == nullptr || errors_memory == nullptr) std::abort();
    {
        auto run = std::make_unique<Run>();
        run->options = options;
        if (!out_open(run->listing, listing_memory) || !out_open(run->errors, errors_memory)) std::abort();
        if (utf8 && (!out_use_utf8(run->listing) || !out_use_utf8(run->errors))) std::abort();

        // Read from memory as from a disk file: a seek past the end
        // succeeds and the read after it fails.
        InputFile input = open_memory_input(file, file_size);

        FindEntry entry;
        entry.name = "FUZZ.RCP";
        entry.shown_name = entry.name;
        entry.size = static_cast<std::uint32_t>(file_size);
        entry.date = static_cast<std::uint16_t>((12 << 9) | (3 << 5) | 5);    // 1992-03-05
        entry.time = static_cast<std::uint16_t>((14 << 11) | (7 << 5) | 15);  // 14:07:30
        list_stream(*run, input, "FUZZ.RCP", entry);
        if (!out_finish(run->listing) || !out_finish(run->errors)) std::abort();
    }
    return {take_memory(listing_memory, listing_data, listing_size),
            take_memory(errors_memory, errors_data, errors_size)};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 932 to UTF-8 one byte or pair at a time, CR LF as LF: what the
// UTF-8 stream must give, however its buffer and its pieces fall.
std::string reference_utf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (!is_lead_byte(c)) {
            append_utf8(out, cp932_byte_character(c));
            ++i;
        } else if (i + 1 < text.size() && is_trail_byte(static_cast<unsigned char>(text[i + 1]))) {
            append_utf8(out, cp932_pair_character(c, static_cast<unsigned char>(text[i + 1])));
            i += 2;
        } else {
            append_utf8(out, replacement_character);
            ++i;
        }
    }
    return out;
}

// The records of track block `track` (from 1) up to and with its end record,
// or to the end of its whole records, as upper-case hexadecimal; empty when
// the file does not hold the whole block.
std::string track_records_hex(const std::uint8_t* file, std::size_t file_size, int track) {
    std::size_t at = song_header_size;
    TrackHeader header;
    for (int block = 1;; ++block) {
        if (file_size < at + track_header_size) return {};
        std::memcpy(header.raw, file + at, sizeof header.raw);
        if (block == track) break;
        at += block_size(header);
    }
    const std::size_t length = body_length(header);
    if (file_size < at + track_header_size + length) return {};
    const std::uint8_t* body = file + at + track_header_size;
    std::string hex;
    for (const EventRecord* r = body_records(body); r < body_end(body, length); ++r) {
        for (std::uint8_t byte : {r->code, r->step, r->byte2, r->byte3}) {
            hex += "0123456789ABCDEF"[byte >> 4];
            hex += "0123456789ABCDEF"[byte & 0x0F];
        }
        if (r->code >= code_end) break;
    }
    return hex;
}

// Every line of the --json listing is one JSON object ended by LF alone; and
// without /M, which leaves records out, each walked track's events' bytes
// joined are its records up to its end record.
void check_json_lines(const std::string& listing, const Options& options, const std::uint8_t* file,
                      std::size_t file_size) {
    std::map<int, std::string> joined;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find('\n', at);
        if (end == std::string::npos) std::abort();
        nlohmann::json object = nlohmann::json::parse(listing.begin() + static_cast<std::ptrdiff_t>(at),
                                                      listing.begin() + static_cast<std::ptrdiff_t>(end),
                                                      nullptr, false);
        if (!object.is_object() || !object.contains("type")) std::abort();
        if (object["type"] == "event") joined[object["track"].get<int>()] += object["bytes"].get<std::string>();
        at = end + 1;
    }
    if (options.measure_range) return;
    for (const auto& [track, hex] : joined)
        if (hex != track_records_hex(file, file_size, track)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t choice[switch_bytes] = {};
    const std::size_t taken = size < switch_bytes ? size : switch_bytes;
    std::memcpy(choice, data, taken);

    Arguments arguments;
    build_arguments(choice, arguments);
    CommandLine command = parse_options(arguments.argc, arguments.argv);
    if (command.show_usage) std::abort();  // no /H is ever made

    Listing first = list_once(command.options, data + taken, size - taken, false);
    Listing second = list_once(command.options, data + taken, size - taken, false);
    if (first.listing != second.listing || first.errors != second.errors) std::abort();
    Listing utf8 = list_once(command.options, data + taken, size - taken, true);
    if (utf8.listing != reference_utf8(first.listing) || utf8.errors != reference_utf8(first.errors))
        std::abort();
    Options json_options = command.options;
    json_options.json = true;
    Listing json = list_once(json_options, data + taken, size - taken, false);
    if (json.errors != first.errors) std::abort();
    check_json_lines(json.listing, json_options, data + taken, size - taken);
    return 0;
}
