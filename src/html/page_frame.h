#pragma once

#include <string_view>

#include "html/html_text.h"

struct SongPage;

// What every page shares: the head with its style and mark, and the end.
// `title` is code page 932.
void write_page_head(HtmlPage& page, std::string_view title);
void write_page_end(HtmlPage& page);
// The song's figures as a page's header shows them: name, tempo, beat, key, time base.
void write_song_figures(HtmlPage& page, const SongPage& song);
