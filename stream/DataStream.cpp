/*
 * Provides a growable little-endian byte buffer that values are written into and parsed back from.
 * Writers append at length_ and grow the malloc'd buffer through Reserve or reserveUncleared, up
 * to lengthLimit. A write that would pass a limit or cannot get room is dropped and sets
 * writeFailed_; the caller is not stopped. Readers advance pos_ through take, and an overrun moves
 * pos_ to the end and sets failed_, so every later read yields defaults. Strings are a 4-byte
 * count followed by UTF-16 units, and floats and text integers are stored as such strings.
 * LoadFile fills the buffer from a file and refuses a regular file that changes while it is read.
 */
#include "DataStream.h"

#include "BaseHelpers.h"
#include "FileVersion.h"
#include "Folders.h"
#include "NumberText.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <limits>
#include <cstdlib>

#include <sys/mman.h>

namespace {

// A whole file is read in parts of this size.
constexpr qint64 kLoadPart = qint64(1) << 20;

// A single process-wide hook, set only through SetLoadPauseForTests and called between the parts
// of a file load.
std::function<void(qint64)>& LoadPause()
{
    static std::function<void(qint64)> pause;
    return pause;
}

// Returns zeroed memory, or null when the capacity is zero or less or calloc fails.
uint8_t* newBuffer(int32_t capacity)
{
    if (capacity <= 0)
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(capacity), 1));
    // A large stream (a lesson's pictures) is filled at once.
    constexpr int32_t kLarge = 32 << 20;
    if (capacity >= kLarge)
        AskForLargePages(buffer, capacity);
    return buffer;
}

// Writes the low n bytes of v, least significant first. Example: v=0x01020304 with n=4 gives 04 03
// 02 01.
void storeLE(uint8_t* p, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t loadLE(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

} // namespace

// Advises huge pages for the 2 MiB-aligned middle of the block: the start is rounded up and the
// end rounded down. Example: a 5 MiB block that starts 1 MiB past an alignment gets 4 MiB of
// advice. Blocks under 4 MiB are skipped, and the madvise result is ignored.
void AskForLargePages(void* memory, int64_t size)
{
    const auto page = uintptr_t(2) << 20;
    if (!memory || size < int64_t(2 * page))
        return;
    const uintptr_t from = (uintptr_t(memory) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(memory) + uintptr_t(size)) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The buffer comes from calloc or realloc, so it is released with free.
void DataStream::FreeDeleter::operator()(uint8_t* p) const
{
    std::free(p);
}

DataStream::DataStream() = default;

DataStream::DataStream(int capacity)
{
    Allocate(capacity);
}

// A negative capacity means exactly count; otherwise the larger of capacity and count is used.
// Null bytes or a negative count give an empty stream.
DataStream::DataStream(const uint8_t* bytes, int count, int capacity)
{
    if (!bytes || count < 0)
        count = 0;
    Allocate(capacity < 0 ? count : std::max(capacity, count));
    // capacity_ is 0 after a failed allocation, so nothing is copied then.
    if (count > 0 && capacity_ >= count) {
        std::memcpy(buffer_.get(), bytes, size_t(count));
        length_ = count;
    }
}

DataStream::~DataStream()
{
    buffer_.reset();
    capacity_ = length_ = pos_ = 0;
}

// Replaces the buffer and resets all read, write and picture state. A failed allocation of a
// positive capacity leaves capacity_ at 0 and writeFailed_ set.
void DataStream::Allocate(int capacity)
{
    buffer_.reset(newBuffer(capacity));
    capacity_ = buffer_ ? capacity : 0;
    length_ = 0;
    pos_ = 0;
    failed_ = false;
    pictureBudget_ = PictureBudget();
    undecodedPictures_ = 0;
    forgetPictures();
    laterPictures_.clear();
    writeFailed_ = capacity > 0 && !buffer_;
}

// Makes room for n more bytes and returns the resulting capacity. A request past lengthLimit only
// sets writeFailed_. Example: with capacity 4096 and no room for a 10-byte write, the capacity
// grows by max(20, 1024) to 5120, capped at the limit.
int DataStream::Reserve(unsigned n)
{
    if (n <= unsigned(capacity_ - length_))
        return capacity_;
    const uint64_t limit = lengthLimit();
    if (uint64_t(length_) + n > limit) {
        writeFailed_ = true;
        return capacity_;
    }
    // Grows by the request, not by the current size: small writes add 1024 bytes at a time.
    const uint64_t grown = std::min<uint64_t>(uint64_t(capacity_) + std::max<uint64_t>(2 * uint64_t(n), 1024), limit);
    growBuffer(grown, true);
    return capacity_;
}

// realloc keeps the old contents, and the new tail is zeroed only when clear is set. On failure
// buffer_ and capacity_ stay as they were.
bool DataStream::growBuffer(uint64_t grown, bool clear)
{
    auto* fresh = static_cast<uint8_t*>(std::realloc(buffer_.get(), size_t(grown)));
    if (!fresh) {
        writeFailed_ = true;   // the old buffer is still valid and owned
        return false;
    }
    (void)buffer_.release();
    buffer_.reset(fresh);
    if (clear)
        std::memset(fresh + capacity_, 0, size_t(grown - uint64_t(capacity_)));
    capacity_ = int32_t(grown);
    return true;
}

// Grows to length_ + n plus the larger of n/4 and 1 MiB, capped at the limit. Example: a 40 MiB
// request with no spare room ends 50 MiB past length_.
bool DataStream::reserveUncleared(unsigned n)
{
    if (n <= unsigned(capacity_ - length_))
        return true;
    if (uint64_t(length_) + n > lengthLimit()) {
        writeFailed_ = true;
        return false;
    }
    // A large picture's room grows a large buffer, which realloc moves by its pages: clearing
    // what FillPictures writes over anyway would touch every page of it here.
    const uint64_t grown = std::min<uint64_t>(uint64_t(length_) + n + std::max<uint64_t>(uint64_t(n) / 4, 1u << 20),
                                              lengthLimit());
    return growBuffer(grown, false);
}

QByteArray DataStream::ToByteArray() const
{
    // An empty or unallocated stream gives an empty array, and no bytes are copied.
    if (!buffer_ || length_ <= 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(buffer_.get()), length_);
}

// Keeps the buffer and its capacity, so refilling the stream does not reallocate.
void DataStream::Clear()
{
    length_ = 0;
    failed_ = false;
    writeFailed_ = false;
    pictureBudget_ = PictureBudget();
    undecodedPictures_ = 0;
    forgetPictures();
    laterPictures_.clear();
}

// Resets only the read and picture state; the written bytes and writeFailed_ stay.
void DataStream::Rewind()
{
    pos_ = 0;
    failed_ = false;
    pictureBudget_ = PictureBudget();
    undecodedPictures_ = 0;
    forgetPictures();
}

// A failed stream refuses to seek until Rewind clears the failure. A position equal to length_,
// the end, is accepted.
bool DataStream::Seek(int position)
{
    if (failed_ || position < 0 || position > length_)
        return false;
    pos_ = position;
    return true;
}

// Computed in 64 bits so that a large n cannot wrap around.
bool DataStream::CanRead(unsigned n) const
{
    return uint64_t(pos_) + n <= uint64_t(length_);
}

namespace {

// Zero means no override; a positive value replaces the built-in limit.
std::atomic<int64_t> g_pictureBudgetForTests{0};
std::atomic<int32_t> g_lengthLimitForTests{0};

} // namespace

void DataStream::SetLengthLimitForTests(int32_t bytes)
{
    g_lengthLimitForTests = bytes;
}

uint64_t DataStream::lengthLimit()
{
    const int32_t forTests = g_lengthLimitForTests.load(std::memory_order_relaxed);
    return forTests > 0 ? uint64_t(forTests) : kMaxLength;
}

void DataStream::SetPictureBudgetForTests(int64_t pixels)
{
    g_pictureBudgetForTests = pixels;
}

int64_t DataStream::PictureBudget()
{
    const int64_t forTests = g_pictureBudgetForTests;
    return forTests > 0 ? forTests : kMaxStreamPicturePixels;
}

void DataStream::SetLoadPauseForTests(std::function<void(qint64)> pause)
{
    LoadPause() = std::move(pause);
}

// Starts from an empty stream, so a failed load leaves none of the old contents.
bool DataStream::LoadFile(const QString& path)
{
    buffer_.reset();
    capacity_ = length_ = pos_ = 0;
    failed_ = writeFailed_ = false;
    pictureBudget_ = PictureBudget();
    undecodedPictures_ = 0;
    forgetPictures();
    laterPictures_.clear();
    if (QFileInfo(path).isDir())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The opened file's stat is kept so that SameFileVersion can compare it with a fresh stat
    // after the read.
    struct stat opened {};
    if (::fstat(file.handle(), &opened) != 0)
        return false;
    const qint64 size = file.size();
    if (size < 0 || uint64_t(size) > kMaxLength)
        return false;
    // Read straight into the stream's buffer: the file is in memory once.
    Allocate(int(size));
    if (size > 0 && !buffer_)
        return false;
    qint64 got = 0;
    while (got < size) {
        // The test hook runs between parts, never before the first part.
        if (got > 0 && LoadPause())
            LoadPause()(got);
        const qint64 n = file.read(reinterpret_cast<char*>(buffer_.get()) + got, std::min(size - got, kLoadPart));
        // A file that turns out shorter stops the loop early. got then differs from size, and the
        // check below fails for a regular file.
        if (n <= 0)
            break;
        got += n;
    }
    length_ = int32_t(got);
    // A file written meanwhile is refused: its bytes may be partly the old and partly the
    // new ones. A pipe tells no size, and its rest follows.
    bool ok = file.error() == QFileDevice::NoError;
    // sized holds only for a non-empty regular file. Any other input is read to its end in 64 KiB
    // blocks with a growing buffer.
    const bool sized = S_ISREG(opened.st_mode) && opened.st_size > 0;
    if (ok && sized) {
        struct stat now {};
        ok = got == size && ::fstat(file.handle(), &now) == 0 && SameFileVersion(now, opened);
    }
    while (ok && !sized) {
        char block[65536];
        const qint64 n = file.read(block, sizeof block);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // Reserve may refuse at lengthLimit, and the check below then fails the load.
        Reserve(unsigned(n));
        if (writeFailed_ || uint64_t(length_) + uint64_t(n) > uint64_t(capacity_)) {
            ok = false;
            break;
        }
        std::memcpy(buffer_.get() + length_, block, size_t(n));
        length_ += int32_t(n);
    }
    // Any failure frees the buffer and leaves an empty stream.
    if (!ok || file.error() != QFileDevice::NoError) {
        buffer_.reset();
        capacity_ = length_ = pos_ = 0;
        writeFailed_ = false;
        return false;
    }
    return true;
}

// Counts n bytes of spare capacity as written, without clearing or writing them. Fails when n is
// negative or larger than the spare room.
bool DataStream::Extend(int n)
{
    if (n < 0 || n > capacity_ - length_)
        return false;
    length_ += n;
    return true;
}

// Copies each deferred picture's bytes to its recorded offset, then forgets them. Each offset plus
// its size must lie inside the buffer.
void DataStream::FillPictures()
{
    for (const auto& [at, bytes] : laterPictures_)
        std::memcpy(buffer_.get() + at, bytes.constData(), size_t(bytes.size()));
    laterPictures_.clear();
}

bool DataStream::SaveFile(const QString& path) const
{
    // A folder that cannot be made fails the write below, with the system's reason.
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    // fromRawData wraps the buffer without copying, so the buffer must stay unchanged until the
    // write ends.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(buffer_.get()), length_);
    const bool ok = WriteFileWhole(path, bytes);
    // Although the method is const, the failure is recorded in writeFailed_.
    if (!ok)
        writeFailed_ = true;
    return ok;
}

// ---- raw access -------------------------------------------------------------------------

bool DataStream::fail()
{
    // Moving pos_ to the end makes every later take fail as well, so a chain of reads after an
    // error yields defaults.
    pos_ = length_;
    failed_ = true;
    return false;
}

bool DataStream::take(uint64_t n)
{
    // n is 64-bit, so pos_ + n cannot wrap.
    if (pos_ < 0 || pos_ > length_)
        return fail();
    if (uint64_t(pos_) + n > uint64_t(length_))
        return fail();
    return true;
}

void DataStream::putGrowing(const void* bytes, unsigned n)
{
    if (n == 0)
        return;
    if (n > unsigned(capacity_ - length_))
        Reserve(n);
    if (n > unsigned(capacity_ - length_)) {
        writeFailed_ = true;
        return;
    }
    std::memcpy(buffer_.get() + length_, bytes, n);
    length_ += int32_t(n);
}

void DataStream::putU32(uint32_t v)
{
    uint8_t b[4];
    storeLE(b, v, 4);
    put(b, 4);
}

void DataStream::putText(const char* text, int n)
{
    // A text is a 4-byte count, then each char as a 2-byte unit with a zero high byte. Example:
    // "1.5" becomes 03 00 00 00 31 00 2E 00 35 00, 10 bytes in all.
    const uint64_t total = 4 + 2 * uint64_t(n);
    if (!fits(total))
        return;
    Reserve(unsigned(total));
    if (total > unsigned(capacity_ - length_)) {
        writeFailed_ = true;
        return;
    }
    uint8_t* out = buffer_.get() + length_;
    storeLE(out, uint32_t(n), 4);
    out += 4;
    for (int i = 0; i < n; ++i) {
        out[2 * i] = uint8_t(text[i]);
        out[2 * i + 1] = 0;
    }
    length_ += int32_t(total);
}

// Checks only lengthLimit, not the capacity, so callers still Reserve.
bool DataStream::fits(uint64_t total)
{
    if (uint64_t(length_) + total > lengthLimit()) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

uint32_t DataStream::readU32()
{
    if (!take(4))
        return 0;
    const uint32_t v = loadLE(buffer_.get() + pos_, 4);
    pos_ += 4;
    return v;
}

// ---- writers ----------------------------------------------------------------------------

DataStream& DataStream::WriteByte(int v)
{
    const uint8_t b = uint8_t(v);
    put(&b, 1);
    return *this;
}

DataStream& DataStream::WriteShort(int v)
{
    uint8_t b[2];
    storeLE(b, uint32_t(v), 2);
    put(b, 2);
    return *this;
}

DataStream& DataStream::WriteWchar(char16_t v)
{
    return WriteShort(int(v));
}

DataStream& DataStream::WriteInt(int32_t v)
{
    return WriteDword(uint32_t(v));
}

DataStream& DataStream::WriteDword(uint32_t v)
{
    putU32(v);
    return *this;
}

DataStream& DataStream::WriteLong(int32_t v)
{
    return WriteDword(uint32_t(v));
}

DataStream& DataStream::WriteColor(Color c)
{
    // Stored in A, R, G, B order, and ReadColor passes the four bytes back in that order to
    // Color's constructor.
    const uint8_t b[4] = {uint8_t(c.GetA()), uint8_t(c.GetR()), uint8_t(c.GetG()), uint8_t(c.GetB())};
    put(b, 4);
    return *this;
}

DataStream& DataStream::WritePoint(PointI p)
{
    // Checking and reserving all 8 bytes first means the limit cannot cut the point in half.
    if (!fits(8))
        return *this;
    Reserve(8);
    uint8_t b[8];
    storeLE(b, uint32_t(p.x), 4);
    storeLE(b + 4, uint32_t(p.y), 4);
    put(b, 8);
    return *this;
}

DataStream& DataStream::WriteRectangle(const RectXYWH& r)
{
    // The whole 16 bytes are checked and reserved up front, so the limit cannot stop the four ints
    // partway.
    if (!fits(16))
        return *this;
    Reserve(16);
    return WriteInt(r.X).WriteInt(r.Y).WriteInt(r.Width).WriteInt(r.Height);
}

DataStream& DataStream::WriteRect(const RectLTRB& r)
{
    if (!fits(16))
        return *this;
    Reserve(16);
    return WriteLong(r.left).WriteLong(r.top).WriteLong(r.right).WriteLong(r.bottom);
}

DataStream& DataStream::WriteString(const QString& s)
{
    // Layout is a 4-byte unit count, then each UTF-16 unit low byte first. Example: "Hi" gives 02
    // 00 00 00 48 00 69 00.
    const uint64_t total = stringSize(s);
    if (!fits(total))
        return *this;
    Reserve(unsigned(total));
    WriteInt(int32_t(s.size()));
    if (s.isEmpty())
        return *this;
    const uint64_t bytes = 2 * uint64_t(s.size());
    // The units are written straight into the buffer, so the room is checked again after Reserve.
    if (bytes > unsigned(capacity_ - length_)) {
        writeFailed_ = true;
        return *this;
    }
    uint8_t* out = buffer_.get() + length_;
    const char16_t* units = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < s.size(); ++i) {
        out[2 * i] = uint8_t(units[i]);
        out[2 * i + 1] = uint8_t(units[i] >> 8);
    }
    length_ += int32_t(bytes);
    return *this;
}

DataStream& DataStream::WriteFloat(float f)
{
    char text[kFloatTextMax];
    putText(text, FormatFloatChars(text, double(f)));
    return *this;
}

DataStream& DataStream::WriteIntText(int v)
{
    char text[kIntTextMax];
    putText(text, FormatIntChars(text, v));
    return *this;
}

DataStream& DataStream::WriteTimedPoint(int tick, PointI p, int flag)
{
    if (identityOnly_) {
        // Never read back: the tick's bytes tell points apart as its text does, without
        // formatting it (undo compares pages of hundreds of thousands of points).
        if (!fits(13))
            return *this;
        // Writes 13 bytes: the tick, x and y as 4-byte little-endian values, then the flag byte.
        uint8_t b[13];
        storeLE(b, uint32_t(tick), 4);
        storeLE(b + 4, uint32_t(p.x), 4);
        storeLE(b + 8, uint32_t(p.y), 4);
        b[12] = uint8_t(flag);
        put(b, 13);
        return *this;
    }
    char text[kIntTextMax];
    const int n = FormatIntChars(text, tick);
    // The text form is the tick as number text, followed by 9 bytes of x, y and flag. Example:
    // tick 250 takes 4 + 6 + 9 = 19 bytes.
    const unsigned total = 4 + 2 * unsigned(n) + 9;
    if (!fits(total))
        return *this;
    // Reserving the full total before putText keeps the tick text and the point together.
    Reserve(total);
    if (total > unsigned(capacity_ - length_)) {
        writeFailed_ = true;
        return *this;
    }
    putText(text, n);
    uint8_t b[9];
    storeLE(b, uint32_t(p.x), 4);
    storeLE(b + 4, uint32_t(p.y), 4);
    b[8] = uint8_t(flag);
    put(b, 9);
    return *this;
}

DataStream& DataStream::WriteIntArray(const std::vector<int>& values)
{
    // Layout is a 4-byte count, then each value as a 4-byte int.
    const uint64_t total = 4 + 4 * uint64_t(values.size());
    if (!fits(total))
        return *this;
    WriteInt(int32_t(values.size()));
    Reserve(unsigned(4 * values.size()));
    for (int v : values)
        WriteInt(v);
    return *this;
}

DataStream& DataStream::WriteStringArray(const QStringList& values)
{
    // The size of every string is summed first, so an array that would pass the limit writes
    // nothing at all.
    uint64_t total = 4;
    for (const QString& s : values)
        total += stringSize(s);
    if (!fits(total))
        return *this;
    WriteInt(int32_t(values.size()));
    for (const QString& s : values)
        WriteString(s);
    return *this;
}

DataStream& DataStream::WriteBlob(const uint8_t* bytes, int n)
{
    // Null bytes or a negative count write an empty blob, which is just a zero count.
    if (!bytes || n < 0)
        n = 0;
    if (!fits(4 + uint64_t(n)))
        return *this;
    WriteDword(uint32_t(n));
    put(bytes, unsigned(n));
    return *this;
}

DataStream& DataStream::WriteFont(const FontSpec* font)
{
    // A null font is a single 0 byte. Otherwise the font is a 1 byte, then family, size text,
    // style and unit, in the order ReadFont reads them.
    if (!font)
        return WriteByte(0);
    const uint64_t total = 1 + stringSize(font->family) + stringSize(FormatFloatText(double(font->emSize))) + 8;
    if (!fits(total))
        return *this;
    Reserve(37);
    WriteByte(1);
    WriteString(font->family);
    WriteFloat(font->emSize);
    WriteInt(font->style);
    return WriteInt(font->unit);
}

DataStream& DataStream::WriteMatrix(const Matrix* matrix)
{
    if (!matrix)
        return WriteByte(0);
    float m[6];
    matrix->GetElements(m);
    // Each element is formatted once, for the size check and the write.
    char text[6][kFloatTextMax];
    int lengths[6];
    uint64_t total = 1;
    for (int i = 0; i < 6; ++i) {
        lengths[i] = FormatFloatChars(text[i], double(m[i]));
        // Each element costs its 4-byte count plus 2 bytes per character.
        total += 4 + 2 * uint64_t(lengths[i]);
    }
    if (!fits(total))
        return *this;
    Reserve(25);
    WriteByte(1);
    for (int i = 0; i < 6; ++i)
        putText(text[i], lengths[i]);
    return *this;
}

// ---- readers ----------------------------------------------------------------------------

DataStream& DataStream::ReadByte(uint8_t& v)
{
    // Each reader first sets its output to zero or empty, so a failed read returns that default.
    v = 0;
    if (take(1))
        v = buffer_.get()[pos_++];
    return *this;
}

DataStream& DataStream::ReadShort(int16_t& v)
{
    v = 0;
    if (take(2)) {
        // The sign comes from the 16-bit value, so bytes FF FF read as -1.
        v = int16_t(uint16_t(loadLE(buffer_.get() + pos_, 2)));
        pos_ += 2;
    }
    return *this;
}

DataStream& DataStream::ReadWchar(char16_t& v)
{
    int16_t s = 0;
    ReadShort(s);
    v = char16_t(uint16_t(s));
    return *this;
}

DataStream& DataStream::ReadInt(int32_t& v)
{
    v = int32_t(readU32());
    return *this;
}

DataStream& DataStream::ReadDword(uint32_t& v)
{
    v = readU32();
    return *this;
}

DataStream& DataStream::ReadColor(Color& c)
{
    c = Color(0u);
    if (take(4)) {
        const uint8_t* p = buffer_.get() + pos_;
        c = Color(p[0], p[1], p[2], p[3]);
        pos_ += 4;
    }
    return *this;
}

DataStream& DataStream::ReadPoint(PointI& p)
{
    p = PointI();
    if (take(8)) {
        const uint8_t* at = buffer_.get() + pos_;
        p.x = int32_t(loadLE(at, 4));
        p.y = int32_t(loadLE(at + 4, 4));
        pos_ += 8;
    }
    return *this;
}

DataStream& DataStream::ReadRectangle(RectXYWH& r)
{
    r = RectXYWH();
    if (take(16)) {
        // take(16) has already checked room for all four values, so these reads cannot fail.
        r.X = int32_t(readU32());
        r.Y = int32_t(readU32());
        r.Width = int32_t(readU32());
        r.Height = int32_t(readU32());
    }
    return *this;
}

DataStream& DataStream::ReadRect(RectLTRB& r)
{
    r = RectLTRB();
    if (take(16)) {
        r.left = int32_t(readU32());
        r.top = int32_t(readU32());
        r.right = int32_t(readU32());
        r.bottom = int32_t(readU32());
    }
    return *this;
}

DataStream& DataStream::ReadString(QString& s)
{
    s.clear();
    if (!take(4))
        return *this;
    // A count of zero or less reads as an empty string, and only the 4 count bytes are consumed.
    const int32_t count = int32_t(readU32());
    if (count <= 0)
        return *this;
    // A count larger than the remaining bytes fails before anything is allocated.
    if (!take(2 * uint64_t(count)))
        return *this;
    const uint8_t* p = buffer_.get() + pos_;
    s.resize(count);
    char16_t* units = reinterpret_cast<char16_t*>(s.data());
    for (int32_t i = 0; i < count; ++i)
        units[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    pos_ += 2 * count;
    return *this;
}

// Peeks at the count without moving pos_, so a text longer than 32 units goes whole to ReadString,
// which reads the count again. Shorter texts are decoded into the caller's small array and
// returned as a view, which stays valid only as long as that array does.
QStringView DataStream::readNumberText(char16_t (&small)[32], QString& large)
{
    if (!take(4))
        return {};
    const int32_t count = int32_t(loadLE(buffer_.get() + pos_, 4));
    if (count > int32_t(std::size(small))) {
        ReadString(large);
        return large;
    }
    pos_ += 4;
    // A count of zero or less gives an empty view after consuming the 4 count bytes.
    if (count <= 0 || !take(2 * uint64_t(count)))
        return {};
    const uint8_t* p = buffer_.get() + pos_;
    for (int32_t i = 0; i < count; ++i)
        small[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    pos_ += 2 * count;
    return QStringView(small, count);
}

DataStream& DataStream::ReadFloat(float& f)
{
    // Points, widths and matrices are stored as text: parsed where they lie, no string made.
    char16_t small[32];
    QString large;
    const double d = ParseFloatText(readNumberText(small, large));
    // Narrowing a double beyond the float range is undefined; such text is garbage anyway.
    f = float(std::clamp(d, -double(FLT_MAX), double(FLT_MAX)));
    return *this;
}

DataStream& DataStream::ReadIntText(int& v)
{
    char16_t small[32];
    QString large;
    v = ParseIntText(readNumberText(small, large));
    return *this;
}

DataStream& DataStream::ReadIntArray(std::vector<int>& values)
{
    if (!take(4))
        return *this;
    const int32_t count = int32_t(readU32());
    if (count <= 0)
        return *this;
    // The whole array is checked before anything is reserved, so a huge count on short data fails
    // without allocating.
    if (!take(4 * uint64_t(count)))
        return *this;
    // Values are appended after whatever the vector already holds.
    values.reserve(values.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i)
        values.push_back(int32_t(readU32()));
    return *this;
}

DataStream& DataStream::ReadStringArray(QStringList& values)
{
    if (!take(4))
        return *this;
    const int32_t count = int32_t(readU32());
    if (count <= 0)
        return *this;
    // Every string takes at least its 4-byte count.
    if (uint64_t(count) * 4 > uint64_t(length_ - pos_)) {
        fail();
        return *this;
    }
    QStringList read;
    read.reserve(count);
    // Strings are gathered separately and appended only once all are read, so a failed array
    // leaves values unchanged.
    for (int32_t i = 0; i < count && !failed_; ++i) {
        QString s;
        ReadString(s);
        read.append(s);
    }
    if (!failed_)
        values.append(read);
    return *this;
}

// On success, bytes points into the stream's own buffer and stays valid until the buffer changes
// or is freed. A zero count returns false without setting failed_.
bool DataStream::readBlobBytes(const uint8_t*& bytes, uint32_t& n)
{
    bytes = nullptr;
    n = 0;
    if (!take(4))
        return false;
    const uint32_t count = readU32();
    if (count == 0 || !take(count))
        return false;
    bytes = buffer_.get() + pos_;
    n = count;
    pos_ += int32_t(count);
    return true;
}

DataStream& DataStream::ReadBlob(QByteArray& bytes)
{
    bytes.clear();
    const uint8_t* at = nullptr;
    uint32_t n = 0;
    if (readBlobBytes(at, n))
        bytes = QByteArray(reinterpret_cast<const char*>(at), qsizetype(n));
    return *this;
}

DataStream& DataStream::ReadFont(std::unique_ptr<FontSpec>& font)
{
    font.reset();
    uint8_t flag = 0;
    ReadByte(flag);
    // A failed read of the flag also leaves it 0, so an exhausted stream gives no font.
    if (flag == 0 || failed_)
        return *this;
    auto read = std::make_unique<FontSpec>();
    ReadString(read->family);
    ReadFloat(read->emSize);
    ReadInt(read->style);
    ReadInt(read->unit);
    // The font is handed out only when all of its parts were read.
    if (!failed_)
        font = std::move(read);
    return *this;
}

DataStream& DataStream::ReadMatrix(std::unique_ptr<Matrix>& matrix)
{
    uint8_t flag = 0;
    ReadByte(flag);
    if (flag == 0 || failed_) {
        matrix.reset();
        return *this;
    }
    float m[6];
    for (float& v : m)
        ReadFloat(v);
    if (failed_) {
        matrix.reset();
        return *this;
    }
    // An existing matrix is reused and overwritten; a new one is made only when none is present.
    if (!matrix)
        matrix = std::make_unique<Matrix>();
    matrix->SetElements(m[0], m[1], m[2], m[3], m[4], m[5]);
    return *this;
}
