/*
 * Sums and compares a chart's data table and stores it as title, chart type, then a counted list
 * of items, each item as caption, value and colour; Load reads the fields back in that same order.
 */
#include "DocumentServices.h"

#include "DataStream.h"
#include "RecordLimits.h"

#include <algorithm>

namespace {

// Smallest stored item: caption count, value text count, colour.
constexpr int kMinItemBytes = 4 + 4 + 4;

} // namespace

float DataTable::Sum() const
{
    float sum = 0.0f;
    for (const DataItem& item : items)
        sum += item.value;
    return sum;
}

float DataTable::Max() const
{
    // Starts from -10000, so an empty table, or one whose values all lie below that, gives -10000.
    float mx = -10000.0f;
    for (const DataItem& item : items)
        mx = std::max(mx, item.value);
    return mx;
}

bool DataTable::IsEqual(const DataTable& other) const
{
    // Compares only title, type and item count, never the items' captions, values or colours.
    return title == other.title && chartType == other.chartType && items.size() == other.items.size();
}

void DataTable::Save(DataStream& ds) const
{
    ds.WriteString(title);
    ds.WriteInt(chartType);
    ds.WriteInt(int32_t(items.size()));
    for (const DataItem& item : items) {
        ds.WriteString(item.caption);
        ds.WriteFloat(item.value);
        ds.WriteColor(item.color);
    }
}

void DataTable::Load(DataStream& ds)
{
    items.clear();
    ds.ReadString(title);
    int32_t type = 0;
    ds.ReadInt(type);
    chartType = type;
    int32_t n = 0;
    ds.ReadInt(n);
    // The count is vetted with the 12-byte least item size before reserve allocates; a failed
    // header read or a refused count leaves items empty.
    if (ds.Failed() || !record::CheckCount(ds, n, kMinItemBytes))
        return;
    items.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        DataItem item;
        ds.ReadString(item.caption);
        ds.ReadFloat(item.value);
        ds.ReadColor(item.color);
        // A failed item ends the load, keeping only the items read whole before it.
        if (ds.Failed())
            return;
        items.push_back(item);
    }
}
