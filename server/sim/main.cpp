// VelmoraBoardSim: a touch board on a Unix socket, for running the server without a board.
//
//   VelmoraBoardSim --socket PATH [--lenx N --leny N --hardid N] [--quiet]
//
// It answers the server's queries and plays touches read as lines from standard input:
//   touch X Y [SPREAD [FRAMES]]   one contact (contact size 2 * SPREAD)
//   two X1 Y1 X2 Y2 [FRAMES]      two contacts
//   release [FRAMES]              no-contact reports (4 end a contact)
//   tap X Y                       touch for 3 frames, then release
//   tray B1 B2 B3 B4              pen-tray bytes (hex, BA pen present, BD empty)
//   silence MS                    no frames for a while
//   unplug                        close the connection
// While the script is idle the board sends a no-contact report every 20 ms, as a live
// board does. Frames of a script go out 5 ms apart.

#include "BoardSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Parses one script line word by word. Each optional number that fails to extract is reset to its
// documented default, and an empty line does nothing.
void RunLine(BoardSimulator& sim, const std::string& line, bool& unplug)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "touch") {
        int x = 0, y = 0, spread = 3, frames = 1;
        in >> x >> y;
        if (!(in >> spread))
            spread = 3;
        if (!(in >> frames))
            frames = 1;
        sim.touch(x, y, spread, frames);
    } else if (cmd == "two") {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, frames = 1;
        in >> x1 >> y1 >> x2 >> y2;
        if (!(in >> frames))
            frames = 1;
        sim.twoTouch(x1, y1, x2, y2, frames);
    } else if (cmd == "release") {
        int frames = 4;
        if (!(in >> frames))
            frames = 4;
        sim.release(frames);
    } else if (cmd == "tap") {
        int x = 0, y = 0;
        in >> x >> y;
        // A tap is three touch frames with spread 3, followed by the four no-contact reports that
        // end a contact.
        sim.touch(x, y, 3, 3);
        sim.release(4);
    } else if (cmd == "tray") {
        std::array<uint8_t, 4> t{};
        for (auto& b : t) {
            std::string h;
            in >> h;
            // Each byte is parsed as hex, so a missing or non-hex word gives 0.
            b = uint8_t(std::strtoul(h.c_str(), nullptr, 16));
        }
        sim.setTray(t);
    } else if (cmd == "silence") {
        int ms = 0;
        in >> ms;
        sim.silence(ms);
    } else if (cmd == "unplug") {
        // Only flagged here, because the caller owns the client socket and closes it.
        unplug = true;
    } else if (!cmd.empty()) {
        std::fprintf(stderr, "VelmoraBoardSim: unknown command '%s'\n", cmd.c_str());
    }
}

// Sends all n bytes, resuming after partial sends and retrying on EINTR. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE. Returns false on any error or zero-byte
// send, and the caller then drops the client.
bool SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    bool quiet = false;
    BoardSimulator sim;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Numeric options read the next argument through atoi, so a missing or non-numeric value
        // gives 0. A --socket with no value leaves path empty, and the usage check rejects it.
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--socket" && i + 1 < argc)
            path = argv[++i];
        else if (a == "--lenx")
            sim.info.lenX = next();
        else if (a == "--leny")
            sim.info.lenY = next();
        else if (a == "--hardid")
            sim.hardId = next();
        else if (a == "--quiet")
            quiet = true;
    }
    sockaddr_un addr{};
    // The path must leave room in sun_path for the terminating zero, which the zero-initialised
    // addr supplies.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
        std::fprintf(stderr, "usage: VelmoraBoardSim --socket PATH\n");
        return 2;
    }
    struct stat st{};
    // A socket file left from an earlier run would make bind fail. Only a socket is removed; any
    // other kind of file at that path is left alone.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // A umask of 0077 makes the socket file accessible to its owner only.
    const mode_t old = ::umask(0077);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener, 1) != 0) {
        std::perror("VelmoraBoardSim");
        return 1;
    }
    ::umask(old);
    // Prints "ready" so a driving script knows the socket is listening. Flushed because stdout may
    // be a pipe.
    std::printf("ready\n");
    std::fflush(stdout);

    int client = -1;
    std::string input;
    std::vector<uint8_t> commandBytes;
    bool stdinOpen = true;
    auto nextFrame = Clock::now();
    auto lastIdle = Clock::now();
    for (;;) {
        // poll ignores an entry with a negative fd, so a missing client or a closed stdin simply
        // drops out. The 5 ms timeout bounds how late a due frame goes out.
        pollfd fds[3] = {{listener, POLLIN, 0}, {client, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
        ::poll(fds, 3, 5);
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                // Only one client at a time: a new connection replaces the old one and discards
                // its partial command.
                if (client >= 0)
                    ::close(client);
                client = c;
                commandBytes.clear();
            }
        }
        if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            uint8_t buf[256];
            const ssize_t n = ::recv(client, buf, sizeof(buf), 0);
            if (n <= 0) {
                ::close(client);
                client = -1;
            } else {
                commandBytes.insert(commandBytes.end(), buf, buf + n);
                // Server commands are fixed 8-byte packets, and a partial packet waits in
                // commandBytes for the rest. Example: 13 bytes give one packet handled and 5 kept.
                while (commandBytes.size() >= 8) {
                    sim.receive(commandBytes.data(), 8);
                    commandBytes.erase(commandBytes.begin(), commandBytes.begin() + 8);
                }
            }
        }
        if (stdinOpen && (fds[2].revents & (POLLIN | POLLHUP))) {
            char buf[512];
            const ssize_t n = ::read(0, buf, sizeof(buf));
            if (n <= 0) {
                stdinOpen = false;
            } else {
                input.append(buf, size_t(n));
                size_t nl;
                while ((nl = input.find('\n')) != std::string::npos) {
                    const std::string line = input.substr(0, nl);
                    input.erase(0, nl + 1);
                    // "quit" ends the program at once, without running the lines after it.
                    if (line == "quit")
                        return 0;
                    bool unplug = false;
                    RunLine(sim, line, unplug);
                    if (unplug && client >= 0) {
                        ::close(client);
                        client = -1;
                    }
                }
            }
        }
        const auto now = Clock::now();
        // Nothing is produced without a client, so script items stay queued until a server
        // connects.
        if (client < 0 || now < nextFrame)
            continue;
        BoardSimulator::Item item;
        if (sim.next(item)) {
            // An item without bytes is a silence: it only moves the next frame time forward by its
            // milliseconds.
            if (item.bytes.empty()) {
                nextFrame = now + std::chrono::milliseconds(item.silenceMs);
                continue;
            }
            if (!SendAll(client, item.bytes.data(), item.bytes.size())) {
                ::close(client);
                client = -1;
            }
            // Script frames go 5 ms apart. Resetting lastIdle delays the idle reports until 20 ms
            // after the script's last frame.
            nextFrame = now + std::chrono::milliseconds(5);
            lastIdle = now;
        } else if (!quiet && now - lastIdle >= std::chrono::milliseconds(20)) {
            // The idle no-contact report carries the current tray bytes. With --quiet no idle
            // reports are sent.
            const board::Frame f = board::MakeNoTouch(sim.tray());
            if (!SendAll(client, f.data(), f.size())) {
                ::close(client);
                client = -1;
            }
            lastIdle = now;
        }
    }
}
