/*
 * Runs the board's read loop: it connects over the link, queries the board's identity and
 * geometry, then turns each 32-byte report into pointer input, board events, gestures and edge
 * keys. The reader holds a pointer injector, a gesture analyser and an edge-key handler built from
 * the shared state, and keeps per-touch bookkeeping in s_. run() dispatches on state.linkState:
 * target states hand control to RunCalibration, running reads reports, and other states poll every
 * millisecond. Single-contact reports go through handleOne, two-contact ones through handleTwo and
 * no-contact ones through handleRelease, while awaitLift_ swallows reports until the board has
 * been free for kLiftReports reports.
 */
#include "BoardReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace board;

BoardReader::BoardReader(const Deps& deps)
    : d_(deps),
      pointer_(deps.state.calibration, deps.clock, deps.injector),
      gestures_(deps.state, deps.injector),
      edges_(deps.state, deps.ui, deps.events)
{
}

bool BoardReader::query(uint8_t code, Frame& reply)
{
    if (!d_.link.isOpen())
        return false;
    // One 32-byte buffer carries the command out and then receives the reply.
    Frame buf{};
    const Command c = BoardCommand(code);
    std::copy(c.begin(), c.end(), buf.begin());
    if (d_.link.write(buf.data(), kCommandSize) < kCommandSize)
        return false;
    const uint32_t start = d_.clock.tick();
    // Waits up to 100 ticks. Frames that are not a valid reply to this code, such as touch reports
    // arriving meanwhile, are skipped.
    while (d_.clock.tick() - start < 100) {
        // Zeroed before each read, so a short frame is never judged by stale bytes.
        buf.fill(0);
        const int n = d_.link.read(buf.data(), kReportSize);
        // A read error ends the query at once; a read of 0 bytes just tries again.
        if (n < 0)
            return false;
        if (n > 0 && IsValidReply(buf.data(), n, code)) {
            reply = buf;
            return true;
        }
    }
    return false;
}

bool BoardReader::QueryPresence()
{
    Frame f;
    return query(kCmdPresence, f);
}

bool BoardReader::QueryHardwareId()
{
    Frame f;
    int id = 0;
    if (!query(kCmdHardwareId, f) || !DecodeHardwareId(f.data(), kReportSize, id))
        return false;
    d_.state.hardId = id;
    return true;
}

bool BoardReader::QueryBoardInfo()
{
    Frame f;
    BoardInfo info;
    if (!query(kCmdBoardInfo, f) || !DecodeBoardInfo(f.data(), kReportSize, info))
        return false;
    // Stored only after the reply decoded with nonzero sizes.
    d_.state.lenX = info.lenX;
    d_.state.lenY = info.lenY;
    d_.state.hardwareVer = info.hardwareVer;
    d_.state.softwareVer = info.softwareVer;
    d_.state.setPenSlotState(info.penSlots);
    return true;
}

bool BoardReader::ConnectBoard()
{
    // Acts only from the disconnected state; a running or calibrating link is left alone.
    if (d_.state.linkState.load() != kLinkDisconnected)
        return false;
    d_.ui.setTrayState(0);
    // A link still open is closed and given 100 ms before it is reopened.
    if (d_.link.isOpen()) {
        d_.link.close();
        d_.clock.sleep(100);
    }
    linkGone_ = false;
    if (!d_.link.open())
        return false;
    // Queries run in this order: hardware ID, board info, presence. On a failure linkState stays
    // disconnected, so a later call closes and reopens the link.
    if (!QueryHardwareId() || !QueryBoardInfo() || !QueryPresence())
        return false;
    // Tracking starts from the slots that board info reported, so pens that are already out are
    // not posted as lifts.
    tray_.setStates(d_.state.penSlotState());
    d_.state.linkState = kLinkRunning;
    d_.ui.connectStateChanged(1);
    return true;
}

uint8_t BoardReader::ReadTouchReport(TouchReport& out)
{
    if (!d_.link.isOpen())
        return 0;
    Frame buf{};
    const int n = d_.link.read(buf.data(), kReportSize);
    // Only a negative read marks the link as gone, which ends run(). Short or foreign frames just
    // give status 0.
    if (n < 0) {
        linkGone_ = true;
        return 0;
    }
    if (n < kReportSize || buf[0] != kReportLead)
        return 0;
    const uint8_t status = DecodeTouchReport(buf.data(), n, d_.state.lenX.load(), d_.state.calibrating(), out);
    // The tray bytes are checked on every full frame, whatever its status. The shared slot state
    // is updated before the events are posted.
    const std::vector<int> events = tray_.update(buf.data() + 28);
    if (!events.empty())
        d_.state.setPenSlotState(tray_.states());
    for (int code : events)
        d_.events.postBoardEvent(code);
    return status;
}

void BoardReader::run()
{
    // A link that is already closed sends the loop straight to endLoop.
    linkGone_ = !d_.link.isOpen();
    d_.ui.setTrayState(1);
    d_.clock.sleep(200);
    s_ = Touch{};
    // lastValid starts now, so the 2000-tick silence limit counts from here.
    s_.downTick = s_.lastValid = d_.clock.tick();

    while (!stop_ && !linkGone_) {
        const int ls = d_.state.linkState.load();
        if (ls == kLinkDisconnected)
            break;
        if (ls == kLinkTarget1) {
            // A contact pressed before the run is let go of; the run starts no contact.
            releaseHeld();
            awaitLift_ = true;
            // RunCalibration returns after a commit, a refusal, a timeout or an interruption. The
            // touch state is reset in every case and linkState is read afresh.
            RunCalibration();
            s_ = Touch{};
            s_.downTick = s_.lastValid = d_.clock.tick();
            continue;
        }
        if (ls == kLinkCalibrationDone) {
            // Also a run cancelled before this loop came to it.
            releaseHeld();
            awaitLift_ = true;
            d_.state.linkState = kLinkRunning;
            d_.ui.connectStateChanged(1);
            s_ = Touch{};
            s_.downTick = s_.lastValid = d_.clock.tick();
            continue;
        }
        if (ls != kLinkRunning) {
            d_.clock.sleep(1);
            continue;
        }
        TouchReport r{};
        const uint32_t t = d_.clock.tick();
        const uint8_t status = ReadTouchReport(r);
        // While awaitLift_ is set, every recognised touch status is swallowed; anything else still
        // reaches the silence check below.
        const bool touchReport = status == kStatusOne || status == kStatusTwo || status == kStatusNone1 || status == kStatusNone2;
        if (awaitLift_ && touchReport) {
            waitForLift(status, t);
        } else if (status == kStatusTwo) {
            handleTwo(r, t);
        } else if (status == kStatusOne) {
            handleOne(r, t);
        } else if (status == kStatusNone1 || status == kStatusNone2) {
            handleRelease(r, status);
        } else {
            // A lost link, or more than 2000 ticks without a valid report, ends the loop.
            if (linkGone_ || d_.clock.tick() - s_.lastValid > 2000)
                break;
            s_.prevStatus = status;
            if (d_.clock.tick() == t)
                d_.clock.sleep(1); // a read that failed at once must not spin
        }
    }
    endLoop();
}

void BoardReader::waitForLift(uint8_t status, uint32_t t)
{
    s_.lastValid = t;
    // Any contact restarts the count. kLiftReports no-contact reports in a row end the wait with a
    // fresh touch state.
    if (status == kStatusOne || status == kStatusTwo) {
        s_.releaseCount = 0;
        return;
    }
    if (++s_.releaseCount >= kLiftReports) {
        awaitLift_ = false;
        s_ = Touch{};
        s_.downTick = s_.lastValid = d_.clock.tick();
    }
    d_.clock.sleep(1);
}

void BoardReader::releaseHeld()
{
    // Never leave the system pointer pressed behind a lost board, an ended server or a
    // calibration run.
    if (s_.leftDown || pointer_.leftDown()) {
        pointer_.InjectPointer(s_.lastX, s_.lastY, PointerInjector::kLeftRelease);
        s_.leftDown = false;
    }
    // exchange clears the flag and repaints only when it was set.
    if (d_.state.holdIndicatorShown.exchange(false))
        d_.ui.repaint();
}

void BoardReader::endLoop()
{
    releaseHeld();
    if (stop_)
        return; // the shell ends the server and writes its own ConnectState
    // Read before linkState is overwritten below.
    const bool calibrating = d_.state.calibrating();
    d_.state.linkState = kLinkDisconnected;
    d_.ui.connectStateChanged(0);
    d_.ui.setTrayState(0);
    // The board was lost during a calibration run: its target screen is taken down.
    if (calibrating)
        d_.ui.repaint();
}

void BoardReader::handleTwo(const TouchReport& r, uint32_t t)
{
    // Every valid touch report is a sign of life, two contacts included.
    s_.lastValid = t;
    // Two-contact reports are ignored once a single touch has lasted past 20 reports.
    if (s_.singleCount > 20)
        return;
    // The first report starts a fresh history with a sample tagged 1, and later reports add
    // samples tagged 0. The closing sample, tagged 2, comes from handleOne or handleRelease.
    if (s_.twoCount == 0) {
        d_.state.gestureDone = false;
        gestures_.clearHistory();
        gestures_.AddGestureSample(1, r.x, r.y, r.x2, r.y2, int32_t(t));
        gestures_.AnalyzeGesture();
        s_.twoCount = 1;
        s_.gestureActive = true;
        s_.released = false;
    } else {
        gestures_.AddGestureSample(0, r.x, r.y, r.x2, r.y2, int32_t(t));
        gestures_.AnalyzeGesture();
        ++s_.twoCount;
    }
    s_.prevStatus = kStatusTwo;
}

void BoardReader::handleOne(const TouchReport& r, uint32_t t)
{
    const double x = r.x, y = r.y;
    ServerState& st = d_.state;
    const int lenX = st.lenX.load(), lenY = st.lenY.load();

    // Returning from several two-contact reports to one contact closes the gesture.
    if (s_.prevStatus == kStatusTwo && s_.twoCount > 1) {
        gestures_.AddGestureSample(2, r.x, r.y, r.x2, r.y2, int32_t(t));
        gestures_.AnalyzeGesture();
        s_.twoCount = 0;
        s_.gestureActive = false;
    }
    // A jump of over 10 units from the last point only moves the last point: nothing is injected
    // or counted.
    if (s_.singleCount > 0 && (std::fabs(x - s_.lastX) > 10 || std::fabs(y - s_.lastY) > 10)) {
        s_.lastX = x;
        s_.lastY = y;
        s_.lastValid = t;
        return;
    }
    s_.maxDev = std::max({s_.maxDev, std::fabs(x - s_.downX), std::fabs(y - s_.downY)});

    if (s_.singleCount == 0) {
        // A new contact within the double-click time and within 4 units of the previous down point
        // (the earlier touch's travel included) becomes a click there. singleCount is not raised,
        // so with released now set the next report starts a normal down.
        if (!s_.released && !s_.leftDown && s_.maxDev < 4 && t - s_.downTick < uint32_t(pointer_.doubleClickTime())) {
            pointer_.InjectPointer(s_.downX, s_.downY, PointerInjector::kLeftPress);
            pointer_.InjectPointer(s_.downX, s_.downY, PointerInjector::kLeftRelease);
            s_.released = true;
            s_.lastValid = t;
            return;
        }
        // Size picks the tool event: 12 or more posts the eraser while palmActive is clear, over 5
        // and under 12 posts the finger, and everything else posts the pen. A large contact with
        // the palm already active therefore posts the pen code.
        if (r.size >= 12 && !st.palmActive.load()) {
            d_.events.postBoardEvent(20);
            st.palmActive = true;
            d_.clock.sleep(10);
        } else if (r.size > 5 && r.size < 12) {
            d_.events.postBoardEvent(2);
            d_.clock.sleep(10);
        } else {
            d_.events.postBoardEvent(25);
        }
        // Only contacts inside the calibrated area press; off-screen downs still record the down
        // point.
        if (st.calibration.IsOnScreen(x, y, lenX, lenY)) {
            pointer_.InjectPointer(x, y, PointerInjector::kLeftPress);
            s_.leftDown = true;
        }
        s_.downX = x;
        s_.downY = y;
        s_.downTick = t;
        s_.maxDev = 0;
    } else {
        if (!st.calibration.IsOnScreen(x, y, lenX, lenY)) {
            s_.lastValid = t; // an off-screen contact is still a live board
            return;
        }
        const bool shown = st.holdIndicatorShown.load();
        // The hold indicator appears after 1000 ticks within 3 units when rightClick is 0, and
        // disappears once the travel exceeds 3. A shown indicator turns the lift into a right
        // click.
        if (s_.maxDev > 3 && shown) {
            st.holdIndicatorShown = false;
            d_.ui.repaint();
        } else if (!shown && s_.maxDev < 3 && t - s_.downTick > 1000 && st.rightClick.load() == 0) {
            st.holdIndicatorShown = true;
            d_.ui.repaint();
        }
        // Moves under 0.8 on both axes are not injected, and lastX and lastY stay put, so slow
        // drift adds up until it passes 0.8.
        if (std::fabs(x - s_.lastX) < 0.8 && std::fabs(y - s_.lastY) < 0.8) {
            s_.lastValid = t;
            return;
        }
        pointer_.InjectPointer(x, y, PointerInjector::kMove);
    }
    ++s_.singleCount;
    s_.lastX = x;
    s_.lastY = y;
    s_.twoCount = 0;
    s_.releaseCount = 0;
    s_.prevStatus = kStatusOne;
    s_.lastValid = t;
}

void BoardReader::handleRelease(const TouchReport& r, uint8_t status)
{
    ServerState& st = d_.state;
    // releaseCount is compared before it is raised, so the release acts on the kLiftReports-th
    // consecutive no-contact report. Shorter dropouts keep the touch alive.
    if (s_.releaseCount++ < kLiftReports - 1) {
        d_.clock.sleep(1);
        s_.lastValid = d_.clock.tick();
        s_.prevStatus = status;
        return;
    }
    if (s_.leftDown) {
        pointer_.InjectPointer(s_.lastX, s_.lastY, PointerInjector::kLeftRelease);
        // The eraser posted on the down is returned once here.
        if (st.palmActive.load()) {
            d_.events.postBoardEvent(24);
            st.palmActive = false;
        }
        if (st.holdIndicatorShown.load()) {
            st.holdIndicatorShown = false;
            d_.ui.repaint();
            // A shown indicator adds a right click at the down point after the left release.
            pointer_.InjectPointer(s_.downX, s_.downY, PointerInjector::kRightPress);
            pointer_.InjectPointer(s_.downX, s_.downY, PointerInjector::kRightRelease);
        }
        s_.leftDown = false;
        s_.released = false;
    }
    // A touch whose last point lies outside the screen area goes to the edge-key handler.
    if (s_.singleCount > 0 && !st.calibration.IsOnScreen(s_.lastX, s_.lastY, st.lenX.load(), st.lenY.load()))
        edges_.HandleEdgeKey(s_.lastX, s_.lastY);
    if (s_.twoCount > 0 && s_.gestureActive) {
        gestures_.AddGestureSample(2, r.x, r.y, r.x2, r.y2, int32_t(d_.clock.tick()));
        gestures_.AnalyzeGesture();
        s_.gestureActive = false;
        s_.twoCount = 0;
    }
    s_.singleCount = 0;
    d_.clock.sleep(1);
    s_.lastValid = d_.clock.tick();
    s_.prevStatus = status;
}

void BoardReader::RunCalibration()
{
    ServerState& st = d_.state;
    // The run works on its own copies; nothing is committed unless all four targets are taken.
    CheckPoints cp{};
    double prevX = 0, prevY = 0;
    for (;;) {
        const int ls = st.linkState.load();
        if (stop_ || linkGone_ || ls < kLinkTarget1 || ls > kLinkTarget4)
            return;
        // k - 1 indexes the check point of the current target, and k reaching 4 marks the last
        // target.
        const int k = ls - 1;
        uint32_t start = d_.clock.tick();
        int n = 0;
        double sumX = 0, sumY = 0;
        bool timedOut = false;
        while (st.linkState.load() == ls && !stop_ && !linkGone_) {
            TouchReport r{};
            const uint32_t before = d_.clock.tick();
            const uint8_t status = ReadTouchReport(r);
            const uint32_t now = d_.clock.tick();
            bool sample = status == kStatusOne && r.y > 0 && r.x <= st.lenX.load();
            // From k = 2 on, samples within 20 units of the previous target's point are dropped as
            // belonging to that target.
            if (sample && k >= 2 && std::fabs(r.x - prevX) < 20 && std::fabs(r.y - prevY) < 20)
                sample = false;
            if (sample) {
                ++n;
                // The first two samples are discarded, which is why the average divides by n - 2.
                // Each summed sample restarts the 50-tick gap timer.
                if (n > 2) {
                    sumX += r.x;
                    sumY += r.y;
                    start = now;
                }
            }
            // A touch that has ended ends the attempt, however short: samples of separate
            // touches are never averaged together.
            if ((now - start > 50 && n > 0) || n > 50)
                break;
            // 30000 ticks without a counted sample give up the whole run.
            if (now - start > 30000) {
                timedOut = true;
                break;
            }
            if (status == 0 && now == before)
                d_.clock.sleep(1);
        }
        if (timedOut) {
            st.linkState = kLinkCalibrationDone;
            d_.ui.repaint();
            d_.ui.calibrationTimedOut();
            return;
        }
        if (st.linkState.load() != ls || stop_ || linkGone_)
            return;
        // An attempt needs more than 20 samples, so at least 19 are summed.
        if (n <= 20) {
            // Too short a touch: the target and its prompt are shown afresh and taken again.
            d_.ui.repaint();
            continue;
        }
        cp.x[k - 1] = float(sumX / (n - 2));
        cp.y[k - 1] = float(sumY / (n - 2));
        prevX = cp.x[k - 1];
        prevY = cp.y[k - 1];
        if (k < 4) {
            st.linkState = ls + 1;
            d_.ui.repaint();
            continue;
        }
        const int lenX = st.lenX.load(), lenY = st.lenY.load();
        // Points unlike the targets would send most touches to a corner: the old calibration stays.
        PointsFault fault = JudgeCheckPoints(cp, lenX, lenY);
        // A homography that cannot be computed is refused like points unlike the targets.
        if (fault == PointsFault::None && !st.calibration.ComputeHomography(cp, st.screenX.load(), st.screenY.load()))
            fault = PointsFault::NotLikeTargets;
        // Points, flip and size class are stored only on success. Both paths end in
        // calibration-done, so run() then waits for a lift.
        if (fault == PointsFault::None) {
            st.setCheckPoints(cp);
            st.nFlip = ClassifyFlip(cp, lenX, lenY, 1);
            st.nSize = ClassifySize(cp, lenX, lenY);
            st.linkState = kLinkCalibrationDone;
            d_.ui.calibrationCommitted();
        } else {
            st.linkState = kLinkCalibrationDone;
            d_.ui.calibrationRefused(fault);
        }
        d_.ui.repaint();
        return;
    }
}
