// The pictures of a stream, each within what the stream's pictures may take together. A
// picture stored more than once is written from the bytes of its first record, or as a
// reference to that record, and read as the picture its first record gave.
#include "DataStream.h"

#include "BaseHelpers.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace {

// An image record's flag: no picture, its bytes (DataStream::kPictureBytes), (identity-only
// streams) its identity, or a reference to the record of that picture earlier in the stream.
constexpr int kPictureNone = 0;
constexpr int kPictureIdentity = 2;
constexpr int kPictureAgain = 3;

// A key of a picture record's bytes that reads only their length and three parts of them
// (a large photo's bytes are hundreds of MB): equal bytes have equal keys, and a record of
// the same key is still compared whole before it is taken for the same picture.
constexpr uint32_t kKeyPart = 4096;

size_t PictureKey(const uint8_t* at, uint32_t n)
{
    if (n <= 3 * kKeyPart)
        return qHashBits(at, n, n);
    size_t key = qHashBits(at, kKeyPart, n);
    key = qHashBits(at + (n - kKeyPart) / 2, kKeyPart, key);
    return qHashBits(at + n - kKeyPart, kKeyPart, key);
}

} // namespace

void DataStream::writePictureReference(const StoredPicture& done)
{
    if (!fits(kRecordHead))
        return;
    const uint32_t back = uint32_t(length_ - (done.offset - kRecordHead));
    WriteByte(kPictureAgain);
    WriteDword(back);
}

bool DataStream::writePictureAgain(const std::pair<bool, qint64>& key)
{
    const auto it = writtenPictures_.find(key);
    if (it == writtenPictures_.end())
        return false;
    const StoredPicture& done = it->second;
    if (pictureReferences_) {
        writePictureReference(done);
        return true;
    }
    // Room first: the bytes are copied from inside the buffer, which must not move meanwhile.
    const uint64_t total = kRecordHead + uint64_t(done.size);
    if (!fits(total) || int64_t(Reserve(unsigned(total))) - length_ < int64_t(total))
        return true;
    WriteByte(kPictureBytes);
    WriteDword(done.size);
    std::memcpy(buffer_.get() + length_, buffer_.get() + done.offset, done.size);
    length_ += int32_t(done.size);
    return true;
}

bool DataStream::writeEqualPicture(const std::pair<bool, qint64>& key, const QByteArray& bytes)
{
    if (!pictureReferences_ || bytes.isEmpty())
        return false;
    // Two pictures of equal pixels (a photo opened under two names) encode to equal bytes,
    // which a reader takes for one picture: the second refers to the first's record, the
    // one record of those bytes that every reader notes. Only records of the same size are
    // compared, and unequal bytes differ early: no picture's bytes are read whole to hash.
    const auto [first, last] = writtenSizes_.equal_range(uint32_t(bytes.size()));
    for (auto it = first; it != last; ++it) {
        const StoredPicture& done = writtenPictures_.at(it->second);
        // Compared with the bytes kept, not the buffer: a record's bytes may be copied in only
        // when the file is written.
        if (done.bytes.constData() == bytes.constData() || done.bytes == bytes) {
            const StoredPicture equal = done;
            writtenPictures_[key] = equal;
            writePictureReference(equal);
            return true;
        }
    }
    return false;
}

void DataStream::notePictureWritten(const std::pair<bool, qint64>& key, int32_t offset, const QByteArray& bytes)
{
    // Only a record written whole stands for the picture.
    const auto size = uint32_t(bytes.size());
    if (size == 0 || int64_t(length_) != int64_t(offset) + size)
        return;
    writtenPictures_[key] = StoredPicture{offset, size, QImage(), QByteArray(), true, bytes};
    if (pictureReferences_)
        writtenSizes_.emplace(size, key);
}

bool DataStream::pictureReadAt(int32_t offset, std::unique_ptr<QImage>& image)
{
    const auto it = readPictures_.find(offset);
    if (it == readPictures_.end())
        return false;
    // The pixels of the picture read before: no new memory, nothing more counted.
    const StoredPicture& seen = it->second;
    if (seen.decoded) {
        image = std::make_unique<QImage>(seen.image);
    } else {
        image = std::make_unique<UndecodedPicture>(seen.undecoded);
        if (image->isNull() && !IsPictureToCome(image.get()))
            ++undecodedPictures_;
    }
    return true;
}

bool DataStream::readPictureAgain(const uint8_t* at, uint32_t n, size_t& hash, std::unique_ptr<QImage>& image)
{
    hash = PictureKey(at, n);
    const auto [first, last] = readHashes_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const StoredPicture& seen = readPictures_.at(it->second);
        if (seen.size != n || std::memcmp(buffer_.get() + seen.offset, at, n) != 0)
            continue;
        // This record is read whole too: a reference to it (a writer that told the two
        // pictures apart refers to the one it wrote last) gives the same picture.
        StoredPicture again = seen;
        again.offset = int32_t(at - buffer_.get());
        readPictures_.emplace(again.offset, std::move(again));
        return pictureReadAt(it->second, image);
    }
    return false;
}

void DataStream::notePictureRead(size_t hash, const uint8_t* at, uint32_t n, const QImage* image)
{
    if (!image)
        return;
    const int32_t offset = int32_t(at - buffer_.get());
    const auto* undecoded = StoredOnly(image);
    StoredPicture seen{offset, n, undecoded ? QImage() : *image, undecoded ? undecoded->Stored() : QByteArray(),
                       !undecoded};
    if (readPictures_.emplace(offset, std::move(seen)).second)
        readHashes_.emplace(hash, offset);
}

DataStream& DataStream::readPictureReference(std::unique_ptr<QImage>& image)
{
    const int32_t record = pos_ - 1;
    const uint32_t back = readU32();
    if (failed_)
        return *this;
    // Only back to the start of a picture record read whole before this one: nothing else
    // in the buffer is taken for a picture, and nothing is decoded or counted again.
    if (back == 0 || back > uint32_t(record) || !pictureReadAt(record - int32_t(back) + kRecordHead, image))
        fail();
    return *this;
}

DataStream& DataStream::WriteImage(const QImage* image)
{
    if (!image)
        return WriteByte(kPictureNone);
    const auto* undecoded = StoredOnly(image);
    if (identityOnly_) {
        if (pictureWatch_)
            pictureWatch_(image);
        // Null pictures share one cache key; an undecoded one is told apart by its bytes' block.
        const qint64 key = undecoded ? qint64(quintptr(undecoded->Stored().constData())) : image->cacheKey();
        WriteByte(kPictureIdentity);
        WriteInt(int32_t(uint32_t(uint64_t(key))));
        return WriteInt(int32_t(uint32_t(uint64_t(key) >> 32)));
    }
    // A null picture has no identity of its own (all share one cache key).
    const bool known = undecoded || !image->isNull();
    const std::pair<bool, qint64> key(undecoded != nullptr,
                                      undecoded ? qint64(quintptr(undecoded->Stored().constData())) : image->cacheKey());
    if (known && writePictureAgain(key))
        return *this;
    // Bytes kept from when the picture was read or first encoded, while its pixels are the same.
    QByteArray png;
    if (undecoded) {
        png = undecoded->Stored();
    } else if (freshPictures_) {
        png = KeptPictureBytes(*image);
        if (png.isEmpty() && !image->isNull()) {
            // Encoded elsewhere first; the record stays empty meanwhile.
            freshPictures_->push_back(*image);
            writtenPictures_[key] = StoredPicture{};
            return WriteByte(kPictureBytes).WriteDword(0);
        }
    } else {
        png = PictureBytes(*image);
    }
    if (uint64_t(png.size()) > kMaxLength || !fits(kRecordHead + uint64_t(png.size())))
        return *this;
    if (known && writeEqualPicture(key, png))
        return *this;
    WriteByte(kPictureBytes);
    const int32_t at = length_ + 4;
    if (picturesLater_ && pictureReferences_ && !png.isEmpty()) {
        // Only room now (a picture written again is referred to, never copied from it).
        WriteDword(uint32_t(png.size()));
        if (reserveUncleared(unsigned(png.size()))) {
            laterPictures_.emplace_back(length_, png);
            length_ += int32_t(png.size());
        } else {
            writeFailed_ = true;
        }
    } else {
        WriteBlob(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    }
    if (known)
        notePictureWritten(key, at, png);
    return *this;
}

DataStream& DataStream::ReadImage(std::unique_ptr<QImage>& image)
{
    image.reset();
    uint8_t flag = 0;
    ReadByte(flag);
    if (flag == kPictureNone || failed_)
        return *this;
    if (flag == kPictureAgain)
        return readPictureReference(image);
    // Decoded from the stream's own buffer: the file's bytes are in memory once.
    const uint8_t* at = nullptr;
    uint32_t n = 0;
    readBlobBytes(at, n);
    if (failed_)
        return *this;
    const QByteArray png = QByteArray::fromRawData(reinterpret_cast<const char*>(at), qsizetype(n));
    size_t hash = 0;
    if (readPictureAgain(at, n, hash, image))
        return *this;
    // Stored bytes must not decide how much memory the pictures take: a picture over the
    // limit, or past what this stream's pictures may take together, fails the read before
    // it is decoded.
    const int64_t announced = PicturePixels(png);
    if (announced > kMaxPicturePixels || announced > pictureBudget_) {
        fail();
        return *this;
    }
    image = pictureToCome(png, announced);
    const bool toCome = image != nullptr;
    // Bytes of its own for a picture decoded here.
    const QByteArray own = toCome ? QByteArray() : QByteArray(png.constData(), png.size());
    if (!toCome)
        image = ImageFromMemory(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    if (image && image->isNull() && !toCome)
        image = std::make_unique<UndecodedPicture>(own);
    // A picture to come holds these bytes: its pixels are those announced.
    const int64_t pixels = toCome ? std::max<int64_t>(0, announced) : StoredPicturePixels(image.get());
    if (pixels > pictureBudget_) {
        image.reset();
        fail();
        return *this;
    }
    pictureBudget_ -= pixels;
    if (dynamic_cast<const UndecodedPicture*>(image.get()))
        undecodedPictures_ += toCome ? 0 : 1;   // one to come, only if it does not decode where it goes
    else if (image)
        KeepPictureBytes(*image, own);   // a save writes them again
    notePictureRead(hash, at, n, image.get());
    return *this;
}

int64_t StoredPicturePixels(const QImage* image)
{
    if (const auto* undecoded = StoredOnly(image))
        return std::max<int64_t>(0, PicturePixels(undecoded->Stored()));
    return image && !image->isNull() ? int64_t(image->width()) * image->height() : 0;
}
