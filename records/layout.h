// The byte layout of a record: one table line per field, in the record's order, with the field's
// name as the file's description names it, its offset, its size in bytes and its type. Every
// reader and writer of a record takes its offsets from its table (records/*_record.h,
// records/arc_header.h); nothing else in the sources states an offset or a record's size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/codec.h"

namespace rec {

enum class Kind : uint8_t {
    kInteger,    // little-endian, 1, 2 or 4 bytes an element, signed or not
    kLenString,  // a length byte and capacity characters
    kReal6,      // a Real6
    kDateNumber, // a Real6 holding YYYYMMDDW
    kTimeNumber, // a Real6 holding HHMMSS
    kPackedDate, // a 16-bit DOS date (records/packed_time.h)
    kPackedTime, // a 16-bit DOS time
    kBytes,      // bytes taken as they stand (a name ended by a zero byte)
    kReserved,   // never interpreted, carried through every write unchanged
};

struct Type {
    Kind kind;
    int capacity = 0;      // a LenString's characters
    bool isSigned = false; // an integer's
    int count = 1;         // the elements of an array, each size / count bytes
};

// The types a table line names.
namespace type {
constexpr Type Signed(int count = 1) { return {Kind::kInteger, 0, true, count}; }
constexpr Type Unsigned(int count = 1) { return {Kind::kInteger, 0, false, count}; }
constexpr Type LenString(int capacity) { return {Kind::kLenString, capacity}; }
constexpr Type Real6(int count = 1) { return {Kind::kReal6, 0, false, count}; }
constexpr Type DateNumber() { return {Kind::kDateNumber}; }
constexpr Type TimeNumber() { return {Kind::kTimeNumber}; }
constexpr Type PackedDate() { return {Kind::kPackedDate}; }
constexpr Type PackedTime() { return {Kind::kPackedTime}; }
constexpr Type Bytes() { return {Kind::kBytes}; }
constexpr Type Reserved() { return {Kind::kReserved}; }
} // namespace type

struct Field {
    std::string_view name;
    int offset;
    int size; // bytes, every element of an array
    Type type;

    constexpr Kind kind() const { return type.kind; }
    constexpr int count() const { return type.count; }
    constexpr int ElementSize() const { return size / type.count; }
    constexpr int ElementAt(int i) const { return offset + i * ElementSize(); } // 0-based
    constexpr int End() const { return offset + size; }
};

template <size_t N> using Layout = std::array<Field, N>;

// True when the fields lie back to back from byte 0 to the record's size, each its type's size
// (a LenString its capacity + 1, an integer 1, 2 or 4 bytes, a real 6, a packed date or time 2)
// and every name once. Each table is checked with it where it is defined.
template <size_t N> constexpr bool Tiles(const Layout<N>& layout, int recordSize) {
    int at = 0;
    for (size_t i = 0; i < N; ++i) {
        const Field& f = layout[i];
        if (f.offset != at || f.size <= 0 || f.count() < 1 || f.size % f.count() != 0) return false;
        const int element = f.ElementSize();
        switch (f.kind()) {
        case Kind::kInteger:
            if (element != 1 && element != 2 && element != 4) return false;
            break;
        case Kind::kLenString:
            if (f.count() != 1 || f.size != f.type.capacity + 1) return false;
            break;
        case Kind::kReal6:
        case Kind::kDateNumber:
        case Kind::kTimeNumber:
            if (element != 6) return false;
            break;
        case Kind::kPackedDate:
        case Kind::kPackedTime:
            if (element != 2) return false;
            break;
        case Kind::kBytes:
        case Kind::kReserved:
            break;
        }
        for (size_t j = 0; j < i; ++j)
            if (layout[j].name == f.name) return false;
        at += f.size;
    }
    return at == recordSize;
}

void NoSuchField(); // never defined: a look-up of a name the table lacks does not compile

// The table line of the named field, at compile time.
template <size_t N> consteval Field FieldNamed(const Layout<N>& layout, std::string_view name) {
    for (const Field& f : layout)
        if (f.name == name) return f;
    NoSuchField();
    return layout[0];
}

// A field's value in a record's bytes; element counts from 0 for an array.
inline std::string GetText(const uint8_t* record, const Field& f) {
    return GetLenString(record + f.offset, f.type.capacity);
}
// The text in place (a length above the capacity reads as the capacity).
inline std::string_view TextIn(const uint8_t* record, const Field& f) {
    const uint8_t* p = record + f.offset;
    return {reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], size_t(f.type.capacity))};
}
inline void PutText(uint8_t* record, const Field& f, std::string_view text) {
    PutLenString(record + f.offset, f.type.capacity, text);
}
inline int64_t GetInteger(const uint8_t* record, const Field& f, int element = 0) {
    const uint8_t* p = record + f.ElementAt(element);
    switch (f.ElementSize()) {
    case 1:
        return f.type.isSigned ? int64_t(int8_t(*p)) : int64_t(*p);
    case 2:
        return f.type.isSigned ? int64_t(GetInt16(p)) : int64_t(GetWord(p));
    default:
        return f.type.isSigned ? int64_t(int32_t(GetLong(p))) : int64_t(GetLong(p));
    }
}
inline void PutInteger(uint8_t* record, const Field& f, int64_t value, int element = 0) {
    uint8_t* p = record + f.ElementAt(element);
    switch (f.ElementSize()) {
    case 1:
        *p = uint8_t(value);
        break;
    case 2:
        PutWord(p, uint16_t(value));
        break;
    default:
        PutLong(p, uint32_t(value));
        break;
    }
}
inline double GetReal(const uint8_t* record, const Field& f, int element = 0) {
    return GetReal6(record + f.ElementAt(element));
}
inline void PutReal(uint8_t* record, const Field& f, double value, int element = 0) {
    PutReal6(record + f.ElementAt(element), value);
}

} // namespace rec
