#pragma once
// Bytes that pass between the server and the touch board: 8-byte host commands and
// 32-byte device frames (query replies and touch reports). Pure functions, no I/O.

#include <array>
#include <cstdint>
#include <vector>

namespace board {

constexpr int kCommandSize = 8;
constexpr int kReportSize = 32;

constexpr uint8_t kCommandLead = 0xB8;
constexpr uint8_t kReportLead = 0x88;

constexpr uint8_t kCmdPresence = 0x2B;
constexpr uint8_t kCmdHardwareId = 0x1B;
constexpr uint8_t kCmdBoardInfo = 0x0B;

// Touch report status bytes.
constexpr uint8_t kStatusOne = 0xB6;
constexpr uint8_t kStatusTwo = 0xB7;
constexpr uint8_t kStatusNone1 = 0xB8;
constexpr uint8_t kStatusNone2 = 0xB9;

// Pen-tray slot bytes.
constexpr uint8_t kSlotPen = 0xBA;
constexpr uint8_t kSlotEmpty = 0xBD;

using Command = std::array<uint8_t, kCommandSize>;
using Frame = std::array<uint8_t, kReportSize>;
using BoardReport = Frame;

// B8 code 04 checksum 00 00 00 00.
Command BoardCommand(uint8_t code);
// True when the 8 bytes are a well-formed host command (lead, marker and checksum).
bool IsValidCommand(const uint8_t* bytes, int length);

// Marker byte 2 of the reply to a command; 0 for an unknown command.
uint8_t ReplyMarker(uint8_t code);
// Sum of bytes 0, 1, 2, 4, 5, 6, 7 modulo 256.
uint8_t ReplyChecksum(const uint8_t* frame);
// Bytes a reply must carry to be decoded: the board-information payload reaches byte 31.
int MinReplyLength(uint8_t code);
// A valid reply to `code`: lead, code, marker, checksum and long enough for its payload.
bool IsValidReply(const uint8_t* frame, int length, uint8_t code);

struct BoardInfo {
    int lenX = 0;
    int lenY = 0;
    int hardwareVer = 0;
    int softwareVer = 0;
    std::array<uint8_t, 4> penSlots{};
};

// Decoders of valid replies; false (and nothing stored) for anything else.
bool DecodeHardwareId(const uint8_t* frame, int length, int& hardId);
// Sensor counts of 0 are refused: they divide the on-screen test.
bool DecodeBoardInfo(const uint8_t* frame, int length, BoardInfo& info);

struct TouchReport {
    uint8_t status = 0;
    float x = 0, y = 0;   // weighted point (or first contact of a two-contact report)
    float x2 = 0, y2 = 0; // second contact
    float size = 0;       // contact size
};

// Decodes a touch report. Returns the status byte, or 0 when the frame is not a full
// 32-byte frame led by 0x88. `calibrating` keeps the weighted point for 0xB7 reports.
uint8_t DecodeTouchReport(const uint8_t* frame, int length, int lenX, bool calibrating, TouchReport& out);

// Follows the pen tray across frames. Slot states start as the board-information reply
// gave them. Every frame is compared with the states, so a second pen lifted in the same
// frame is reported on the next frame instead of waiting for another tray change.
class PenTray {
public:
    void setStates(const std::array<uint8_t, 4>& s) { states_ = s; }
    const std::array<uint8_t, 4>& states() const { return states_; }
    // Board events raised by the tray bytes 28 to 31 of one frame, in posting order.
    std::vector<int> update(const uint8_t* trayBytes);

private:
    std::array<uint8_t, 4> states_{};
};

// Frame builders, used by the simulator, tests and benchmarks.
Frame MakeReply(uint8_t code, const uint8_t* payloadFrom4 = nullptr, int payloadCount = 0);
Frame MakeHardwareIdReply(int hardId);
Frame MakeBoardInfoReply(const BoardInfo& info);
Frame MakePresenceReply();

struct RawTouch {
    uint8_t status = kStatusOne;
    uint8_t wx1 = 100, wx2 = 100, wy1 = 100, wy2 = 100; // byte values (used / 10)
    int xa = 0, xb = 0, ya = 0, yb = 0;                 // readings; y without the LenX offset
};
Frame MakeTouchFrame(const RawTouch& t, int lenX, const std::array<uint8_t, 4>& tray);
// One contact at (x, y) with equal weights; readings spread by +-spread on X give
// a contact size of 2 * spread.
Frame MakeSingleTouch(int x, int y, int spread, int lenX, const std::array<uint8_t, 4>& tray);
Frame MakeTwoTouch(int x1, int y1, int x2, int y2, int lenX, const std::array<uint8_t, 4>& tray);
Frame MakeNoTouch(const std::array<uint8_t, 4>& tray, uint8_t status = kStatusNone1);

} // namespace board
