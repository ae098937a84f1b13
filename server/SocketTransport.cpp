/*
 * Connects to a Unix stream socket at the given path and gathers the received bytes in pending_,
 * so that each read hands out one frame even when recv delivers part of a frame or several frames
 * at once. A read waits at most 100 ms and returns 0 when no whole frame came in that time.
 * Whenever the peer closes or an error occurs, reading or writing closes the socket and returns
 * -1; open and close also empty the buffer, so no stale bytes carry over to a new connection.
 */
#include "SocketTransport.h"

#include "BoardProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

bool SocketTransport::open()
{
    close();
    sockaddr_un addr{};
    // The path must leave room for the terminating zero in sun_path, which is zeroed by the {}
    // initialiser.
    if (path_.empty() || path_.size() >= sizeof(addr.sun_path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    pending_.clear();
    return true;
}

void SocketTransport::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

int SocketTransport::read(uint8_t* buffer, int length)
{
    if (fd_ < 0 || length <= 0)
        return 0;
    // The stream carries whole frames; collect one within the 100 ms wait.
    const int want = length < board::kReportSize ? length : board::kReportSize;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // Partial chunks stay in pending_ between calls; the poll timeout shrinks to whatever remains
    // of the 100 ms.
    while (int(pending_.size()) < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return 0;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return 0;
        uint8_t chunk[256];
        const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            close();
            return -1;
        }
        if (got > 0)
            pending_.insert(pending_.end(), chunk, chunk + got);
    }
    std::memcpy(buffer, pending_.data(), size_t(want));
    pending_.erase(pending_.begin(), pending_.begin() + want);
    return want;
}

int SocketTransport::write(const uint8_t* buffer, int length)
{
    if (fd_ < 0)
        return 0;
    int done = 0;
    while (done < length) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE; a short send
        // loops until every byte is out.
        const ssize_t n = ::send(fd_, buffer + done, size_t(length - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close();
            return -1;
        }
        done += int(n);
    }
    return done;
}
