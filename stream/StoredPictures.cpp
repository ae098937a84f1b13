// Pictures stored more than once in one stream: written from the bytes of their first record,
// read as the picture their first record gave.
#include "DataStream.h"

#include <QHashFunctions>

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
