/*
 * Finds the board among the libusb devices, either by the configured vendor and product or, when
 * vendorId is 0, by the first vendor-specific interface that fits. FindInterface picks the
 * interface and its endpoints, and open claims that interface with the kernel driver
 * auto-detached. read and write both go through transfer on the stored endpoints with a 100 ms
 * timeout. A lost device closes the handle and returns -1, which the transport reports as closed.
 * The libusb context is made once and lives until the destructor.
 */
#include "UsbTransport.h"

#include <libusb-1.0/libusb.h>

namespace {

// An endpoint address of 0 means none was found yet.
struct Match {
    int interfaceNumber = -1;
    unsigned char in = 0, out = 0;
    bool inInterrupt = false, outInterrupt = false;
};

// Walks every interface and alternate setting of the active configuration and stops at the first
// one that fits; m is written only on success. The configured interface and endpoint filters
// always apply, while the fallback search also requires the vendor class and an IN packet size of
// 32.
bool FindInterface(libusb_device* dev, const UsbConfig& cfg, bool fallback, Match& m)
{
    libusb_config_descriptor* conf = nullptr;
    if (libusb_get_active_config_descriptor(dev, &conf) != 0 || !conf)
        return false;
    bool found = false;
    for (int i = 0; i < conf->bNumInterfaces && !found; ++i) {
        const libusb_interface& itf = conf->interface[i];
        for (int a = 0; a < itf.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& d = itf.altsetting[a];
            if (cfg.interfaceNumber >= 0 && d.bInterfaceNumber != cfg.interfaceNumber)
                continue;
            // Never take a HID interface of a composite board: its keys belong to the annotation program.
            if (fallback && d.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC)
                continue;
            Match cand;
            cand.interfaceNumber = d.bInterfaceNumber;
            int packetIn = 0;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = d.endpoint[e];
                // The low two bits of bmAttributes give the transfer type, so control and
                // isochronous endpoints are skipped.
                const int type = ep.bmAttributes & 0x03;
                if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT)
                    continue;
                const bool isIn = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
                // Only the first matching IN and the first matching OUT endpoint are kept. With
                // filters at 0, a 0x81 interrupt IN and a 0x02 bulk OUT give in 0x81 as interrupt
                // and out 0x02 as bulk.
                if (isIn && !cand.in && (!cfg.inEndpoint || ep.bEndpointAddress == cfg.inEndpoint)) {
                    cand.in = ep.bEndpointAddress;
                    cand.inInterrupt = type == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                    packetIn = ep.wMaxPacketSize;
                } else if (!isIn && !cand.out && (!cfg.outEndpoint || ep.bEndpointAddress == cfg.outEndpoint)) {
                    cand.out = ep.bEndpointAddress;
                    cand.outInterrupt = type == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                }
            }
            if (cand.in && cand.out && (!fallback || packetIn == 32)) {
                m = cand;
                found = true;
            }
        }
    }
    libusb_free_config_descriptor(conf);
    return found;
}

} // namespace

UsbTransport::UsbTransport(const UsbConfig& config) : config_(config) {}

UsbTransport::~UsbTransport()
{
    close();
    if (ctx_)
        libusb_exit(ctx_);
}

bool UsbTransport::open()
{
    close();
    if (!ctx_ && libusb_init(&ctx_) != 0) {
        ctx_ = nullptr;
        return false;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx_, &list);
    if (count < 0)
        return false;
    const bool fallback = config_.vendorId == 0;
    Match m;
    libusb_device* chosen = nullptr;
    for (ssize_t i = 0; i < count && !chosen; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        // A productId of 0 accepts any product from the configured vendor.
        if (!fallback && (desc.idVendor != config_.vendorId || (config_.productId && desc.idProduct != config_.productId)))
            continue;
        if (FindInterface(list[i], config_, fallback, m))
            chosen = list[i];
    }
    bool ok = false;
    // m still holds the chosen device's match, because the loop stops at the first device that
    // fits.
    if (chosen && libusb_open(chosen, &handle_) == 0) {
        libusb_set_auto_detach_kernel_driver(handle_, 1);
        if (libusb_claim_interface(handle_, m.interfaceNumber) == 0) {
            claimed_ = m.interfaceNumber;
            in_ = m.in;
            out_ = m.out;
            inInterrupt_ = m.inInterrupt;
            outInterrupt_ = m.outInterrupt;
            ok = true;
        } else {
            libusb_close(handle_);
            handle_ = nullptr;
        }
    }
    // The list is freed with its references dropped only after libusb_open, which keeps its own
    // reference to the opened device.
    libusb_free_device_list(list, 1);
    return ok;
}

void UsbTransport::close()
{
    if (!handle_)
        return;
    if (claimed_ >= 0)
        libusb_release_interface(handle_, claimed_);
    libusb_close(handle_);
    handle_ = nullptr;
    claimed_ = -1;
}

int UsbTransport::transfer(unsigned char endpoint, bool interrupt, uint8_t* buffer, int length)
{
    if (!handle_)
        return 0;
    int done = 0;
    // A synchronous transfer is cancelled and completed before it returns, so the caller's
    // buffer is never written after a timeout.
    const int rc = interrupt ? libusb_interrupt_transfer(handle_, endpoint, buffer, length, &done, 100)
                             : libusb_bulk_transfer(handle_, endpoint, buffer, length, &done, 100);
    // On a timeout, the bytes moved before it are returned, which is often 0.
    if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT)
        return done;
    // Other errors return 0 and leave the device open for the next try.
    if (rc == LIBUSB_ERROR_NO_DEVICE || rc == LIBUSB_ERROR_IO) {
        close();
        return -1;
    }
    return 0;
}

int UsbTransport::read(uint8_t* buffer, int length)
{
    return transfer(in_, inInterrupt_, buffer, length);
}

int UsbTransport::write(const uint8_t* buffer, int length)
{
    // The copy gives libusb the non-const buffer it takes; lengths over 64 bytes are refused with
    // 0.
    uint8_t copy[64];
    if (length > int(sizeof(copy)))
        return 0;
    for (int i = 0; i < length; ++i)
        copy[i] = buffer[i];
    return transfer(out_, outInterrupt_, copy, length);
}
