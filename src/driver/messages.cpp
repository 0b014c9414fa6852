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
    "\n\x83\x81\x83\x82\x83\x8a\x81\x5b\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";

// Once the listing cannot be written the run stops there: the write failure
// is the one message left to give, and vorn_main gives it.
bool begin_message(Run& run) { return out_flush(run.listing); }
void end_message(Run& run) { out_flush(run.errors); }

// Under --json the message is also an object on the listing, in its place
// there, before the listing is flushed.
void give_message(Run& run, const MessageParts& message) {
    if (run.options.json) write_message_json(run.listing, message);
    if (run.pages != nullptr) take_page_message(*run.pages, message);
    if (!begin_message(run)) return;
    out_text(run.errors, message.before);
    if (message.name != nullptr) out_outside_text(run.errors, message.name, std::strlen(message.name));
    out_text(run.errors, message.after);
    end_message(run);
}

// Its first LF stands apart, as the other messages' do before their brackets.
const MessageParts no_memory{"memory", "\n", nullptr, no_memory_text + 1, {}};

}  // namespace

void report_no_file(Run& run) {
    if (!begin_message(run)) return;
    // ファイル名の指定がありません。
    out_text(run.errors,
             "\n\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\x77\x92\xe8\x82\xaa\x82\xa0"
             "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n");
    end_message(run);
}

void report_not_found(Run& run, const char* pattern) {
    // ＲＣＰファイル[%s]が見つかりません。
    give_message(run, {"not_found", "\n\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b[", pattern,
                       "]\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n", {}});
}

void report_cannot_read(Run& run, const char* path, std::string_view opened_path) {
    // [%s]を読み込めません。
    give_message(run, {"cannot_read", "\n[", path,
                       "]\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42\n", opened_path});
}

void report_foreign_file(Run& run, const char* path, std::string_view opened_path) {
    // [%s]はＲＣＭ２用のファイルではありません。
    give_message(run, {"foreign", "\n[", path,
                       "]\x82\xcd\x82\x71\x82\x62\x82\x6c\x82\x51\x97\x70\x82\xcc\x83\x74\x83\x40\x83\x43"
                       "\x83\x8b\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n",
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
    // Each LF of the text may become CR LF.
    char text[2 * sizeof no_memory_text];
    TextLine line = line_in(text, sizeof text);
    put_text(line, no_memory_text);
    write_sink(stderr, text, static_cast<std::size_t>(line.at - text));
}

// The listing is the stream that failed: no object of this message could
// reach it, nor be told from a line the failure cut off.
void report_write_failure(Run& run) {
    // 出力を書き込めません。
    out_text(run.errors, "\n\x8f\x6f\x97\xcd\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
                        "\x82\xf1\x81\x42\n");
    end_message(run);
}
