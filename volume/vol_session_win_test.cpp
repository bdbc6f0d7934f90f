// The session family of sndctl64.dll against the Core Audio stand-in.
#include <cmath>

#include "volume/vol_fixture_win_test.h"

namespace {

// Calls the library's exported functions and compares their return values with the state the fake
// audio session holds afterwards. Faults are injected with fake::SetFail, and each call replaces
// the fault set before it. Notifications are read back as window messages through Notes(), and
// leaks show up as a live object count that differs from live_. Together the tests cover plain
// use, step arithmetic, notifications, partial and total failure, null handles, and callbacks
// racing with a close.
class Session : public FakeAudioTest {};

// Keeps only the notification messages, in order, so the counts below are not upset by other
// messages in the queue.
std::vector<MSG> VolumeMsgs(const std::vector<MSG>& msgs) {
    std::vector<MSG> out;
    for (const MSG& m : msgs) {
        if (m.message == kNotifyMsg) out.push_back(m);
    }
    return out;
}

TEST_F(Session, OpensTheProcessSessionAndRoundTrips) {
    VolSession* s = dll.SimpleVolOpen(nullptr, 0, 100);
    ASSERT_NE(s, nullptr);
    fake::Record r = fake::Recorded();
    EXPECT_EQ(r.flow, eRender);
    EXPECT_EQ(r.role, eConsole);
    EXPECT_EQ(r.managerCtx, static_cast<DWORD>(CLSCTX_INPROC_SERVER));
    EXPECT_TRUE(r.sessionArgsNull);
    // No window was given, so nothing may have been registered for events.
    EXPECT_EQ(fake::SessionEvents(), 0u);

    EXPECT_FLOAT_EQ(dll.SimpleVolGetVol(s), 1.0f);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(fake::Session().level, 0.4f);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, 1.5f), 0.4f); // out of range only reads
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, NAN), 0.4f);
    // Starting unmuted, -1 toggles to 1 and then back to 0; 1 sets it outright, and 5 changes
    // nothing and reports the 1 already there.
    EXPECT_EQ(dll.SimpleVolSetMute(s, -1), 1);
    EXPECT_EQ(dll.SimpleVolGetMute(s), 1);
    EXPECT_EQ(dll.SimpleVolSetMute(s, -1), 0);
    EXPECT_EQ(dll.SimpleVolSetMute(s, 1), 1);
    EXPECT_EQ(dll.SimpleVolSetMute(s, 5), 1);
    EXPECT_EQ(fake::Session().mute, TRUE);

    GUID g{};
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(s, &g), 1);
    EXPECT_TRUE(IsEqualGUID(g, fake::kGrouping));
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(s, nullptr), 0);
    EXPECT_EQ(dll.SimpleVolClose(s), 1);
    EXPECT_EQ(dll.SimpleVolClose(nullptr), 0);
    EXPECT_TRUE(Notes().empty());
}

// With positive steps the delta counts steps: 0.50 + 5/100 gives 0.55 and result 55, 0.50 - 60/100
// stops at 0, and 0.50 + 2/4 gives 1.0 and result 4. With zero or negative steps the delta is the
// bit pattern of a float, so 0.25 + 0.25 gives 0.5.
TEST_F(Session, StepVolHasNoGrid) {
    struct Case {
        float start;
        int delta;
        int steps;
        float level;
        // The 0 in those rows is a filler that is not compared; the expected bits come from the
        // level read back.
        int result; // for steps <= 0 the float bits of `level`
    } cases[] = {
        {0.50f, 5, 100, 0.55f, 55},
        {0.50f, -60, 100, 0.0f, 0},
        {0.50f, 2, 4, 1.0f, 4},
        {0.50f, 0, 100, 0.5f, 50},
        {0.25f, FloatToBits(0.25f), 0, 0.5f, 0},
        {0.25f, FloatToBits(0.25f), -100, 0.5f, 0}, // negative steps: the delta is a float too
        {0.25f, 0, -100, 0.25f, 0},
    };
    VolSession* s = dll.SimpleVolOpen(nullptr, 0, 100);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " delta " << c.delta << " steps " << c.steps);
        // All cases share one handle, so the level is reset before each.
        fake::SetSession({c.start, FALSE});
        int r = dll.SimpleVolStepVol(s, c.delta, c.steps);
        float now = fake::Session().level;
        EXPECT_NEAR(now, c.level, 1e-6f);
        EXPECT_EQ(r, c.steps > 0 ? c.result : FloatToBits(now));
    }
    dll.SimpleVolClose(s);
}

TEST_F(Session, NotifiesOncePerRealChange) {
    VolSession* s = dll.SimpleVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fake::SessionEvents(), 1u);
    dll.SimpleVolSetVol(s, 0.3f);
    dll.SimpleVolSetVol(s, 0.3f);
    // The level is already 0.3, so neither this outside change nor the second SetVol adds a
    // message.
    fake::ExternalSessionChange(0.3f, FALSE);
    auto n = VolumeMsgs(Notes());
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].wParam, 0x0000u);
    // 0.3 on the handle's scale of 100 steps.
    EXPECT_EQ(n[0].lParam, 30);
    dll.SimpleVolSetMute(s, 1);
    dll.SimpleVolStepVol(s, 10, 100);
    // Notes() hands over only what arrived since its last call, so the first message is not
    // counted again.
    n = VolumeMsgs(Notes());
    ASSERT_EQ(n.size(), 2u);
    // The low byte is the new mute state and the high byte the one before: 0x0001 is unmuted to
    // muted, and 0x0101 is a level change while muted throughout.
    EXPECT_EQ(n[0].wParam, 0x0001u);
    EXPECT_EQ(n[1].wParam, 0x0101u);
    // 0.3 plus 10 of 100 steps is 0.4, reported as 40.
    EXPECT_EQ(n[1].lParam, 40);
    dll.SimpleVolClose(s);

    // A float-scale handle reports the bits.
    s = dll.SimpleVolOpen(wnd, kNotifyMsg, 0);
    ASSERT_NE(s, nullptr);
    fake::ExternalSessionChange(0.625f, TRUE);
    n = VolumeMsgs(Notes());
    ASSERT_EQ(n.size(), 1u);
    // The session was left muted by the first handle, so the previous state is 1 even though this
    // handle has seen no change yet.
    EXPECT_EQ(n[0].wParam, 0x0101u);
    EXPECT_EQ(BitsToFloat(n[0].lParam), 0.625f);
    dll.SimpleVolClose(s);
}

TEST_F(Session, WithoutASessionControlItOpensWithoutNotifications) {
    fake::SetFail(fake::kFailSessionControl);
    VolSession* s = dll.SimpleVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fake::SessionEvents(), 0u);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, 0.2f), 0.2f);
    GUID g{};
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(s, &g), 0);
    // Replaces the control fault, so the control can now be had; the handle still gets no events,
    // as registration is tried only while opening.
    fake::SetFail(fake::kFailRegisterSession);
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(s, &g), 1); // the control is got on first use
    dll.SimpleVolClose(s);

    s = dll.SimpleVolOpen(wnd, kNotifyMsg, 100); // registration fails: still open
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fake::SessionEvents(), 0u);
    dll.SimpleVolClose(s);
    EXPECT_TRUE(VolumeMsgs(Notes()).empty());
}

TEST_F(Session, FailuresGiveTheFailureCodes) {
    // Each of these faults makes the open itself fail, which also breaks the setters that need a
    // temporary session.
    for (uint32_t f : {fake::kFailCreate, fake::kFailDefaultEndpoint, fake::kNoSessionManager,
                       fake::kFailSimpleVolume}) {
        fake::SetFail(f);
        EXPECT_EQ(dll.SimpleVolOpen(wnd, kNotifyMsg, 100), nullptr) << f;
        EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(nullptr, 0.5f), -1.0f) << f;
        EXPECT_EQ(dll.SimpleVolSetMute(nullptr, 1), -1) << f;
        // A half-opened session must give back everything it had obtained.
        EXPECT_EQ(fake::LiveObjects(), live_) << f;
    }
    fake::SetFail(0);
    EXPECT_FLOAT_EQ(dll.SimpleVolGetVol(nullptr), -1.0f);
    EXPECT_EQ(dll.SimpleVolStepVol(nullptr, 5, 100), -1);
    EXPECT_EQ(dll.SimpleVolGetMute(nullptr), -1);
    GUID g;
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(nullptr, &g), -1);

    VolSession* s = dll.SimpleVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(s, nullptr);
    // With reads failing, stepping and toggling fail too because both start from the current
    // value, and 7.0 fails because an out-of-range level turns into a read.
    fake::SetFail(fake::kFailSessionGet);
    EXPECT_FLOAT_EQ(dll.SimpleVolGetVol(s), -1.0f);
    EXPECT_EQ(dll.SimpleVolStepVol(s, 5, 100), -1);
    EXPECT_EQ(dll.SimpleVolGetMute(s), -1);
    EXPECT_EQ(dll.SimpleVolSetMute(s, -1), -1);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, 7.0f), -1.0f);
    // Now reads work and writes fail; muting with 0 does no read, so its -1 comes from the write.
    fake::SetFail(fake::kFailSessionSet);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(s, 0.5f), -1.0f);
    EXPECT_EQ(dll.SimpleVolStepVol(s, 5, 100), -1);
    EXPECT_EQ(dll.SimpleVolSetMute(s, 0), -1);
    fake::SetFail(fake::kFailGrouping);
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(s, &g), 0);
    fake::SetFail(0);
    dll.SimpleVolClose(s);
    Notes();
}

TEST_F(Session, NullHandleSettersUseATemporarySession) {
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(nullptr, 0.35f), 0.35f);
    EXPECT_FLOAT_EQ(fake::Session().level, 0.35f);
    // The toggle reads the state through its temporary session, finds it unmuted and mutes it.
    EXPECT_EQ(dll.SimpleVolSetMute(nullptr, -1), 1);
    EXPECT_EQ(fake::Session().mute, TRUE);
    // The temporary sessions are gone again, and they registered no events.
    EXPECT_EQ(fake::LiveObjects(), live_);
    EXPECT_EQ(fake::SessionEvents(), 0u);
}

TEST_F(Session, CallbacksWhileAndAfterTheHandleCloses) {
    // Repeated because the overlap of callback and close depends on thread timing.
    for (int round = 0; round < 24; ++round) {
        VolSession* s = dll.SimpleVolOpen(wnd, kNotifyMsg, 100);
        ASSERT_NE(s, nullptr);
        // This reference belongs to the test and keeps the events object alive after the handle is
        // closed.
        IAudioSessionEvents* ev = fake::GrabSessionEvents();
        ASSERT_NE(ev, nullptr);
        CloseWhileFiring(
            wnd, [&](long i) { ev->OnSimpleVolumeChanged((i & 1) ? 0.25f : 0.5f, FALSE, nullptr); },
            [&] { return dll.SimpleVolClose(s) == 1; });
        // Late after the close: nothing posted, and every other method is a no-op.
        EXPECT_EQ(ev->OnSimpleVolumeChanged(0.1f, TRUE, nullptr), S_OK);
        EXPECT_EQ(ev->OnDisplayNameChanged(L"x", nullptr), S_OK);
        EXPECT_EQ(ev->OnStateChanged(AudioSessionStateExpired), S_OK);
        EXPECT_EQ(ev->OnSessionDisconnected(DisconnectReasonDeviceRemoval), S_OK);
        EXPECT_TRUE(Notes().empty());
        // Starts out non-null so the check below proves that a refused QueryInterface clears it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(ev->QueryInterface(vol_ids::kIAudioEndpointVolumeCallback, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        // A count of 0 shows the test held the last reference, so the close had dropped the
        // session's own.
        EXPECT_EQ(ev->Release(), 0u);
    }
}

} // namespace
