#pragma once
// The board's own key report (a HID report of usage page 0x0D, usage 0x04) and what it
// asks of the main window: a board event code, a zoom step or a rotation of the selection.

#include <cstddef>
#include <cstdint>

struct BoardKeyAction {
    enum Kind { None, Event, ZoomIn, ZoomOut, Rotate };
    Kind kind = None;
    int code = 0;         // Event: the board event code
    float angle = 0.0f;   // Rotate: degrees

    bool operator==(const BoardKeyAction& o) const { return kind == o.kind && code == o.code && angle == o.angle; }
};

constexpr size_t kBoardKeyReportSize = 14;

// Decodes one report as read from the device, report id first. A report of another size
// or with another header is no key report; its other bytes are not read.
BoardKeyAction DecodeBoardKeyReport(const uint8_t* data, size_t size);
