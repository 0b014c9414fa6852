// Lists an arbitrary byte string as one song file, seven times in one
// process, through the same calls as the program: the switches go through
// parse_options, the file is read from memory through list_open_file, both
// streams go into strings. The first two listings go through one run, as
// the program lists one file after another, and must be the same bytes:
// nothing of one listing may carry over into the next. The third is in
// UTF-8 mode and must be the first one converted byte by byte, the CR of
// each CR LF left out, by the plain reference conversion below. The fourth
// and the fifth are for a terminal. The one in code page 932 must hold no
// control byte but its CR LF line ends and only whole characters, and must
// be the first listing with some bytes of texts shown as "?", so that no
// line end stands where the first has none; the one in UTF-8 must hold no
// control byte but its LF line ends, as many as the fourth. The sixth,
// under --json, must give the same messages, lines that each are one JSON
// object ended by LF alone, and events whose bytes joined are each track's
// records; the seventh, through the sixth's run, must be the same bytes.
// The JSON lines are read by the strict reader below, which keeps only the
// members the check needs: a document built for each line of a listing of
// megabytes took most of the time of an input.
//
// Input layout: 4 bytes that choose the switches, then the file itself.
//   byte 0: bit 0 /D, bit 1 /S, bit 2 /M, bit 3 /T,
//           bits 4-5 the form of /M (0 "/Ma-b", 1 "/Ma", 2 "/Ma-", 3 "/M-b"),
//           bit 6 switches written as "-d" instead of "/D",
//           bit 7 /T without a number
//   byte 1: the first measure a, byte 2: the last measure b (0-255)
//   byte 3: the track for /T, taken modulo 40 (so /T37 and up also occur)
// An input shorter than 4 bytes is padded with zeros.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "output/output.h"
#include "song/event_record.h"
#include "song/records.h"
#include "system/input_file.h"
#include "text/encoding.h"
#include "text/sjis.h"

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

ssize_t append_written(void* text, const char* bytes, std::size_t size) {
    static_cast<std::string*>(text)->append(bytes, size);
    return static_cast<ssize_t>(size);
}

// An unbuffered stream whose bytes are appended to `text`, closed when the
// record goes. Unlike a memory stream it takes room reserved ahead, and its
// text needs no copy when it is closed.
struct TextSink {
    std::FILE* file;

    explicit TextSink(std::string& text)
        : file(fopencookie(&text, "w", cookie_io_functions_t{nullptr, append_written, nullptr, nullptr})) {
        if (file == nullptr || std::setvbuf(file, nullptr, _IONBF, 0) != 0) std::abort();
    }
    ~TextSink() { std::fclose(file); }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
};

// One run of the program, as it lists one file after another: its streams
// write into the two texts, and what a listing leaves in the run stays there
// for the next.
struct Lister {
    Listing written;
    TextSink listing_sink{written.listing};
    TextSink errors_sink{written.errors};
    std::unique_ptr<Run> run = std::make_unique<Run>();

    Lister(const Options& options, bool utf8, bool terminal = false) {
        use_options(*run, options);
        if (!out_open(run->listing, listing_sink.file) || !out_open(run->errors, errors_sink.file)) std::abort();
        if (utf8 && (!out_use_utf8(run->listing) || !out_use_utf8(run->errors))) std::abort();
        // As the program sets the listing's stream for JSON Lines.
        if (options.json) out_use_utf8_text(run->listing);
        if (terminal) {
            out_use_terminal(run->listing);
            out_use_terminal(run->errors);
        }
    }
    ~Lister() {
        if (!out_finish(run->listing) || !out_finish(run->errors)) std::abort();
    }
    Lister(const Lister&) = delete;
    Lister& operator=(const Lister&) = delete;
};

// Lists the file once more through the lister's run; what it wrote.
// `listing_room`: the listing's expected size, reserved ahead.
Listing list_next(Lister& lister, const std::uint8_t* file, std::size_t file_size, std::size_t listing_room) {
    lister.written.listing.clear();
    lister.written.errors.clear();
    lister.written.listing.reserve(listing_room);
    // Read from memory as from a disk file: a seek past the end succeeds
    // and the read after it fails.
    InputFile input = open_memory_input(file, file_size);
    FindEntry entry;
    entry.name = "FUZZ.RCP";
    entry.shown_name = entry.name;
    entry.size = static_cast<std::uint32_t>(file_size);
    entry.date = static_cast<std::uint16_t>((12 << 9) | (3 << 5) | 5);    // 1992-03-05
    entry.time = static_cast<std::uint16_t>((14 << 11) | (7 << 5) | 15);  // 14:07:30
    list_open_file(*lister.run, input, "FUZZ.RCP", entry);
    // Each listing ends with a whole line: nothing waits in the streams.
    if (!out_flush(lister.run->listing) || !out_flush(lister.run->errors)) std::abort();
    return std::move(lister.written);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 932 to UTF-8 one byte or pair at a time, CR LF as LF: what the
// UTF-8 stream must give, however its buffer and its pieces fall.
std::string reference_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);  // a pair of bytes gives at most 3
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

// Whether `text` holds only whole characters of code page 932 and no control
// byte but CR LF line ends.
bool only_characters_and_line_ends(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
            ++i;
        } else if (is_control_byte(c) || c == 0x80 || c == 0xA0 || c >= 0xFD) {
            return false;
        } else if (is_lead_byte(c)) {
            if (i + 1 == size || !is_trail_byte(bytes[i + 1])) return false;
            ++i;
        }
    }
    return true;
}

// Whether the terminal's listing is the file's with some bytes shown as "?":
// a "?" stands for one byte of the file, or for the CR LF that an LF of a
// text became there. So no line end of the terminal's lacks its own in the file.
bool is_file_listing_shown(const std::string& terminal, const std::string& file) {
    std::size_t at = 0;
    for (const char c : terminal) {
        if (at == file.size()) return false;
        if (file[at] == c) {
            ++at;
        } else if (c == '?') {
            at += file.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        } else {
            return false;
        }
    }
    return at == file.size();
}

// No control byte but the LF line ends, as many as `line_ends`.
bool only_lf_line_ends(const std::string& text, std::size_t line_ends) {
    std::size_t count = 0;
    for (const char c : text) {
        if (c == '\n')
            ++count;
        else if (is_control_byte(static_cast<unsigned char>(c)))
            return false;
    }
    return count == line_ends;
}

std::size_t crlf_count(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
    return count;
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

// A strict reader of one JSON text (RFC 8259), made for the check below:
// exactly one value, strings of valid UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF) with no control character and only well-formed
// escapes, surrogate escapes in pairs, numbers in the grammar's form. Of the
// top object's own members (not those of a nested value) it keeps "type",
// "track" and "bytes"; a member named twice counts with its last value, as
// in a parsed document.
struct JsonReader {
    const char* at = nullptr;
    const char* end = nullptr;
    int depth = 0;
    std::string text;  // the last string kept, its escapes undone
    std::int64_t number = 0;
    bool number_fits = false;  // an int
    bool has_type = false;
    bool is_event = false;
    bool has_track = false;  // an integer that fits an int
    int track = 0;
    bool has_bytes = false;  // a string
    std::string bytes;
};

enum class JsonValue { bad, string, integer, other };
enum class JsonMember { other, type, track, bytes };

// Far deeper than any listing nests; it bounds the recursion.
constexpr int json_max_depth = 64;

bool json_word(JsonReader& r, const char* word) {
    for (; *word != '\0'; ++word, ++r.at)
        if (r.at == r.end || *r.at != *word) return false;
    return true;
}

void json_skip_space(JsonReader& r) {
    while (r.at != r.end && (*r.at == ' ' || *r.at == '\t' || *r.at == '\r')) ++r.at;
}

bool json_take(JsonReader& r, char c) {
    json_skip_space(r);
    if (r.at == r.end || *r.at != c) return false;
    ++r.at;
    json_skip_space(r);
    return true;
}

// The length of the UTF-8 sequence at `s`, 0 when it is not one.
std::size_t utf8_length(const unsigned char* s, std::size_t left) {
    const auto in = [&](std::size_t i, unsigned low, unsigned high) {
        return i < left && s[i] >= low && s[i] <= high;
    };
    const unsigned c = s[0];
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// Four hexadecimal digits after "\u"; -1 when they are not.
long json_hex4(JsonReader& r) {
    if (r.end - r.at < 4) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *r.at++;
        const int digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The escape after a backslash at r.at; its character onto r.text when `keep`.
bool json_escape(JsonReader& r, bool keep) {
    ++r.at;
    if (r.at == r.end) return false;
    const char escape = *r.at++;
    char32_t character;
    switch (escape) {
        case '"': case '\\': case '/': character = static_cast<char32_t>(escape); break;
        case 'b': character = '\b'; break;
        case 'f': character = '\f'; break;
        case 'n': character = '\n'; break;
        case 'r': character = '\r'; break;
        case 't': character = '\t'; break;
        case 'u': {
            const long unit = json_hex4(r);
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (!json_word(r, "\\u")) return false;
                const long low = json_hex4(r);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                character = static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                character = static_cast<char32_t>(unit);
            }
            break;
        }
        default: return false;
    }
    if (keep) append_utf8(r.text, character);
    return true;
}

// A string from its opening quote; into r.text when `keep`, each run of
// plain characters in one piece.
bool json_string(JsonReader& r, bool keep) {
    ++r.at;
    if (keep) r.text.clear();
    const char* plain = r.at;
    while (r.at != r.end) {
        const auto c = static_cast<unsigned char>(*r.at);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++r.at;
            continue;
        }
        if (keep) r.text.append(plain, r.at);
        if (c == '"') {
            ++r.at;
            return true;
        }
        if (c < 0x20) return false;
        if (c >= 0x80) {
            const std::size_t length =
                utf8_length(reinterpret_cast<const unsigned char*>(r.at), static_cast<std::size_t>(r.end - r.at));
            if (length == 0) return false;
            if (keep) r.text.append(r.at, length);
            r.at += length;
        } else if (!json_escape(r, keep)) {
            return false;
        }
        plain = r.at;
    }
    return false;
}

// A number in the grammar's form that a double holds: one too large for it
// is refused, as by common JSON libraries.
JsonValue json_number(JsonReader& r) {
    const char* start = r.at;
    const auto digit = [&] { return r.at != r.end && *r.at >= '0' && *r.at <= '9'; };
    const bool negative = r.at != r.end && *r.at == '-';
    if (negative) ++r.at;
    if (!digit()) return JsonValue::bad;
    std::int64_t magnitude = 0;
    if (*r.at == '0') {
        ++r.at;
    } else {
        // Held at 2^40 once past it: still past any int, and ten times it
        // still fits.
        for (; digit(); ++r.at) magnitude = std::min(magnitude * 10 + (*r.at - '0'), std::int64_t{1} << 40);
    }
    r.number = negative ? -magnitude : magnitude;
    r.number_fits = r.number >= INT_MIN && r.number <= INT_MAX;
    JsonValue kind = JsonValue::integer;
    if (r.at != r.end && *r.at == '.') {
        ++r.at;
        if (!digit()) return JsonValue::bad;
        while (digit()) ++r.at;
        kind = JsonValue::other;
    }
    if (r.at != r.end && (*r.at == 'e' || *r.at == 'E')) {
        ++r.at;
        if (r.at != r.end && (*r.at == '+' || *r.at == '-')) ++r.at;
        if (!digit()) return JsonValue::bad;
        while (digit()) ++r.at;
        kind = JsonValue::other;
    }
    // An integer of up to 18 characters is always within range.
    if (kind == JsonValue::other || r.at - start > 18) {
        const std::string number(start, r.at);
        if (!std::isfinite(std::strtod(number.c_str(), nullptr))) return JsonValue::bad;
    }
    return kind;
}

JsonValue json_value(JsonReader& r, bool keep_text);

// Compared a byte at a time: each memcmp would go through the fuzzer's hook.
bool text_is(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size(); ++i)
        if (word[i] == '\0' || text[i] != word[i]) return false;
    return word[i] == '\0';
}

// An object or an array from its opening bracket.
bool json_container(JsonReader& r, char close) {
    const bool object = close == '}';
    ++r.at;
    if (++r.depth > json_max_depth) return false;
    const bool own = object && r.depth == 1;
    if (json_take(r, close)) return --r.depth, true;
    for (;;) {
        JsonMember member = JsonMember::other;
        if (object) {
            if (r.at == r.end || *r.at != '"' || !json_string(r, own) || !json_take(r, ':')) return false;
            if (own)
                member = text_is(r.text, "type") ? JsonMember::type : text_is(r.text, "track") ? JsonMember::track
                       : text_is(r.text, "bytes") ? JsonMember::bytes : JsonMember::other;
        }
        const JsonValue value = json_value(r, member == JsonMember::type || member == JsonMember::bytes);
        if (value == JsonValue::bad) return false;
        if (member == JsonMember::type) {
            r.has_type = true;
            r.is_event = value == JsonValue::string && text_is(r.text, "event");
        } else if (member == JsonMember::track) {
            r.has_track = value == JsonValue::integer && r.number_fits;
            r.track = static_cast<int>(r.number);
        } else if (member == JsonMember::bytes) {
            r.has_bytes = value == JsonValue::string;
            if (r.has_bytes) r.bytes.swap(r.text);
        }
        if (json_take(r, close)) return --r.depth, true;
        if (!json_take(r, ',')) return false;
    }
}

JsonValue json_value(JsonReader& r, bool keep_text) {
    if (r.at == r.end) return JsonValue::bad;
    switch (*r.at) {
        case '{': return json_container(r, '}') ? JsonValue::other : JsonValue::bad;
        case '[': return json_container(r, ']') ? JsonValue::other : JsonValue::bad;
        case '"': return json_string(r, keep_text) ? JsonValue::string : JsonValue::bad;
        case 't': return json_word(r, "true") ? JsonValue::other : JsonValue::bad;
        case 'f': return json_word(r, "false") ? JsonValue::other : JsonValue::bad;
        case 'n': return json_word(r, "null") ? JsonValue::other : JsonValue::bad;
        default: return json_number(r);
    }
}

// Reads [begin, end) as one JSON object, space around it allowed.
bool read_json_object(JsonReader& r, const char* begin, const char* end) {
    r.at = begin;
    r.end = end;
    r.depth = 0;
    r.has_type = r.is_event = r.has_track = r.has_bytes = false;
    json_skip_space(r);
    if (r.at == r.end || *r.at != '{' || json_value(r, false) != JsonValue::other) return false;
    json_skip_space(r);
    return r.at == r.end;
}

// Every line of the --json listing is one JSON object ended by LF alone,
// with a member "type"; an event has an integer "track" and a string "bytes";
// and without /M, which leaves records out, each walked track's events' bytes
// joined are its records up to its end record.
void check_json_lines(const std::string& listing, const Options& options, const std::uint8_t* file,
                      std::size_t file_size) {
    std::map<int, std::string> joined;
    JsonReader reader;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find('\n', at);
        if (end == std::string::npos || (end > at && listing[end - 1] == '\r')) std::abort();
        if (!read_json_object(reader, listing.data() + at, listing.data() + end)) std::abort();
        if (!reader.has_type) std::abort();
        if (reader.is_event) {
            if (!reader.has_track || !reader.has_bytes) std::abort();
            joined[reader.track] += reader.bytes;
        }
        at = end + 1;
    }
    if (options.listing.measure_range) return;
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

    const std::uint8_t* file = data + taken;
    const std::size_t file_size = size - taken;
    Listing first;
    {
        Lister lister(command.options, false);
        first = list_next(lister, file, file_size, 0);
        Listing second = list_next(lister, file, file_size, first.listing.size());
        if (first.listing != second.listing || first.errors != second.errors) std::abort();
    }
    {
        Lister lister(command.options, true);
        Listing utf8 = list_next(lister, file, file_size, first.listing.size() * 3 / 2);
        if (utf8.listing != reference_utf8(first.listing) || utf8.errors != reference_utf8(first.errors))
            std::abort();
    }
    {
        Lister lister(command.options, false, true);
        Listing shown = list_next(lister, file, file_size, first.listing.size());
        if (!only_characters_and_line_ends(shown.listing) || !is_file_listing_shown(shown.listing, first.listing) ||
            shown.errors != first.errors)
            std::abort();
        Lister utf8_lister(command.options, true, true);
        Listing utf8_shown = list_next(utf8_lister, file, file_size, first.listing.size() * 3 / 2);
        if (!only_lf_line_ends(utf8_shown.listing, crlf_count(shown.listing)) ||
            !only_lf_line_ends(utf8_shown.errors, crlf_count(shown.errors)))
            std::abort();
    }
    Options json_options = command.options;
    json_options.json = true;
    Lister lister(json_options, false);
    Listing json = list_next(lister, file, file_size, 0);
    if (json.errors != first.errors) std::abort();
    check_json_lines(json.listing, json_options, file, file_size);
    Listing json_again = list_next(lister, file, file_size, json.listing.size());
    if (json_again.listing != json.listing || json_again.errors != json.errors) std::abort();
    return 0;
}
