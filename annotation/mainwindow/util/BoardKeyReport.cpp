/*
 * Turns one fixed-size board report into a BoardKeyAction by reading its group, kind, value and
 * class bytes; any report it does not know gives the None action.
 */
#include "BoardKeyReport.h"

namespace {

BoardKeyAction EventOf(int code)
{
    BoardKeyAction a;
    a.kind = BoardKeyAction::Event;
    a.code = code;
    return a;
}

BoardKeyAction Of(BoardKeyAction::Kind kind, float angle = 0.0f)
{
    BoardKeyAction a;
    a.kind = kind;
    a.angle = angle;
    return a;
}

} // namespace

BoardKeyAction DecodeBoardKeyReport(const uint8_t* data, size_t size)
{
    if (!data || size != kBoardKeyReportSize)
        return {};
    if (data[0] != 0x02 || data[1] != 0x80 || data[2] != 0x00)
        return {};
    const int group = data[4];
    const int kind = data[5];
    const int value = data[6];
    const int reportClass = data[10];
    // Class 0 reports give event codes offset by the value byte: kind 30 or 31 with value 3 gives
    // 898, and kind 32 with value 3 gives 798.
    if (reportClass == 0) {
        // Edge keys: the side strips, the bottom strip, and one key of group 2.
        if (kind == 30 || kind == 31)
            return EventOf(895 + value);
        if (kind == 32)
            return EventOf(795 + value);
        if (group == 2 && kind == 34 && value == 9)
            return EventOf(24);
        return {};
    }
    if (reportClass != 1)
        return {};
    // In class 1, group 2 kind 34 maps five value bytes to fixed event codes; the zoom and rotate
    // actions need value 0, and rotation is -45 degrees for kind 15 and 45 for kind 14.
    if (group == 2 && kind == 34) {
        switch (value) {
        case 16: return EventOf(2);
        case 8: return EventOf(20);
        case 21: return EventOf(21);
        case 26: return EventOf(22);
        case 5: return EventOf(23);
        default: return {};
        }
    }
    if (group == 2 && kind == 46 && value == 0)
        return Of(BoardKeyAction::ZoomIn);
    if (group == 2 && kind == 45 && value == 0)
        return Of(BoardKeyAction::ZoomOut);
    if (group == 1 && kind == 15 && value == 0)
        return Of(BoardKeyAction::Rotate, -45.0f);
    if (group == 1 && kind == 14 && value == 0)
        return Of(BoardKeyAction::Rotate, 45.0f);
    return {};
}
