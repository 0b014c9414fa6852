#include "driver/driver.h"

#include <cstdlib>

#include "driver/messages.h"
#include "driver/options.h"
#include "platform/output.h"
#include "rcp/song_header_listing.h"
#include "track/measure_table.h"
#include "track/track_header.h"
#include "track/walk_track.h"

SongHeader song_header;
TrackHeader track_header;

namespace {

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Byte positions of the last directory separator and the last dot in `text`,
// stepping over double-byte characters whole.
void scan_separators(const std::string& text, std::size_t from, std::size_t& last_separator,
                     std::size_t& last_dot) {
    last_separator = std::string::npos;
    last_dot = std::string::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c)) {
            ++i;
        } else if (c == '\\' || c == '/') {
            last_separator = i;
            last_dot = std::string::npos;
        } else if (c == '.') {
            last_dot = i;
        }
    }
}

}  // namespace

SplitPath split_path(const std::string& path) {
    SplitPath split;
    std::size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':') {
        split.drive = path.substr(0, 2);
        rest = 2;
    }
    std::size_t last_separator = 0;
    std::size_t last_dot = 0;
    scan_separators(path, rest, last_separator, last_dot);
    std::size_t name_start = rest;
    if (last_separator != std::string::npos) {
        split.directory = path.substr(rest, last_separator + 1 - rest);
        name_start = last_separator + 1;
    }
    if (last_dot != std::string::npos) {
        split.base_name = path.substr(name_start, last_dot - name_start);
        split.extension = path.substr(last_dot);
    } else {
        split.base_name = path.substr(name_start);
    }
    return split;
}

bool is_rcp_extension(const std::string& extension) {
    return extension == ".RCP" || extension == ".R36";
}

namespace {

// Found names keep their case on these systems, so the test on them ignores it.
bool is_rcp_name(const std::string& name) {
    std::string extension = split_path(name).extension;
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return is_rcp_extension(extension);
}

}  // namespace

int run_listing() {
    if (options.path.empty()) {
        report_no_file();
        print_usage();
        return 1;
    }
    SplitPath split = split_path(options.path);
    std::string extension = is_rcp_extension(split.extension) ? split.extension : std::string(".*");
    std::string directory_prefix = split.drive + split.directory;
    std::string name_pattern = split.base_name + extension;
    options.path = directory_prefix + name_pattern;

    DirSearch search;
    FindEntry entry;
    int counted = 0;
    for (bool found = find_first(search, directory_prefix, name_pattern, entry); found;
         found = find_next(search, entry)) {
        if (!is_rcp_name(entry.name)) continue;
        ++counted;
        list_file(directory_prefix, entry);
        if (listing_out.failed) return 1;
    }
    if (counted == 0) {
        report_not_found(options.path.c_str());
        return 1;
    }
    return 0;
}

int vorn_main(int argc, const char* const* argv) {
    out_open(listing_out, stdout);
    out_open(error_out, stderr);
    int status = 0;
    if (parse_options(argc, argv)) status = run_listing();
    if (!out_flush(listing_out)) {
        report_write_failure();
        status = 1;
    }
    out_flush(error_out);
    return status;
}

void list_file(const std::string& directory_prefix, const FindEntry& entry) {
    std::string full_path = directory_prefix + entry.name;
    std::FILE* stream = std::fopen(full_path.c_str(), "rb");
    if (stream == nullptr) {
        report_cannot_read(full_path.c_str());
        return;
    }
    list_stream(stream, full_path.c_str(), entry);
}

void list_stream(std::FILE* stream, const char* full_path, const FindEntry& entry) {
    if (std::fread(song_header.raw, sizeof song_header.raw, 1, stream) != 1) {
        report_cannot_read(full_path);
        std::fclose(stream);
        return;
    }
    if (!has_rcp_signature(song_header)) {
        report_foreign_file(full_path);
        std::fclose(stream);
        return;
    }
    list_song_header(song_header, entry, options);

    std::uint16_t track_count = track_block_count(song_header);
    if (!options.all_tracks && options.track == 0) {
        std::fclose(stream);
        return;
    }
    std::uint32_t block_offset = song_header_size;
    bool stop = false;
    for (std::uint16_t block_position = 0; block_position < track_count; ++block_position) {
        if (stop || std::feof(stream) || listing_out.failed) break;
        if (std::fread(track_header.raw, sizeof track_header.raw, 1, stream) != 1) {
            if (block_position < 18) report_cannot_read(full_path);
            break;
        }
        std::uint16_t size = block_size(track_header);
        if (size < track_header_size) {
            // No valid block is shorter than its own header: the file is damaged here.
            report_cannot_read(full_path);
            break;
        }
        block_offset += size;
        bool selected = options.track == 0 || options.track == block_position + 1;
        if (!selected) {
            if (std::fseek(stream, static_cast<long>(block_offset), SEEK_SET) != 0) break;
            continue;
        }
        if (!options.all_tracks) stop = true;
        if (!options.measure_range) write_track_header(block_position + 1);
        std::uint16_t length = body_length(track_header);
        if (length <= 4) {
            if (std::fseek(stream, static_cast<long>(block_offset), SEEK_SET) != 0) break;
            continue;
        }
        if (!load_track(block_position, length, stream, full_path)) return;
    }
    std::fclose(stream);
}

bool load_track(int block_position, std::uint16_t length, std::FILE* stream,
                const char* full_path) {
    auto* body = static_cast<std::uint8_t*>(std::malloc(length));
    if (body == nullptr) {
        report_no_memory();
        std::fclose(stream);
        return false;
    }
    if (std::fread(body, length, 1, stream) != 1) {
        std::free(body);
        report_cannot_read(full_path);
        std::fclose(stream);
        return false;
    }
    std::uint16_t count = count_measures(body, length);
    auto* entries = static_cast<std::uint16_t*>(std::calloc(count, sizeof(std::uint16_t)));
    if (entries == nullptr) {
        std::free(body);
        report_no_memory();
        std::fclose(stream);
        return false;
    }
    measure_table = MeasureTable{entries, count};
    fill_measure_table(body, length, measure_table);
    walk_track(block_position + 1, body, length);
    measure_table = MeasureTable{};
    std::free(entries);
    std::free(body);
    return true;
}
