#pragma once
// The record format of every saved or handed-over item: a growable little-endian byte
// buffer with a read position and a fixed set of typed encodings. Records carry no tags;
// a reader mirrors its writer call for call.
//
// Reads are bounded: an item that does not fit in what remains (or a stored count larger
// than the remaining bytes) yields a zero/empty value, parks the read position at the
// length and sets a sticky failure flag. Well-formed input reads exactly as written.
// Pictures are bounded too: one over kMaxPicturePixels, or one that takes the pictures
// read from the stream past kMaxStreamPicturePixels together, fails the read.

#include "types.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// What the pictures of one stream (one document) may decode to together: 512 M pixels.
inline constexpr int64_t kMaxStreamPicturePixels = int64_t(512) << 20;

// A stored picture that does not decode here: it draws nothing, and its stored bytes are
// written back unchanged so that saving never loses it. One whose decoding was left to a
// worker (AwaitPicture) is the same until its pixels come (GivePicture); every copy of it
// then holds them, and is a picture like any other that still saves as its bytes until
// its pixels are changed (StoredOnly).
class UndecodedPicture : public QImage {
public:
    explicit UndecodedPicture(QByteArray stored);
    UndecodedPicture(const UndecodedPicture& other);
    UndecodedPicture& operator=(const UndecodedPicture& other);
    ~UndecodedPicture() override;
    const QByteArray& Stored() const { return stored_; }
    // Whether its stored bytes are still the whole picture: not decoded, or decoded later
    // with its pixels unchanged since.
    bool HoldsStored() const { return isNull() || cacheKey() == filled_; }

private:
    friend struct PicturesToCome;
    void take(const QImage& pixels);
    QByteArray stored_;
    qint64 filled_ = 0;   // the pixels' key when they came
};

// The picture as its stored bytes alone (see UndecodedPicture::HoldsStored), else nullptr.
const UndecodedPicture* StoredOnly(const QImage* image);

// Pictures whose decoding a reader leaves to a worker. Every UndecodedPicture of those
// bytes (the same bytes, shared, as its copies hold) made meanwhile is filled in when the
// pixels are given, on the thread that owns the pictures; bytes that did not decode leave
// them undecoded. Thread-safe.
// Before the first picture of stored is made.
void AwaitPicture(const QByteArray& stored);
// Whether the picture is an UndecodedPicture whose pixels are still to come.
bool IsPictureToCome(const QImage* image);
// Whether any picture still waits for those bytes (none: the decoding can be skipped).
bool PictureWanted(const QByteArray& stored);
// Fills in every picture of stored (null pixels: it did not decode) and forgets the bytes.
void GivePicture(const QByteArray& stored, const QImage& pixels);
void ForgetPicture(const QByteArray& stored);

// Memory about to be filled at once costs a fault per 4 kB page: in large pages one per
// 2 MB. Only a hint, for memory of several megabytes.
void AskForLargePages(void* memory, int64_t size);

// What one stored picture counts against what a stream's pictures may take together: a
// decoded picture its pixels, an undecoded one the pixels its stored bytes announce (none
// when they do not tell). The reader charges every picture this, so whoever keeps a
// document within what it may hold when read again counts with it too.
int64_t StoredPicturePixels(const QImage* image);

class DataStream {
public:
    DataStream();
    explicit DataStream(int capacity);
    // Copy of the bytes; capacity -1 means exactly count bytes.
    DataStream(const uint8_t* bytes, int count, int capacity = -1);
    virtual ~DataStream();

    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    void Allocate(int capacity);
    int Reserve(unsigned n);
    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }
    int GetPosition() const { return pos_; }
    // nullptr while the stream has no buffer.
    uint8_t* GetBuffer(int offset = 0) { return buffer_ ? buffer_.get() + offset : nullptr; }
    const uint8_t* GetBuffer(int offset = 0) const { return buffer_ ? buffer_.get() + offset : nullptr; }
    QByteArray ToByteArray() const;
    void Clear();
    void Rewind();
    // Moves the read position to `position` of the data, as if the bytes before it had been
    // read; false, and nothing changed, outside [0, length] or on a failed stream.
    bool Seek(int position);
    bool CanRead(unsigned n) const;

    // True once any read ran past the data, met an impossible count or a picture over the
    // limits; cleared, with the pictures' budget, by Rewind, Clear, Allocate and LoadFile.
    bool Failed() const { return failed_; }
    // True once a write was refused (the buffer could not grow, or the length would pass
    // the int32 range) or SaveFile failed; cleared by Clear, Allocate and LoadFile.
    bool WriteFailed() const { return writeFailed_; }

    // Replaces the whole stream by the file's bytes; false (and an empty stream) when the
    // file cannot be read, or was written over while it was read.
    bool LoadFile(const QString& path);
    // Tests: called between the parts LoadFile reads a file in, with the bytes read so
    // far; an empty function ends it.
    static void SetLoadPauseForTests(std::function<void(qint64)> pause);
    // Tests: what a stream's pictures may take together instead of kMaxStreamPicturePixels;
    // 0 or less restores it. Streams take it when they start reading.
    static void SetPictureBudgetForTests(int64_t pixels);
    static int64_t PictureBudget();
    // Tests: the most bytes a stream may grow to instead of the int32 range (a stream's first
    // capacity is not cut, so a limit above it holds for every write); 0 or less restores it.
    static void SetLengthLimitForTests(int32_t bytes);
    // Counts n more bytes of the buffer past the length, which the caller has filled through
    // GetBuffer (a file read in parts into an allocated stream); false, and nothing changed,
    // when they pass the capacity.
    bool Extend(int n);
    // Creates the missing folders, then writes atomically (temporary file, flush, rename);
    // false when anything failed, and the old file is then untouched.
    bool SaveFile(const QString& path) const;

    // A stream that only tells records apart (undo's comparisons) writes images and
    // embedded files as identities (the image's shared pixels; the file's path, size and
    // time) instead of their bytes, and timed points in binary: no encoding, no copy. It is
    // never read back.
    void SetIdentityOnly(bool on) { identityOnly_ = on; }
    // While identity-only: each picture written is handed to seen too, so that a walk of
    // what a file stores finds every picture in it (an empty function: none).
    void SetPictureWatch(std::function<void(const QImage*)> seen) { pictureWatch_ = std::move(seen); }
    // A stream that is read back whole from its start by one reader (a document file) may
    // store a picture written before as a reference to that picture's record (image flag 3,
    // then the u32 distance back from this record to that one) instead of its bytes again;
    // a picture whose bytes equal an earlier record's refers to that record. It refers only
    // to the first record of any bytes, which every reader takes; a reader takes a reference
    // to any picture record it read whole.
    // Off by default: a stream whose records are copied or read apart stores every picture.
    void SetPictureReferences(bool on) { pictureReferences_ = on; }
    // While on (with picture references): a picture's bytes are not copied in while the
    // records are written; their room is taken, and FillPictures copies them in later (on
    // another thread), so that whoever writes a lesson's records does not wait for its
    // pictures. The bytes are kept (shared) until then.
    void SetPicturesLater(bool on) { picturesLater_ = on; }
    void FillPictures();
    // While set: a picture with no bytes kept for it (see KeptPictureBytes) is not encoded
    // but added to *fresh (once), and its record is left empty: the stream is not to be
    // written until those pictures are encoded and it is made again. nullptr: encoded as
    // they come.
    void SetFreshPictures(std::vector<QImage>* fresh) { freshPictures_ = fresh; }

    DataStream& WriteByte(int v);
    DataStream& WriteShort(int v);
    DataStream& WriteWchar(char16_t v);
    DataStream& WriteInt(int32_t v);
    DataStream& WriteDword(uint32_t v);
    DataStream& WriteLong(int32_t v);
    DataStream& WriteColor(Color c);
    DataStream& WritePoint(PointI p);
    DataStream& WriteRectangle(const RectXYWH& r);
    DataStream& WriteRect(const RectLTRB& r);
    DataStream& WriteString(const QString& s);
    DataStream& WriteFloat(float f);
    DataStream& WriteIntText(int v);
    // A point of a stroke: its time as WriteIntText, the point, then the flag byte.
    DataStream& WriteTimedPoint(int tick, PointI p, int flag);
    DataStream& WriteIntArray(const std::vector<int>& values);
    DataStream& WriteStringArray(const QStringList& values);
    DataStream& WriteBlob(const uint8_t* bytes, int n);
    // No image (nullptr) writes flag 0; an UndecodedPicture its stored bytes; any other is
    // stored as PNG. An image that cannot be encoded (a null QImage) is stored with an empty blob.
    // A picture written before is written from the bytes of its first record, or referred
    // to (see SetPictureReferences).
    DataStream& WriteImage(const QImage* image);
    DataStream& WriteFont(const FontSpec* font);
    DataStream& WriteMatrix(const Matrix* matrix);
    // Embeds the file at path under its plain name (flag 0 when it does not exist or cannot
    // be read; the file is read whole before anything is written).
    DataStream& WriteFile(const QString& path);

    DataStream& ReadByte(uint8_t& v);
    DataStream& ReadShort(int16_t& v);
    DataStream& ReadWchar(char16_t& v);
    DataStream& ReadInt(int32_t& v);
    DataStream& ReadDword(uint32_t& v);
    DataStream& ReadColor(Color& c);
    DataStream& ReadPoint(PointI& p);
    DataStream& ReadRectangle(RectXYWH& r);
    DataStream& ReadRect(RectLTRB& r);
    DataStream& ReadString(QString& s);
    DataStream& ReadFloat(float& f);
    DataStream& ReadIntText(int& v);
    DataStream& ReadIntArray(std::vector<int>& values);       // appends
    DataStream& ReadStringArray(QStringList& values);         // appends
    DataStream& ReadBlob(QByteArray& bytes);
    // Replaces the image: flag 0, an empty blob or a failed read give nullptr; bytes that do
    // not decode give an UndecodedPicture (a null QImage that draws nothing and keeps the
    // bytes). A picture over the limits fails the read (see above), and so does a reference
    // that does not lead back to the start of a picture record this stream read whole
    // (one whose bytes repeat an earlier record's included).
    DataStream& ReadImage(std::unique_ptr<QImage>& image);
    // How many pictures read so far did not decode; cleared with the pictures' budget.
    int UndecodedPictures() const { return undecodedPictures_; }
    // While set: a picture of at least fromPixels is not decoded by ReadImage but read as
    // an UndecodedPicture to come (AwaitPicture), and later is handed its bytes to have
    // them decoded elsewhere; an empty function decodes every picture at once again.
    void SetDecodeLater(std::function<void(const QByteArray& stored)> later, int64_t fromPixels)
    {
        decodeLater_ = std::move(later);
        decodeLaterFrom_ = fromPixels;
    }
    DataStream& ReadFont(std::unique_ptr<FontSpec>& font);
    // Flag 1 creates the matrix when absent and overwrites its elements; flag 0 resets to null.
    DataStream& ReadMatrix(std::unique_ptr<Matrix>& matrix);
    // Extracts an embedded file under its plain name (the part after the last '/' or '\\';
    // an empty name, "." or ".." is refused) into a fresh private subfolder of folder, so
    // two embedded files of one name never overwrite each other. folder must exist. path
    // receives the written file, empty for flag 0 or on any failure; the record is
    // consumed either way.
    DataStream& ReadFile(const QString& folder, QString& path);
    // The same into this stream's extraction folder: one private folder per stream (one per
    // loaded document), made on the first embedded file in the extraction base, so that
    // everything a load extracted goes with that folder.
    DataStream& ReadFile(QString& path);
    // Where the extraction folder is made; empty (the default) means PrivateTempFolder().
    void SetExtractionBase(const QString& base) { extractBase_ = base; }
    // The extraction folder; empty while no file was extracted. The stream never removes
    // it: its owner does (RemoveFolderTree) when the loaded objects go.
    const QString& ExtractionFolder() const { return extractFolder_; }
    // The name prefix of extraction folders, followed by the process id (ProcessFolderPrefix),
    // for finding those a killed program left.
    static constexpr const char* kExtractionPrefix = "load-";
    // A picture record holding its bytes: this flag, then their length (a dword), then them.
    static constexpr int kPictureBytes = 1;
    static constexpr int kRecordHead = 5;   // the flag and the length

private:
    // The most bytes a stream holds, and a blob within it.
    static constexpr uint64_t kMaxLength = uint64_t(std::numeric_limits<int32_t>::max());
    // What writes may grow the stream to: kMaxLength, or less in tests.
    static uint64_t lengthLimit();
    bool fail();
    bool take(uint64_t n);   // bounds check for a read of n bytes
    void put(const void* bytes, unsigned n)
    {
        if (n != 0 && n <= unsigned(capacity_ - length_)) {
            std::memcpy(buffer_.get() + length_, bytes, n);
            length_ += int32_t(n);
        } else {
            putGrowing(bytes, n);
        }
    }
    void putGrowing(const void* bytes, unsigned n);
    void putU32(uint32_t v);
    // A number's text as a string record: count, then one UTF-16 unit per character.
    void putText(const char* text, int n);
    bool fits(uint64_t total);   // false (and WriteFailed) when length + total passes int32
    // Bytes a string takes in the stream.
    static uint64_t stringSize(const QString& s) { return 4 + 2 * uint64_t(s.size()); }
    uint32_t readU32();
    // The next blob's bytes where they lie in the buffer; false (nothing) for an empty or
    // failed one.
    bool readBlobBytes(const uint8_t*& bytes, uint32_t& n);
    // The next string for a number's text: short ones are decoded into small (no string
    // made), longer ones into large.
    QStringView readNumberText(char16_t (&small)[32], QString& large);

    // malloc'ed, so growth can use realloc: a large stream fed with small writes grows in
    // 1024-byte steps, and moving pages instead of copying keeps that linear.
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, FreeDeleter> buffer_;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
    int32_t pos_ = 0;
    bool failed_ = false;
    bool identityOnly_ = false;
    std::function<void(const QImage*)> pictureWatch_;
    mutable bool writeFailed_ = false;
    QString extractBase_;
    QString extractFolder_;
    int undecodedPictures_ = 0;
    std::function<void(const QByteArray&)> decodeLater_;
    int64_t decodeLaterFrom_ = 0;
    // (PicturesToCome.cpp) A picture to come of a copy of those bytes, when they are to be
    // decoded later, else nullptr.
    std::unique_ptr<QImage> pictureToCome(const QByteArray& png, int64_t pixels);
    int64_t pictureBudget_ = PictureBudget(); // pixels the next pictures may still take
    bool pictureReferences_ = false;
    bool picturesLater_ = false;
    std::vector<std::pair<int32_t, QByteArray>> laterPictures_;   // where, and what
    std::vector<QImage>* freshPictures_ = nullptr;
    // Room for n bytes past the length, not cleared: what FillPictures copies in.
    bool reserveUncleared(unsigned n);
    // Reallocates the buffer to grown bytes, the new ones cleared or not; false (a write
    // failed) when there is no room, the old buffer kept.
    bool growBuffer(uint64_t grown, bool clear);
    // A picture stored more than once (a recording's page steps hold their page's pictures
    // again) is encoded once when written and decoded and counted once when read. Records
    // are known by where their bytes lie in the buffer (the flag and the length come before).
    struct StoredPicture {
        int32_t offset = 0;
        uint32_t size = 0;
        QImage image;            // read: the decoded picture
        QByteArray undecoded;    // read: the bytes, when they did not decode
        bool decoded = true;
        QByteArray bytes;        // written: the record's bytes, which may be copied in later
    };
    // Written: by the picture's identity (an undecoded picture's by its bytes' block), and
    // while references are on, the first identity of each record's bytes by their size.
    std::map<std::pair<bool, qint64>, StoredPicture> writtenPictures_;
    std::unordered_multimap<uint32_t, std::pair<bool, qint64>> writtenSizes_;
    // Read: by where the bytes lie, and those places by a key of the bytes' length and a few
    // of their parts (PictureKey): records of one key are compared whole.
    std::unordered_map<int32_t, StoredPicture> readPictures_;
    std::unordered_multimap<size_t, int32_t> readHashes_;
    void forgetPictures()
    {
        writtenPictures_.clear();
        writtenSizes_.clear();
        readPictures_.clear();
        readHashes_.clear();
    }
    // (StoredPictures.cpp) True when the picture of that identity was written before and is
    // written again from those bytes, or referred to.
    bool writePictureAgain(const std::pair<bool, qint64>& key);
    void writePictureReference(const StoredPicture& done);
    // True when references are on and a record of these bytes was written before: it is
    // referred to, for key too.
    bool writeEqualPicture(const std::pair<bool, qint64>& key, const QByteArray& bytes);
    void notePictureWritten(const std::pair<bool, qint64>& key, int32_t offset, const QByteArray& bytes);
    // image as the picture read before from the bytes at offset; false when none was.
    bool pictureReadAt(int32_t offset, std::unique_ptr<QImage>& image);
    // True when the n bytes at `at` were read before as a picture: image shares it. hash
    // receives the bytes' key either way, for notePictureRead.
    bool readPictureAgain(const uint8_t* at, uint32_t n, size_t& hash, std::unique_ptr<QImage>& image);
    void notePictureRead(size_t hash, const uint8_t* at, uint32_t n, const QImage* image);
    DataStream& readPictureReference(std::unique_ptr<QImage>& image);
};
