#include "driver/messages.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "driver/message_json.h"
#include "driver/song_pages.h"
#include "output/ordered_ring.h"
#include "system/system_stream.h"
#include "text/text_line.h"

namespace {

// メモリーが足りません。
constexpr char no_memory_text[] =
    "\x83\x81\x83\x82\x83\x8a\x81\x5b\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";

// Once the listing cannot be written the run stops there: the write failure
// is the one message left to give, and vorn_main gives it.
bool begin_message(Run& run) { return out_flush(run.listing); }
void end_message(Run& run) { out_flush(run.errors); }

void put_message_line_end(OutStream& out) {
    TextLine line = out_line(out);
    put_line_end(line);
    out_take(out, line);
}

// A message stands on a line of its own after an empty one, each ended as
// the stream ends its lines.
void write_message_lines(OutStream& out, const MessageParts& message) {
    put_message_line_end(out);
    out_text(out, message.before);
    if (message.name != nullptr) out_outside_text(out, message.name, std::strlen(message.name));
    out_text(out, message.after);
    put_message_line_end(out);
}

const MessageParts no_memory{"memory", "", nullptr, no_memory_text, {}};

// Under --json the message is also an object on the listing, in its place
// there, before the listing is flushed. A message that the page could not
// take is still given, and the lack of memory after it: a thread's message
// has no caller left to throw to.
void give_message(Run& run, const MessageParts& message) {
    if (run.options.json) write_message_json(run.listing, message);
    bool page_lacked = false;
    if (run.pages != nullptr) {
        try {
            take_page_message(*run.pages, message);
        } catch (const std::bad_alloc&) {
            page_lacked = true;
            run.out_of_memory = true;
        }
    }
    if (!begin_message(run)) return;
    write_message_lines(run.errors, message);
    if (page_lacked) write_message_lines(run.errors, no_memory);
    end_message(run);
}

}  // namespace

void report_no_file(Run& run) {
    if (!begin_message(run)) return;
    // ファイル名の指定がありません。
    write_message_lines(run.errors, {"no_file", "", nullptr,
                                     "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\x77\x92\xe8"
                                     "\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42",
                                     {}});
    end_message(run);
}

void report_not_found(Run& run, const char* pattern) {
    // ＲＣＰファイル[%s]が見つかりません。
    give_message(run, {"not_found", "\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b[", pattern,
                       "]\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42", {}});
}

void report_cannot_read(Run& run, const char* path, std::string_view opened_path) {
    // [%s]を読み込めません。
    give_message(run, {"cannot_read", "[", path,
                       "]\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42", opened_path});
}

void report_foreign_file(Run& run, const char* path, std::string_view opened_path) {
    // [%s]はＲＣＭ２用のファイルではありません。
    give_message(run, {"foreign", "[", path,
                       "]\x82\xcd\x82\x71\x82\x62\x82\x6c\x82\x51\x97\x70\x82\xcc\x83\x74\x83\x40\x83\x43"
                       "\x83\x8b\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42",
                       opened_path});
}

void report_no_memory(Run& run) {
    // Where nothing of the file is written yet, it is listed again at the head.
    if (run.lack_is_retried && ring_claim_lack(run.listing)) throw std::bad_alloc();
    run.out_of_memory = true;
    give_message(run, no_memory);
}

void report_no_memory_on_listing(Run& run) {
    write_message_json(run.listing, no_memory);
    out_finish(run.listing);
}

void report_no_memory_unbuffered() {
    // The empty line and the message's line, each ended in CR LF.
    char text[sizeof no_memory_text + 4];
    TextLine line = line_in(text, sizeof text);
    put_line_end(line);
    put_literal(line, no_memory_text);
    put_line_end(line);
    write_sink(stderr, text, static_cast<std::size_t>(line.at - text));
}

// The listing is the stream that failed: no object of this message could
// reach it, nor be told from a line the failure cut off.
void report_write_failure(Run& run) {
    // 出力を書き込めません。
    write_message_lines(run.errors, {"write_failure", "", nullptr,
                                     "\x8f\x6f\x97\xcd\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82"
                                     "\xb9\x82\xf1\x81\x42",
                                     {}});
    end_message(run);
}
