// Lists an arbitrary byte string as one song file, twice in one process,
// through the same calls as the program: the switches go through
// parse_options, the file is read from memory through list_stream, both
// streams go into memory. The two listings must be the same bytes: nothing
// of one listing may carry over into the next.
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

#include <memory>
#include <string>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "platform/input_file.h"
#include "platform/output.h"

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

// What one listing of the file wrote, both streams one after the other.
std::string list_once(const Options& options, const std::uint8_t* file, std::size_t file_size) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (memory == nullptr) std::abort();
    {
        auto run = std::make_unique<Run>();
        run->options = options;
        if (!out_open(run->listing, memory) || !out_open(run->errors, memory)) std::abort();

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
        if (!out_flush(run->listing) || !out_flush(run->errors)) std::abort();
    }
    std::fclose(memory);
    std::string text(data, size);
    std::free(data);
    return text;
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

    std::string first = list_once(command.options, data + taken, size - taken);
    std::string second = list_once(command.options, data + taken, size - taken);
    if (first != second) std::abort();
    return 0;
}
