#include "driver/messages.h"

#include "platform/output.h"

namespace {

// Once the listing cannot be written the run stops there: the write failure
// is the one message left to give, and vorn_main gives it.
bool begin_message() { return out_flush(listing_out); }
void end_message() { out_flush(error_out); }

void bracketed(const char* before, const char* text, const char* after) {
    if (!begin_message()) return;
    out_text(error_out, before);
    out_text(error_out, text);
    out_text(error_out, after);
    end_message();
}

}  // namespace

void report_no_file() {
    if (!begin_message()) return;
    // ファイル名の指定がありません。
    out_text(error_out,
             "\n\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xcc\x8e\x77\x92\xe8\x82\xaa\x82\xa0"
             "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n");
    end_message();
}

void report_not_found(const char* pattern) {
    // ＲＣＰファイル[%s]が見つかりません。
    bracketed("\n\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b[", pattern,
              "]\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n");
}

void report_cannot_read(const char* path) {
    // [%s]を読み込めません。
    bracketed("\n[", path, "]\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42\n");
}

void report_foreign_file(const char* path) {
    // [%s]はＲＣＭ２用のファイルではありません。
    bracketed("\n[", path,
              "]\x82\xcd\x82\x71\x82\x62\x82\x6c\x82\x51\x97\x70\x82\xcc\x83\x74\x83\x40\x83\x43"
              "\x83\x8b\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n");
}

void report_no_memory() {
    if (!begin_message()) return;
    // メモリーが足りません。
    out_text(error_out, "\n\x83\x81\x83\x82\x83\x8a\x81\x5b\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9"
                        "\x82\xf1\x81\x42\n");
    end_message();
}

void report_write_failure() {
    // 出力を書き込めません。
    out_text(error_out, "\n\x8f\x6f\x97\xcd\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
                        "\x82\xf1\x81\x42\n");
    end_message();
}
