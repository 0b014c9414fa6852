#include "driver/song_pages.h"

#include <cstring>

#include "driver/help_text.h"
#include "platform/names.h"
#include "platform/page_files.h"

namespace {

// A file that this program wrote carries its mark near the start.
bool carries_mark(const std::string& path) {
    char start[512];
    std::size_t got = read_file_start(path, start, sizeof start);
    return std::string_view(start, got).find(html_generator_mark) != std::string_view::npos;
}

void page_error(Run& run, PageRun& pages, const char* before, const std::string& path, const char* after) {
    write_named_error(run.errors, before, path, after);
    out_flush(run.errors);
    pages.failed = true;
}

// Replaces the file `name` of the folder with `page`, unless a file of that
// name is none of this program's.
bool put_page(Run& run, PageRun& pages, const std::string& name, const HtmlPage& page) {
    const std::string path = pages.folder + name;
    if (path_exists(path) && !carries_mark(path)) {
        page_error(run, pages, "vorn: '", path, "' is no page of vorn; it is left as it is\n");
        return false;
    }
    if (!write_file_replacing(path, path + ".tmp", page.text)) {
        page_error(run, pages, "vorn: cannot write '", path, "'\n");
        return false;
    }
    return true;
}

// The number of a page's name ("0012.html"), 0 for any other name.
int page_number_of(const std::string& name) {
    constexpr std::string_view extension = ".html";
    if (name.size() < 4 + extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    std::size_t digits = name.size() - extension.size();
    if (digits > 9) return 0;
    int number = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return page_file_name(number) == name ? number : 0;
}

}  // namespace

bool begin_pages(Run& run, PageRun& pages) {
    const std::string& folder = run.options.html_folder;
    FolderResult made = make_page_folder(folder);
    if (made == FolderResult::not_a_folder) {
        page_error(run, pages, "vorn: '", folder, "' is not a folder\n");
        return false;
    }
    if (made == FolderResult::cannot_make) {
        page_error(run, pages, "vorn: cannot make the folder '", folder, "'\n");
        return false;
    }
    pages.folder = folder;
    if (pages.folder.back() != '/' && pages.folder.back() != folder_separator) pages.folder += folder_separator;
    // The catalogue is checked first, so that a folder of other files is left before any page is written.
    const std::string index = pages.folder + "index.html";
    if (path_exists(index) && !carries_mark(index)) {
        page_error(run, pages, "vorn: '", index, "' is no page of vorn; it is left as it is\n");
        return false;
    }
    return true;
}

void begin_song_page(PageRun& pages, const SongHeader& header, const FindEntry& entry) {
    pages.song = std::make_unique<SongPage>();
    pages.song->header = header;
    pages.song->shown_name = entry.shown_name;
}

void add_track_lane(PageRun& pages, const Options& options, const LoadedTrack& track) {
    RollLane lane = begin_lane(track);
    walk_track(lane, options, track);
    add_lane(*pages.song, std::move(lane));
}

bool finish_song_page(Run& run, PageRun& pages) {
    if (pages.song == nullptr) return true;
    std::unique_ptr<SongPage> song = std::move(pages.song);
    int number = pages.pages + 1;
    HtmlPage page;
    write_song_page(page, *song);
    if (!put_page(run, pages, page_file_name(number), page)) return false;
    pages.pages = number;
    pages.rows.push_back(catalogue_row(*song, number));
    return true;
}

void take_page_message(PageRun& pages, const MessageParts& message) {
    std::string text = std::string(message.before) + (message.name != nullptr ? message.name : "") + message.after;
    std::erase(text, '\n');
    if (pages.song != nullptr) {
        if (!pages.song->message.empty()) pages.song->message += ' ';
        pages.song->message += text;
        return;
    }
    // A file that was met but could not be listed; a pattern that found none is no file.
    if (std::strcmp(message.kind, "cannot_read") != 0 && std::strcmp(message.kind, "foreign") != 0) return;
    CatalogueRow row;
    row.shown_name = message.name;
    row.message = std::move(text);
    pages.rows.push_back(std::move(row));
}

bool finish_pages(Run& run, PageRun& pages) {
    if (pages.failed) return false;
    HtmlPage index;
    write_catalogue(index, pages.rows);
    if (!put_page(run, pages, "index.html", index)) return false;
    // An earlier run's pages past this run's last would show songs that are not in the catalogue.
    DirSearch search;
    FindEntry entry;
    for (bool more = find_first(search, pages.folder, "*.html", entry); more; more = find_next(search, entry)) {
        int number = page_number_of(entry.name);
        const std::string path = pages.folder + entry.name;
        if (number > pages.pages && carries_mark(path)) remove_file(path);
    }
    return true;
}
