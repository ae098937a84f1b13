/*
 * Tests the client registry and the board event poster. ClientList.OnRegisterClient decides from
 * the message kind and its third argument whether a handle is stored and what it returns, and
 * snapshot() lists the stored handles in order. BoardEventPoster is built over a ClientList, a
 * fake clock, a recording key injector, a shared palm flag, a delivery callback and a slide-show
 * detector. Posting a code may inject shortcut keys, wait on the clock, change the palm flag and
 * hand the code to the registered clients through the callback. The rig's callback records each
 * delivery with its clock time, so the tests can check substitution, delay, order and the dropping
 * of clients whose delivery fails.
 */
#include "BoardEvents.h"
#include "Clocks.h"
#include "Injectors.h"

#include <gtest/gtest.h>

#include <map>

TEST(ClientListTest, Registration)
{
    ClientList list;
    // A ping returns 1 whatever its third argument is (0 or 1 here).
    EXPECT_EQ(list.OnRegisterClient(SERVER_PING, 0, 0), 1);
    EXPECT_EQ(list.OnRegisterClient(SERVER_PING, 0, 1), 1);
    EXPECT_EQ(list.OnRegisterClient(SERVER_REGISTER_CLIENT, 77, 0), 0) << "no board: 0, still registered";
    EXPECT_EQ(list.OnRegisterClient(SERVER_REGISTER_CLIENT, 78, 3), 1) << "calibration counts as connected";
    // An unhandled message kind returns 0 and stores nothing, so handle 79 is missing from the
    // snapshot below.
    EXPECT_EQ(list.OnRegisterClient(103, 79, 1), 0);
    // Handles come back in registration order, including 77, whose registration returned 0.
    EXPECT_EQ(list.snapshot(), (std::vector<uint32_t>{77, 78}));
}

namespace {

// Lets each case choose whether the poster sees a slide show in front.
struct FakeSlideShow : ISlideShowDetector {
    bool front = false;
    bool slideShowInFront() override { return front; }
};

struct PosterRig {
    FakeClock clock;
    RecordingInjector keys;
    std::atomic<bool> palm{false};
    ClientList clients;
    FakeSlideShow show;
    // Each delivered (handle, code) pair, in delivery order.
    std::vector<std::pair<uint32_t, int>> delivered;
    // Clock time of each delivery, parallel to delivered; used to measure the poster's waits.
    std::vector<uint32_t> deliveredAt;
    // Handles marked true here make the callback refuse delivery.
    std::map<uint32_t, bool> gone;
    BoardEventPoster poster{clients, clock, keys, palm,
                            [this](uint32_t h, int code) {
                                // Returning false reports a failed delivery to the poster, which
                                // the second test shows removes that handle from the list.
                                if (gone[h])
                                    return false;
                                delivered.emplace_back(h, code);
                                // The poster's waits show up as fake-clock time, so the tick
                                // difference from t0 is the delay it applied.
                                deliveredAt.push_back(clock.tick());
                                return true;
                            },
                            &show};
};

} // namespace

TEST(BoardEventPosterTest, SubstitutionAndDelivery)
{
    using V = std::vector<std::string>;
    // Case fields: slideShow is what the detector reports, code is the posted code, keys is the
    // expected injected key text, delivered says whether client 5 gets the code, delay is its
    // expected time after t0 and palmAfter the expected palm flag.
    struct Case {
        const char* name;
        bool slideShow;
        int code;
        V keys;
        bool delivered;
        uint32_t delay;
        bool palmAfter;
    } cases[] = {
        {"finger, no slide show", false, 2, {}, true, 0, false},
        {"pen never reaches clients", false, 25, {}, false, 0, false},
        {"tool returned waits 50 ms", false, 24, {}, true, 50, false},
        {"eraser in a slide show: Ctrl+E", true, 20, {"key Ctrl down", "key E down", "key E up", "key Ctrl up"}, true, 50, true},
        {"pen in a slide show: Ctrl+P only", true, 25, {"key Ctrl down", "key P down", "key P up", "key Ctrl up"}, false, 50, true},
        {"tray slot in a slide show: Ctrl+P", true, 22, {"key Ctrl down", "key P down", "key P up", "key Ctrl up"}, true, 50, true},
        {"returned in a slide show: Ctrl+U, 100 ms", true, 24, {"key Ctrl down", "key U down", "key U up", "key Ctrl up"}, true, 100,
         false},
        {"strip key in a slide show: pause only", true, 805, {}, true, 50, false},
    };
    for (const auto& c : cases) {
        PosterRig r;
        r.show.front = c.slideShow;
        // A single client, handle 5, so at most one delivery is expected.
        r.clients.OnRegisterClient(SERVER_REGISTER_CLIENT, 5, 1);
        const uint32_t t0 = r.clock.tick();
        // PostBoardEvent returns true in every case, even when nothing reaches the client.
        EXPECT_TRUE(r.poster.PostBoardEvent(c.code));
        EXPECT_EQ(r.keys.text(), c.keys) << c.name;
        EXPECT_EQ(r.delivered.size(), c.delivered ? 1u : 0u) << c.name;
        if (c.delivered) {
            EXPECT_EQ(r.delivered[0], (std::pair<uint32_t, int>{5, c.code})) << c.name;
            // For example, code 24 in a slide show must arrive 100 ms after t0, and 50 ms without
            // one.
            EXPECT_EQ(r.deliveredAt[0] - t0, c.delay) << c.name;
        }
        EXPECT_EQ(r.palm.load(), c.palmAfter) << c.name;
    }
}

TEST(BoardEventPosterTest, OrderDuplicatesAndGoneClients)
{
    PosterRig r;
    r.clients.OnRegisterClient(SERVER_REGISTER_CLIENT, 9, 1);
    r.clients.OnRegisterClient(SERVER_REGISTER_CLIENT, 3, 1);
    // Registering 9 again keeps a second entry, so each post reaches 9 twice, in registration
    // order around 3.
    r.clients.OnRegisterClient(SERVER_REGISTER_CLIENT, 9, 1);
    r.poster.PostBoardEvent(21);
    EXPECT_EQ(r.delivered, (std::vector<std::pair<uint32_t, int>>{{9, 21}, {3, 21}, {9, 21}}));
    r.delivered.clear();
    // Client 3 now fails delivery: it gets nothing for 900 and is dropped, so 901 is not tried for
    // it either.
    r.gone[3] = true;
    r.poster.PostBoardEvent(900);
    r.poster.PostBoardEvent(901);
    EXPECT_EQ(r.delivered, (std::vector<std::pair<uint32_t, int>>{{9, 900}, {9, 900}, {9, 901}, {9, 901}}));
    // After the failure only the two entries for 9 remain.
    EXPECT_EQ(r.clients.snapshot(), (std::vector<uint32_t>{9, 9}));
}
