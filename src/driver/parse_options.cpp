#include "driver/parse_options.h"

#include <cstring>

#include "output/output.h"
#include "system/names.h"

namespace {

// A switch's number: leading blanks and tabs, an optional sign, then digits
// up to the first other character; the value keeps its low 16 bits, so that
// 65541 reads as 5 and 40000 as -25536.
std::int16_t decimal_16(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    // Steps past one sign of either kind; a second sign is no digit, so "+-5" reads as 0.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint16_t value = 0;
    // Only the low 16 bits are kept after each digit, which gives the same result as cutting the
    // full number at the end, so a long number cannot overflow.
    while (*text >= '0' && *text <= '9')
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text++ - '0'));
    // Negates modulo 65536: "-5" gives 65531, which the cast below turns into -5.
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

// Collects at most 20 leading digits of `text`; returns how many were taken.
std::size_t collect_digits(const char* text, char (&digits)[21]) {
    std::size_t count = 0;
    while (count < 20 && text[count] >= '0' && text[count] <= '9') {
        digits[count] = text[count];
        ++count;
    }
    digits[count] = '\0';
    return count;
}

// "/" or "-" begins a switch, unless the system takes the argument for a path.
bool is_switch(const char* argument) {
    return (argument[0] == '-' || argument[0] == '/') && !is_path_argument(argument);
}

// The number of --jobs: decimal digits alone, 1 to 256; 0 for anything else.
int jobs_number(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return 0;
        value = value * 10 + (*text - '0');
        // Tested after each digit, so `value` is at most 256 before the next multiplication and a
        // long number cannot overflow it. A plain "0" passes the loop and returns the same 0 as a
        // bad text.
        if (value > max_jobs) return 0;
    }
    return value;
}

// The value of an option given as the next argument, which is then passed
// over; null where there is none. An argument that begins with "--" is the
// next option, not a value, so that a forgotten value never makes a folder
// named "--json"; "--html=--x" still names one.
const char* next_value(int& i, int argc, const char* const* argv) {
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return nullptr;
    return argv[++i];
}

// --jobs N or --jobs=N, at argv[i]; the value's argument is passed over.
// False for a long option of another name.
bool take_jobs(int& i, int argc, const char* const* argv, CommandLine& command) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--jobs", 6) != 0 || (argument[6] != '\0' && argument[6] != '=')) return false;
    std::string typed = argument;
    const char* value = nullptr;
    if (argument[6] == '=') {
        value = argument + 7;
    } else {
        value = next_value(i, argc, argv);
        if (value != nullptr) typed = typed + " " + value;
    }
    command.options.jobs = jobs_number(value);
    if (command.options.jobs == 0) command.bad_jobs = typed;
    return true;
}

// A long option, matched exactly; false for one this program does not know.
bool take_long_option(const char* name, CommandLine& command) {
    Options& options = command.options;
    if (std::strcmp(name, "help") == 0) {
        command.show_help = true;
    } else if (std::strcmp(name, "version") == 0) {
        command.show_version = true;
    } else if (std::strcmp(name, "utf8") == 0) {
        // The two encodings switch each other off, so the last one typed holds.
        options.utf8 = true;
        options.cp932 = false;
    } else if (std::strcmp(name, "cp932") == 0) {
        options.cp932 = true;
        options.utf8 = false;
    } else if (std::strcmp(name, "recursive") == 0) {
        options.recursive = true;
    } else if (std::strcmp(name, "json") == 0) {
        options.json = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Starting from 0 and 0, "5" gives 5 to 5, "5-" gives 5 to 20000, "-8" gives 1 to 8 and "9-3"
// gives 9 to 9. Without a "-" the upper end follows the lower one, even when no number was typed.
MeasureRange parse_measure_range(const char* text, MeasureRange range) {
    char digits[21];
    std::size_t count = collect_digits(text, digits);
    if (count != 0) range.from = decimal_16(digits);
    text += count;
    if (*text != '-') {
        range.to = range.from;
        return range;
    }
    ++text;
    // A typed 0 counts as a missing start too: "0-4" is 1 to 4. A lone "0" has already returned as
    // 0 to 0.
    if (range.from == 0) range.from = 1;
    count = collect_digits(text, digits);
    if (count != 0) range.to = decimal_16(digits);
    if (range.to == 0) range.to = 20000;
    if (range.from > range.to) range.to = range.from;
    return range;
}

CommandLine parse_options(int argc, const char* const* argv) {
    CommandLine command;
    Options& options = command.options;
    bool switches_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // "-" alone names standard input; after "--" every argument is a file.
        if (switches_ended || std::strcmp(argument, "-") == 0 || !is_switch(argument)) {
            options.paths.emplace_back(argument);
            continue;
        }
        if (argument[0] == '-' && argument[1] == '-') {
            if (argument[2] == '\0') {
                switches_ended = true;
                continue;
            }
            if (std::strncmp(argument + 2, "html", 4) == 0 && (argument[6] == '\0' || argument[6] == '=')) {
                // The folder follows the "=", or is the next argument.
                const char* folder = argument[6] == '=' ? argument + 7 : next_value(i, argc, argv);
                options.html = true;
                options.html_folder = folder != nullptr ? folder : "";
                // A missing folder ends the reading, as a bad number of --jobs
                // does: "--html --help" is an error, not the help.
                if (options.html_folder.empty()) {
                    command.option_error = "vorn: option '--html' needs a folder (vorn --help lists the options)\n";
                    return command;
                }
                continue;
            }
            if (take_jobs(i, argc, argv, command)) {
                if (!command.bad_jobs.empty()) return command;
                continue;
            }
            if (!take_long_option(argument + 2, command)) command.unknown_option = argument;
            if (command.show_help || command.show_version || !command.unknown_option.empty()) return command;
            continue;
        }
        char letter = argument[1];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        const char* rest = letter == '\0' ? argument + 1 : argument + 2;
        switch (letter) {
            case 'T': {
                std::int16_t track = decimal_16(rest);
                options.track = track > 36 ? std::int16_t{36} : track;
                options.all_tracks = false;
                break;
            }
            case 'M': {
                options.listing.measure_range = true;
                MeasureRange range =
                    parse_measure_range(rest, {options.listing.measure_from, options.listing.measure_to});
                options.listing.measure_from = range.from;
                options.listing.measure_to = range.to;
                break;
            }
            case 'S':
                options.listing.smpu_notation = true;
                break;
            case 'D':
                options.listing.hex_column = true;
                break;
            case 'H':
            case '?':
                command.show_usage = true;
                return command;
            default:
                break;
        }
    }
    if (options.json && options.html && command.option_error == nullptr)
        command.option_error = "vorn: --json and --html exclude each other (vorn --help lists the options)\n";
    return command;
}

void print_usage(OutStream& listing, OutStream& errors) {
    constexpr char usage[] =
        "\n"
        // ＲＣＰファイルテキスト出力ユーティリティー　Ｖｅｒ　１．３１
        "\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x65\x83\x4c\x83\x58\x83\x67"
        "\x8f\x6f\x97\xcd\x83\x86\x81\x5b\x83\x65\x83\x42\x83\x8a\x83\x65\x83\x42\x81\x5b\x81\x40"
        "\x82\x75\x82\x85\x82\x92\x81\x40\x82\x50\x81\x44\x82\x52\x82\x50\n"
        "\n"
        // 実行方法　　ＶＯＲＮ　ＲＣＰファイル名　［オプション］
        "\x8e\xc0\x8d\x73\x95\xfb\x96\x40\x81\x40\x81\x40\x82\x75\x82\x6e\x82\x71\x82\x6d\x81\x40"
        "\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x81\x40\x81\x6d\x83\x49"
        "\x83\x76\x83\x56\x83\x87\x83\x93\x81\x6e\n"
        "\n"
        // ／ＴトラックＮｏ　　出力トラック指定（１～３６）
        "\x81\x5e\x82\x73\x83\x67\x83\x89\x83\x62\x83\x4e\x82\x6d\x82\x8f\x81\x40\x81\x40\x8f\x6f"
        "\x97\xcd\x83\x67\x83\x89\x83\x62\x83\x4e\x8e\x77\x92\xe8\x81\x69\x82\x50\x81\x60\x82\x52"
        "\x82\x55\x81\x6a\n"
        // ／Ｍｎ１－ｎ２　　　出力小節指定
        "\x81\x5e\x82\x6c\x82\x8e\x82\x50\x81\x7c\x82\x8e\x82\x51\x81\x40\x81\x40\x81\x40\x8f\x6f"
        "\x97\xcd\x8f\xac\x90\xdf\x8e\x77\x92\xe8\n"
        // ／Ｓ　　　　　　　　Ｓ－ＭＰＵ用チャンネル表記
        "\x81\x5e\x82\x72\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x82\x72"
        "\x81\x7c\x82\x6c\x82\x6f\x82\x74\x97\x70\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b\x95\x5c"
        "\x8b\x4c\n"
        // ／Ｄ　　　　　　　　１６進データ同時出力
        "\x81\x5e\x82\x63\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x82\x50"
        "\x82\x55\x90\x69\x83\x66\x81\x5b\x83\x5e\x93\xaf\x8e\x9e\x8f\x6f\x97\xcd\n"
        // ／Ｈ　／？　　　　　この表示
        "\x81\x5e\x82\x67\x81\x40\x81\x5e\x81\x48\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x82\xb1"
        "\x82\xcc\x95\x5c\x8e\xa6\n";
    // The listing goes out first, to keep the order when both streams share one place; the size
    // below leaves out the text's terminator.
    out_flush(listing);
    out_write(errors, usage, sizeof usage - 1);
    out_flush(errors);
}
