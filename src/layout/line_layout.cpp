/*
 * Starts an indented line and ends a plain one; the line must be complete before end_plain_line
 * takes it.
 */
#include "layout/line_layout.h"

#include "platform/format_text.h"
#include "rcp/records.h"

TextLine begin_indented_line(TrackListing& listing, int indent) {
    TextLine line = out_line(listing.out);
    put_spaces(line, indent);
    return line;
}

void end_plain_line(TrackListing& listing, TextLine line) {
    put_line_end(line);
    out_take(listing.out, line);
}

