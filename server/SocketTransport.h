#pragma once
// The board's pipes over a Unix stream socket: commands out, 32-byte frames in. The
// board simulator listens at the other end.

#include "ServerInterfaces.h"

#include <string>
#include <vector>

class SocketTransport : public IBoardTransport {
public:
    explicit SocketTransport(std::string path) : path_(std::move(path)) {}
    ~SocketTransport() override { close(); }
    bool open() override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int read(uint8_t* buffer, int length) override;
    int write(const uint8_t* buffer, int length) override;

private:
    std::string path_;
    int fd_ = -1;
    std::vector<uint8_t> pending_;
};
