#pragma once
// The board over libusb. The Windows driver found the board by its device-interface
// GUID {DDA31245-1BFC-4225-B2B8-EAAAB2E390B6}; on Linux the board is picked by vendor and
// product id (optional [Usb] section of "tvr.cfg"), or else by the fallback search: the
// first vendor-specific interface with one IN endpoint of 32-byte packets and one OUT
// endpoint. "PIPE00" is the IN endpoint (frames), "PIPE01" the OUT endpoint (commands).

#include "ServerInterfaces.h"

struct libusb_context;
struct libusb_device_handle;

struct UsbConfig {
    int vendorId = 0;  // 0: use the fallback search
    int productId = 0;
    int interfaceNumber = -1; // -1: the first matching interface
    int inEndpoint = 0;       // 0: the first IN endpoint of the interface
    int outEndpoint = 0;      // 0: the first OUT endpoint
};

class UsbTransport : public IBoardTransport {
public:
    explicit UsbTransport(const UsbConfig& config);
    ~UsbTransport() override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return handle_ != nullptr; }
    int read(uint8_t* buffer, int length) override;
    int write(const uint8_t* buffer, int length) override;

private:
    int transfer(unsigned char endpoint, bool interrupt, uint8_t* buffer, int length);

    UsbConfig config_;
    libusb_context* ctx_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int claimed_ = -1;
    unsigned char in_ = 0, out_ = 0;
    bool inInterrupt_ = false, outInterrupt_ = false;
};
