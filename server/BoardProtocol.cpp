/*
 * Builds and checks the bytes exchanged with the board: 8-byte host commands led by 0xB8 and
 * 32-byte device frames led by 0x88. Commands and query replies carry a one-byte checksum at index
 * 3 that sums the other header bytes. Decoders validate a frame before reading any field and leave
 * their output untouched on failure. The Make builders write the same byte positions the decoders
 * read, so the simulator and tests can feed frames through the real decoders.
 */
#include "BoardProtocol.h"

#include <cmath>
#include <cstdlib>

namespace board {

Command BoardCommand(uint8_t code)
{
    Command c{};
    c[0] = kCommandLead;
    c[1] = code;
    c[2] = 0x04;
    // The checksum is the low byte of the sum; for presence, 0xB8 + 0x2B + 0x04 = 0xE7.
    c[3] = uint8_t(c[0] + c[1] + c[2]);
    return c;
}

bool IsValidCommand(const uint8_t* b, int length)
{
    if (!b || length < kCommandSize)
        return false;
    if (b[0] != kCommandLead || b[2] != 0x04)
        return false;
    // Bytes 4 to 7 are part of the sum, so a command with a nonzero tail still validates as long
    // as byte 3 accounts for it.
    return uint8_t(b[0] + b[1] + b[2] + b[4] + b[5] + b[6] + b[7]) == b[3];
}

uint8_t ReplyMarker(uint8_t code)
{
    switch (code) {
    case kCmdPresence: return 0x08;
    case kCmdHardwareId: return 0x04;
    case kCmdBoardInfo: return 0xDD;
    // 0 doubles as the unknown-code answer, which IsValidReply refuses before reading any byte.
    default: return 0;
    }
}

uint8_t ReplyChecksum(const uint8_t* f)
{
    return uint8_t(f[0] + f[1] + f[2] + f[4] + f[5] + f[6] + f[7]);
}

int MinReplyLength(uint8_t code)
{
    // Other replies need only the 8 bytes their decoder reads; the hardware ID, for example, sits
    // in bytes 5 and 6.
    return code == kCmdBoardInfo ? kReportSize : 8;
}

bool IsValidReply(const uint8_t* f, int length, uint8_t code)
{
    const uint8_t marker = ReplyMarker(code);
    if (!f || marker == 0 || length < MinReplyLength(code))
        return false;
    return f[0] == kReportLead && f[1] == code && f[2] == marker && f[3] == ReplyChecksum(f);
}

bool DecodeHardwareId(const uint8_t* f, int length, int& hardId)
{
    if (!IsValidReply(f, length, kCmdHardwareId))
        return false;
    // Big-endian word from bytes 5 and 6; byte 4 is not read. For example, 0x01, 0x2C gives 300.
    hardId = f[5] * 256 + f[6];
    return true;
}

bool DecodeBoardInfo(const uint8_t* f, int length, BoardInfo& info)
{
    if (!IsValidReply(f, length, kCmdBoardInfo))
        return false;
    BoardInfo n;
    n.lenX = f[4] * 256 + f[5];
    n.lenY = f[6] * 256 + f[7];
    // Refused before the assignment below, so the caller's info keeps its earlier value.
    if (n.lenX == 0 || n.lenY == 0)
        return false;
    n.hardwareVer = f[8];
    n.softwareVer = f[9];
    // Pen-slot bytes sit at 28 to 31, the same place as the tray bytes of touch reports.
    for (int i = 0; i < 4; ++i)
        n.penSlots[i] = f[28 + i];
    info = n;
    return true;
}

static int Word(const uint8_t* f, int at)
{
    return f[at] * 256 + f[at + 1];
}

uint8_t DecodeTouchReport(const uint8_t* f, int length, int lenX, bool calibrating, TouchReport& out)
{
    if (!f || length < kReportSize || f[0] != kReportLead)
        return 0;
    out.status = f[1];
    // Weights are the byte divided by 10, so any byte from 0 to 9 counts as weight 0.
    const int wx1 = f[4] / 10, wx2 = f[7] / 10, wy1 = f[10] / 10, wy2 = f[13] / 10;
    const int xa = Word(f, 5), xb = Word(f, 8);
    // Y readings travel with lenX added, and it is taken off here.
    const int ya = Word(f, 11) - lenX, yb = Word(f, 14) - lenX;
    if (wx1 == 0 || wx2 == 0 || wy1 == 0 || wy2 == 0) {
        // A zero weight gives no position at all, also for two-contact reports.
        out.x = out.y = out.x2 = out.y2 = 0;
        return out.status;
    }
    // Each weight multiplies the other member's reading, as the board expects.
    out.x = float(xb * wx1 + xa * wx2) / float(wx1 + wx2);
    out.y = float(yb * wy1 + ya * wy2) / float(wy1 + wy2);
    // During calibration a two-contact report keeps the weighted point, and x2 and y2 keep
    // whatever out already held.
    if (!calibrating && out.status == kStatusTwo) {
        out.x = float(xa);
        out.y = float(ya);
        out.x2 = float(xb);
        out.y2 = float(yb);
    }
    const float dx = float(std::abs(xa - xb)), dy = float(std::abs(ya - yb));
    // Size is the distance between the paired readings; MakeSingleTouch with spread s gives |xa -
    // xb| = 2s, hence a size of 2s.
    out.size = std::sqrt(dx * dx + dy * dy);
    return out.status;
}

std::vector<int> PenTray::update(const uint8_t* tray)
{
    std::vector<int> events;
    for (int i = 0; i < 4; ++i) {
        // A lift of slot i posts 20 + i. Only the first lifted slot changes state in this frame.
        if (states_[i] == kSlotPen && tray[i] == kSlotEmpty) {
            states_[i] = kSlotEmpty;
            events.push_back(20 + i);
            break; // at most one lift per frame
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Each slot newly holding a pen posts 24, so two pens returned in one frame post 24 twice.
        // A byte that is neither pen nor empty changes nothing.
        if (tray[i] == kSlotPen && states_[i] != kSlotPen) {
            states_[i] = kSlotPen;
            events.push_back(24);
        }
    }
    return events;
}

Frame MakeReply(uint8_t code, const uint8_t* payload, int count)
{
    Frame f{};
    f[0] = kReportLead;
    f[1] = code;
    f[2] = ReplyMarker(code);
    // The payload starts at byte 4 and is cut at byte 31. A null payload is not read when the
    // count is 0.
    for (int i = 0; i < count && 4 + i < kReportSize; ++i)
        f[4 + i] = payload[i];
    // Computed last, once payload bytes 4 to 7, which it covers, are in place.
    f[3] = ReplyChecksum(f.data());
    return f;
}

Frame MakeHardwareIdReply(int hardId)
{
    // Byte 4 stays 0, so the ID lands in bytes 5 and 6, where DecodeHardwareId reads it.
    const uint8_t p[3] = {0, uint8_t(hardId >> 8), uint8_t(hardId)};
    return MakeReply(kCmdHardwareId, p, 3);
}

Frame MakeBoardInfoReply(const BoardInfo& info)
{
    // p[k] becomes frame byte 4 + k: sizes at 4 to 7, versions at 8 and 9, slots at 28 to 31.
    uint8_t p[28] = {};
    p[0] = uint8_t(info.lenX >> 8);
    p[1] = uint8_t(info.lenX);
    p[2] = uint8_t(info.lenY >> 8);
    p[3] = uint8_t(info.lenY);
    p[4] = uint8_t(info.hardwareVer);
    p[5] = uint8_t(info.softwareVer);
    for (int i = 0; i < 4; ++i)
        p[24 + i] = info.penSlots[i];
    return MakeReply(kCmdBoardInfo, p, 28);
}

Frame MakePresenceReply()
{
    return MakeReply(kCmdPresence);
}

static void PutWord(Frame& f, int at, int v)
{
    // Clamped to 0..65535 so a reading cannot wrap; for example, -5 is written as 0.
    v = v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v);
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}

Frame MakeTouchFrame(const RawTouch& t, int lenX, const std::array<uint8_t, 4>& tray)
{
    Frame f{};
    f[0] = kReportLead;
    f[1] = t.status;
    f[4] = t.wx1;
    PutWord(f, 5, t.xa);
    f[7] = t.wx2;
    PutWord(f, 8, t.xb);
    f[10] = t.wy1;
    PutWord(f, 11, t.ya + lenX);
    f[13] = t.wy2;
    PutWord(f, 14, t.yb + lenX);
    for (int i = 0; i < 4; ++i)
        f[28 + i] = tray[i];
    return f;
}

Frame MakeSingleTouch(int x, int y, int spread, int lenX, const std::array<uint8_t, 4>& tray)
{
    RawTouch t;
    // The default weights (100, read as 10) decode to x, and |xa - xb| = 2 * spread.
    t.xa = x - spread;
    t.xb = x + spread;
    t.ya = t.yb = y;
    return MakeTouchFrame(t, lenX, tray);
}

Frame MakeTwoTouch(int x1, int y1, int x2, int y2, int lenX, const std::array<uint8_t, 4>& tray)
{
    RawTouch t;
    t.status = kStatusTwo;
    t.xa = x1;
    t.ya = y1;
    t.xb = x2;
    t.yb = y2;
    return MakeTouchFrame(t, lenX, tray);
}

Frame MakeNoTouch(const std::array<uint8_t, 4>& tray, uint8_t status)
{
    RawTouch t;
    t.status = status;
    t.wx1 = t.wx2 = t.wy1 = t.wy2 = 0;
    // With every weight zero the decoder reports no position; lenX is 0 because the readings are
    // 0.
    return MakeTouchFrame(t, 0, tray);
}

} // namespace board
