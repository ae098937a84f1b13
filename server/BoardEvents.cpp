/*
 * Keeps the handles of registered clients and sends each board event to all of them. ClientList
 * guards its vector with one mutex, so registration and delivery can run on different threads;
 * BoardEventPoster walks a snapshot and drops any handle whose delivery fails. When a slide show
 * is in front, eraser, pen, tray-slot and tool-returned codes are first turned into Ctrl chords,
 * and the palm flag is set or cleared.
 */
#include "BoardEvents.h"

#include <algorithm>

int32_t ClientList::OnRegisterClient(int32_t wParam, int32_t lParam, int linkState)
{
    if (wParam == SERVER_PING)
        return 1;
    if (wParam != SERVER_REGISTER_CLIENT)
        return 0;
    {
        std::lock_guard lock(mutex_);
        clients_.push_back(uint32_t(lParam));
    }
    // The handle is stored even while the link is down; only the answer reflects linkState.
    return linkState != 0 ? 1 : 0;
}

std::vector<uint32_t> ClientList::snapshot() const
{
    std::lock_guard lock(mutex_);
    return clients_;
}

void ClientList::remove(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    clients_.erase(std::remove(clients_.begin(), clients_.end(), handle), clients_.end());
}

void BoardEventPoster::ctrlChord(InjectKey k)
{
    keys_.key(InjectKey::Ctrl, true);
    keys_.key(k, true);
    keys_.key(k, false);
    keys_.key(InjectKey::Ctrl, false);
}

bool BoardEventPoster::PostBoardEvent(int code)
{
    // The chord goes out before any client hears of the event, followed by a 50 ms pause.
    if (slideShow_ && slideShow_->slideShowInFront()) {
        switch (code) {
        case kBoardEventEraser:
            ctrlChord(InjectKey::E);
            palm_ = true;
            break;
        case 21:
        case 22:
        case 23:
        case kBoardEventPen:
            ctrlChord(InjectKey::P);
            palm_ = true;
            break;
        case kBoardEventToolReturned:
            ctrlChord(InjectKey::U);
            palm_ = false;
            break;
        default:
            break;
        }
        clock_.sleep(50);
    }
    if (code == kBoardEventToolReturned)
        clock_.sleep(50);
    // The pen code ends here, after any chord: clients are never sent 25.
    if (code == kBoardEventPen)
        return true;
    // Walk a copy: registration may grow the list meanwhile on the UI thread.
    for (uint32_t handle : clients_.snapshot()) {
        if (!deliver_(handle, code))
            clients_.remove(handle); // the client window is gone
    }
    return true;
}
