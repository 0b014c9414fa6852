/*
 * Begins lines with an indent in place of the columns, and ends lines that carry no record bytes.
 */
#include "render/line_layout.h"

#include "song/records.h"
#include "text/format_text.h"

TextLine begin_indented_line(TrackListing& listing, int indent) {
    TextLine line = out_line(listing.out);
    put_spaces(line, indent);
    return line;
}

void end_plain_line(TrackListing& listing, TextLine line) {
    put_line_end(line);
    out_take(listing.out, line);
}

