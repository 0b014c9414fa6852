#include "driver/song_pages.h"

#include <cstring>

#include "driver/help_text.h"
#include "system/names.h"
#include "system/page_files.h"

namespace {

// A file that this program wrote carries its mark near the start.
enum class PageState { absent, ours, foreign };
PageState page_state(const std::string& path) {
    char start[512];
    std::size_t got = 0;
    FileStart read = read_file_start(path, start, sizeof start, got);
    if (read == FileStart::absent) return PageState::absent;
    bool marked = read == FileStart::read &&
                  std::string_view(start, got).find(html_generator_mark) != std::string_view::npos;
    return marked ? PageState::ours : PageState::foreign;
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
    if (page_state(path) == PageState::foreign) {
        page_error(run, pages, "vorn: '", path, "' is no page of vorn; it is left as it is\n");
        return false;
    }
    if (!write_file_replacing(path, path + ".tmp", page.text)) {
        page_error(run, pages, "vorn: cannot write '", path, "'\n");
        return false;
    }
    return true;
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
    if (page_state(index) == PageState::foreign) {
        page_error(run, pages, "vorn: '", index, "' is no page of vorn; it is left as it is\n");
        return false;
    }
    return true;
}

void begin_song_page(PageRun& pages, const SongHeader& header, const FindEntry& entry, const char* shown_path) {
    pages.song = std::make_unique<SongPage>();
    pages.song->header = header;
    pages.song->shown_name = entry.shown_name;
    pages.song->shown_path = shown_path;
}

void add_track_lane(PageRun& pages, const ListingSwitches& switches, const LoadedTrack& track) {
    RollLane lane = begin_lane(track);
    walk_track(lane, switches, track);
    add_lane(*pages.song, std::move(lane));
}

bool finish_song_page(Run& run, PageRun& pages) {
    if (pages.song == nullptr) return true;
    std::unique_ptr<SongPage> song = std::move(pages.song);
    int number = pages.pages + 1;
    // One buffer for every page: it keeps the room the largest one took.
    pages.page.text.clear();
    write_song_page(pages.page, *song);
    if (!put_page(run, pages, page_file_name(number), pages.page)) return false;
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
    pages.page.text.clear();
    write_catalogue(pages.page, pages.rows);
    if (!put_page(run, pages, "index.html", pages.page)) return false;
    // An earlier run's pages past this run's last would show songs that are
    // not in the catalogue. A run writes its pages in a row from the first,
    // so they end at the first number that no file has; a file of such a
    // name that is not ours stays, and the pages after it too.
    for (int number = pages.pages + 1;; ++number) {
        const std::string path = pages.folder + page_file_name(number);
        PageState state = page_state(path);
        if (state != PageState::ours) break;
        remove_file(path);
    }
    return true;
}
