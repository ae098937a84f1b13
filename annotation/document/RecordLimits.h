#pragma once
// Guards for the counts stored in object and page records: a count that cannot fit in
// what remains of the stream fails the read before anything is allocated.

#include "DataStream.h"

#include <cstdint>

namespace record {

// Smallest stored point: tick text (count only), x, y, flag.
constexpr int kMinPointBytes = 4 + 8 + 1;
// Smallest stored object: its tag.
constexpr int kMinObjectBytes = 4;
// Groups nest at most this deep (a group of plain objects is one deep). Combining refuses
// to go further and loading accepts exactly as much, so every saved document opens again.
constexpr int kMaxNesting = 64;

// Marks the stream failed (a read past its end), so every caller stops.
void Fail(DataStream& ds);

// True when n items of at least minBytes each can still be read; else fails the stream.
bool CheckCount(DataStream& ds, int32_t n, int minBytes);

// A stream grows by what each write asks for: a page of many objects written into it
// would grow it (and move it) thousands of times. Called between records, this asks for
// half the length ahead, so a large stream grows geometrically.
void GrowAhead(DataStream& ds);

} // namespace record
