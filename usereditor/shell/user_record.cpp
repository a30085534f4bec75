/*
 * Converts one 337-byte user record between its raw bytes and a UserRecord, and merges an edit
 * into a newer copy of the same record. Decoding keeps the raw bytes beside the fields and
 * encoding starts from them, so both must use the same offsets. The merge works on bytes alone,
 * guided by a table of spans that is built and checked at compile time. A change to the layout has
 * to reach the decoder, the encoder and that table together.
 */
#include "usereditor/shell/user_record.h"

#include <algorithm>
#include <cstring>

#include "records/codec.h"

namespace ue::shell {

namespace {

// Every field of the record as (offset, size); arrays element by element.
struct Span {
    int offset, size;
};

// The terms follow the order of MakeSpans and add up to 83. Too small a count makes the
// compile-time fill run past the array, which does not compile; too large a one leaves {0, 0}
// entries at the end, which SpansTileRecord refuses because their offset is not 337.
constexpr int kSpanCount = 7 + 3 + 2 + 6 + 30 + 10 + 4 + 1 + 10 + 10;

constexpr std::array<Span, kSpanCount> MakeSpans() {
    std::array<Span, kSpanCount> s{};
    int n = 0;
    // A text's span is one byte longer than its capacity, for the length byte: a name of 30
    // characters takes {0, 31}.
    const Span fixed[] = {{0, 31},   {31, 36}, {67, 21}, {88, 3},  {91, 3},  {94, 13},
                          {107, 14}, {121, 2}, {123, 2}, {125, 2}, {127, 6}, {133, 6},
                          {139, 2},  {141, 2}, {143, 2}, {145, 2}, {147, 2}, {149, 2}};
    for (const Span& f : fixed) s[n++] = f;
    for (int i = 0; i < 30; ++i) s[n++] = {151 + i, 1};
    for (int i = 0; i < 10; ++i) s[n++] = {181 + i, 1};
    s[n++] = {191, 2};
    s[n++] = {193, 2};
    s[n++] = {195, 1};
    s[n++] = {196, 1};
    s[n++] = {197, 60};
    for (int i = 0; i < 10; ++i) s[n++] = {257 + 2 * i, 2};
    for (int i = 0; i < 10; ++i) s[n++] = {277 + 6 * i, 6};
    return s;
}

constexpr std::array<Span, kSpanCount> kSpans = MakeSpans();

constexpr bool SpansTileRecord() {
    int at = 0;
    for (const Span& s : kSpans) {
        if (s.offset != at) return false;
        at += s.size;
    }
    return at == kUserRecordSize;
}
static_assert(SpansTileRecord(), "field spans must cover the record exactly, in order");

} // namespace

UserRecord DecodeUserRecord(const uint8_t* b) {
    UserRecord r;
    std::copy(b, b + kUserRecordSize, r.bytes.begin());
    r.Name = rec::GetLenString(b + 0, 30);
    r.Signature = rec::GetLenString(b + 31, 35);
    r.City = rec::GetLenString(b + 67, 20);
    r.State = rec::GetLenString(b + 88, 2);
    r.Age = rec::GetLenString(b + 91, 2);
    r.Password = rec::GetLenString(b + 94, 12);
    r.Phone = rec::GetLenString(b + 107, 13);
    r.IdNumber = rec::GetInt16(b + 121);
    r.MaxTime = rec::GetInt16(b + 123);
    r.TimeLeft = rec::GetInt16(b + 125);
    r.LastLogDate = rec::GetReal6(b + 127);
    r.LastLogTime = rec::GetReal6(b + 133);
    r.Uploads = rec::GetInt16(b + 139);
    r.Downloads = rec::GetInt16(b + 141);
    r.Messages = rec::GetInt16(b + 143);
    r.Logons = rec::GetInt16(b + 145);
    r.FileLevel = rec::GetInt16(b + 147);
    r.FilePoints = rec::GetInt16(b + 149);
    std::copy(b + 151, b + 181, r.Ballots.begin());
    std::copy(b + 181, b + 191, r.SetUps.begin());
    r.Level = rec::GetInt16(b + 191);
    r.Creations = rec::GetInt16(b + 193);
    r.Deleted = b[195];
    r.ClearChar = b[196];
    std::copy(b + 197, b + 257, r.Reserved.begin());
    for (int i = 0; i < 10; ++i) r.MiscInts[i] = rec::GetInt16(b + 257 + 2 * i);
    for (int i = 0; i < 10; ++i) r.MiscReals[i] = rec::GetReal6(b + 277 + 6 * i);
    return r;
}

void EncodeUserRecord(const UserRecord& r, uint8_t* out) {
    // The raw bytes go first; copied after the fields they would undo them.
    std::copy(r.bytes.begin(), r.bytes.end(), out);
    rec::PutLenString(out + 0, 30, r.Name);
    rec::PutLenString(out + 31, 35, r.Signature);
    rec::PutLenString(out + 67, 20, r.City);
    rec::PutLenString(out + 88, 2, r.State);
    rec::PutLenString(out + 91, 2, r.Age);
    rec::PutLenString(out + 94, 12, r.Password);
    rec::PutLenString(out + 107, 13, r.Phone);
    rec::PutInt16(out + 121, r.IdNumber);
    rec::PutInt16(out + 123, r.MaxTime);
    rec::PutInt16(out + 125, r.TimeLeft);
    rec::PutReal6(out + 127, r.LastLogDate);
    rec::PutReal6(out + 133, r.LastLogTime);
    rec::PutInt16(out + 139, r.Uploads);
    rec::PutInt16(out + 141, r.Downloads);
    rec::PutInt16(out + 143, r.Messages);
    rec::PutInt16(out + 145, r.Logons);
    rec::PutInt16(out + 147, r.FileLevel);
    rec::PutInt16(out + 149, r.FilePoints);
    std::copy(r.Ballots.begin(), r.Ballots.end(), out + 151);
    std::copy(r.SetUps.begin(), r.SetUps.end(), out + 181);
    rec::PutInt16(out + 191, r.Level);
    rec::PutInt16(out + 193, r.Creations);
    out[195] = r.Deleted;
    out[196] = r.ClearChar;
    std::copy(r.Reserved.begin(), r.Reserved.end(), out + 197);
    for (int i = 0; i < 10; ++i) rec::PutInt16(out + 257 + 2 * i, r.MiscInts[i]);
    for (int i = 0; i < 10; ++i) rec::PutReal6(out + 277 + 6 * i, r.MiscReals[i]);
}

void MergeChangedFields(const uint8_t* before, const uint8_t* after, uint8_t* current) {
    // Copying the whole span keeps numbers intact. If Level goes from 255 (FF 00) to 511 (FF 01)
    // while current holds 2 (02 00), copying just the differing byte would give 02 01 = 258, a
    // value nobody entered. When both sides changed the same field, after wins.
    for (const Span& s : kSpans) {
        if (std::memcmp(before + s.offset, after + s.offset, s.size) != 0)
            std::memcpy(current + s.offset, after + s.offset, s.size);
    }
}

} // namespace ue::shell
