#pragma once
// Client registration (WM_SERVER_REGISTER) and delivery of board events (WM_BOARD_EVENT)
// to every registered client, with the slide-show key substitution.

#include "ServerInterfaces.h"
#include "SlideShowDetector.h"

#include <cstdint>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

constexpr int32_t kWmServerRegister = 2045;
constexpr int32_t kWmBoardEvent = 2034;
constexpr int32_t SERVER_PING = 101;
constexpr int32_t SERVER_REGISTER_CLIENT = 102;

enum BoardEventCode : int {
    kBoardEventFinger = 2,
    kBoardEventEraser = 20,
    kBoardEventTraySlot = 21, // 21 to 23: slots 2 to 4
    kBoardEventToolReturned = 24,
    kBoardEventPen = 25,
    kBoardEventStripKey = 800,
    kBoardEventEdgeKey = 900,
};

class ClientList {
public:
    // The handler of WM_SERVER_REGISTER: 101 answers 1; 102 registers lParam and answers
    // 1 while a board link is up, else 0; anything else answers 0.
    int32_t OnRegisterClient(int32_t wParam, int32_t lParam, int linkState);
    std::vector<uint32_t> snapshot() const;
    void remove(uint32_t handle);

private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> clients_;
};

class BoardEventPoster : public IBoardEventSink {
public:
    // deliver(handle, code) posts WM_BOARD_EVENT to one client; false when it is gone.
    using Deliver = std::function<bool(uint32_t handle, int code)>;
    BoardEventPoster(ClientList& clients, IClock& clock, IInputInjector& keys, std::atomic<bool>& palmActive,
                     Deliver deliver, ISlideShowDetector* slideShow = nullptr)
        : clients_(clients), clock_(clock), keys_(keys), palm_(palmActive), deliver_(std::move(deliver)),
          slideShow_(slideShow) {}

    void postBoardEvent(int code) override { PostBoardEvent(code); }
    bool PostBoardEvent(int code);

private:
    void ctrlChord(InjectKey k);

    ClientList& clients_;
    IClock& clock_;
    IInputInjector& keys_;
    std::atomic<bool>& palm_;
    Deliver deliver_;
    ISlideShowDetector* slideShow_;
};
