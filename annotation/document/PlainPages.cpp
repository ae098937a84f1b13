#include "PlainPages.h"

#include "DataStream.h"
#include "PageNode.h"
#include "PenNodeType.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// Walks records as their readers take them, without making anything.
class Walk {
public:
    Walk(const unsigned char* data, int length, int at) : data_(data), length_(length), at_(at) {}

    int At() const { return at_; }
    bool Skip(int64_t n)
    {
        if (n < 0 || n > int64_t(length_) - at_)
            return false;
        at_ += int(n);
        return true;
    }
    bool Int(int32_t& v)
    {
        if (length_ - at_ < 4)
            return false;
        uint32_t u = 0;
        std::memcpy(&u, data_ + at_, 4);   // little endian, as every machine this runs on
        v = int32_t(u);
        at_ += 4;
        return true;
    }
    bool Byte(uint8_t& v)
    {
        if (length_ - at_ < 1)
            return false;
        v = data_[at_++];
        return true;
    }
    // A number stored as its text: a count, then that many UTF-16 units.
    bool Text()
    {
        int32_t count = 0;
        return Int(count) && (count <= 0 || Skip(2 * int64_t(count)));
    }
    // An embedded file's record that holds none.
    bool NoFile()
    {
        uint8_t flag = 1;
        return Byte(flag) && flag == 0;
    }

private:
    const unsigned char* data_;
    int length_;
    int at_;
};

bool PlainStrokeTag(int32_t tag)
{
    return tag == PenNodeType::Curve || tag == PenNodeType::Brush || tag == PenNodeType::Writingbrush ||
           tag == PenNodeType::Laser;
}

// A stroke of the kinds above, after its tag: the object's common part, then the line style.
bool Stroke(Walk& w, int32_t tag)
{
    int32_t v = 0;
    uint8_t matrix = 0;
    if (!w.Skip(16 + 4 + 4) || !w.Byte(matrix))   // bounds, state, colour
        return false;
    if (matrix != 0)
        for (int i = 0; i < 6; ++i)
            if (!w.Text())
                return false;
    if (!w.Int(v) || v != tag || !w.Text() || !w.Skip(4 + 4) || !w.NoFile())   // type, width, lock, id
        return false;
    int32_t points = 0;
    if (!w.Int(points) || points < 0)
        return false;
    for (int32_t i = 0; i < points; ++i)
        if (!w.Text() || !w.Skip(8 + 1))   // time, point, flag
            return false;
    return w.Skip(4 + 4);   // dash and cap
}

bool Page(Walk& w)
{
    int32_t kind = 0, objects = 0;
    if (!w.Int(kind) || (kind != PageKind_Board && kind != PageKind_Transparent) || !w.Int(objects) || objects < 0)
        return false;
    for (int32_t i = 0; i < objects; ++i) {
        int32_t tag = 0;
        if (!w.Int(tag) || !PlainStrokeTag(tag) || !Stroke(w, tag))
            return false;
    }
    int32_t again = 0, animation = 0;
    // kind, transition, background, id, zoom, pan, creation time, file, animation
    return w.Int(again) && again == kind && w.Skip(4 + 4 + 4) && w.Text() && w.Text() && w.Text() && w.Text() &&
           w.NoFile() && w.Int(animation) && animation == 0;
}

} // namespace

std::vector<int> PlainPageEnds(const unsigned char* data, int length, int from, int limit)
{
    std::vector<int> ends;
    if (!data || from < 0 || from > length)
        return ends;
    Walk w(data, length, from);
    while (int(ends.size()) < limit && Page(w))
        ends.push_back(w.At());
    return ends;
}

std::vector<std::unique_ptr<PageNode>> ReadPlainPages(DataStream& ds, int limit, IPageEventHandler* host,
                                                      IPenEventHandler* handler, int threads)
{
    std::vector<std::unique_ptr<PageNode>> pages;
    if (ds.Failed() || limit < 2)
        return pages;
    const int from = ds.GetPosition();
    const std::vector<int> ends = PlainPageEnds(ds.GetBuffer(), ds.GetLength(), from, limit);
    if (ends.size() < 2)
        return pages;
    const size_t count = ends.size();
    std::vector<std::unique_ptr<PageNode>> read(count);
    std::atomic<size_t> next{0};
    // Each page from a stream of its own bytes: a page that needs a byte past its end, or
    // leaves one unread, is not kept.
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            const int begin = i == 0 ? from : ends[i - 1];
            DataStream own(ds.GetBuffer(begin), ends[i] - begin);
            std::unique_ptr<PageNode> page = LoadPageNode(own, host, handler);
            if (page && !own.Failed() && own.GetPosition() == own.GetLength())
                read[i] = std::move(page);
        }
    };
    std::vector<std::thread> helpers;
    const int helping = std::min(std::max(threads, 1), int(count)) - 1;
    for (int t = 0; t < helping; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    for (size_t i = 0; i < count && read[i]; ++i) {
        if (!ds.Seek(ends[i]))
            break;
        pages.push_back(std::move(read[i]));
    }
    return pages;
}
