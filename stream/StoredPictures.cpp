// The pictures of a stream, each within what the stream's pictures may take together. A
// picture stored more than once is written from the bytes of its first record and read as
// the picture its first record gave.
#include "DataStream.h"

#include "BaseHelpers.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

bool DataStream::writePictureAgain(qint64 key)
{
    const auto it = writtenPictures_.find(key);
    if (key == 0 || it == writtenPictures_.end())
        return false;
    const StoredPicture& done = it->second;
    // Room first: the bytes are copied from inside the buffer, which must not move meanwhile.
    if (!fits(5 + uint64_t(done.size)) || int64_t(Reserve(5 + done.size)) - length_ < int64_t(5 + done.size))
        return true;
    WriteByte(1);
    WriteDword(done.size);
    std::memcpy(buffer_.get() + length_, buffer_.get() + done.offset, done.size);
    length_ += int32_t(done.size);
    return true;
}

void DataStream::notePictureWritten(qint64 key, int32_t offset, uint32_t size)
{
    // Only a record written whole stands for the picture.
    if (key != 0 && size != 0 && int64_t(length_) == int64_t(offset) + size)
        writtenPictures_[key] = StoredPicture{offset, size, QImage(), false};
}

bool DataStream::readPictureAgain(const uint8_t* at, uint32_t n, size_t& hash, std::unique_ptr<QImage>& image)
{
    hash = qHashBits(at, n);
    const auto [first, last] = readPictures_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const StoredPicture& seen = it->second;
        if (seen.size != n || std::memcmp(buffer_.get() + seen.offset, at, n) != 0)
            continue;
        // The pixels of the picture read before: no new memory, nothing more counted.
        if (seen.undecoded) {
            image = std::make_unique<UndecodedPicture>(QByteArray(reinterpret_cast<const char*>(at), qsizetype(n)));
            ++undecodedPictures_;
        } else {
            image = std::make_unique<QImage>(seen.image);
        }
        return true;
    }
    return false;
}

void DataStream::notePictureRead(size_t hash, const uint8_t* at, uint32_t n, const QImage* image)
{
    if (!image)
        return;
    const bool undecoded = image->isNull();
    readPictures_.emplace(hash, StoredPicture{int32_t(at - buffer_.get()), n, undecoded ? QImage() : *image, undecoded});
}

DataStream& DataStream::WriteImage(const QImage* image)
{
    if (!image)
        return WriteByte(0);
    const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image);
    if (identityOnly_) {
        if (pictureWatch_)
            pictureWatch_(image);
        // Null pictures share one cache key; an undecoded one is told apart by its bytes' block.
        const qint64 key = undecoded ? qint64(quintptr(undecoded->Stored().constData())) : image->cacheKey();
        WriteByte(2);
        WriteInt(int32_t(uint32_t(uint64_t(key))));
        return WriteInt(int32_t(uint32_t(uint64_t(key) >> 32)));
    }
    const qint64 key = undecoded || image->isNull() ? 0 : image->cacheKey();
    if (writePictureAgain(key))
        return *this;
    QByteArray png;
    if (undecoded)
        png = undecoded->Stored();
    else
        ImageToPngMemory(png, image);
    if (uint64_t(png.size()) > kMaxLength || !fits(5 + uint64_t(png.size())))
        return *this;
    WriteByte(1);
    const int32_t at = length_ + 4;
    WriteBlob(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    notePictureWritten(key, at, uint32_t(png.size()));
    return *this;
}

DataStream& DataStream::ReadImage(std::unique_ptr<QImage>& image)
{
    image.reset();
    uint8_t flag = 0;
    ReadByte(flag);
    if (flag == 0 || failed_)
        return *this;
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
    image = ImageFromMemory(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    if (image && image->isNull())
        image = std::make_unique<UndecodedPicture>(QByteArray(png.constData(), png.size()));
    const int64_t pixels = StoredPicturePixels(image.get());
    if (pixels > pictureBudget_) {
        image.reset();
        fail();
        return *this;
    }
    pictureBudget_ -= pixels;
    if (dynamic_cast<const UndecodedPicture*>(image.get()))
        ++undecodedPictures_;
    notePictureRead(hash, at, n, image.get());
    return *this;
}

int64_t StoredPicturePixels(const QImage* image)
{
    if (const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image))
        return std::max<int64_t>(0, PicturePixels(undecoded->Stored()));
    return image && !image->isNull() ? int64_t(image->width()) * image->height() : 0;
}
