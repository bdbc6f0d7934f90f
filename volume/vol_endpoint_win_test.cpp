// The endpoint family of sndctl64.dll against the Core Audio stand-in.
#include <cmath>

#include "volume/vol_fixture_win_test.h"

namespace {

using fake::kDefaultDevice;
using fake::kOtherDevice;

class Endpoint : public FakeAudioTest {};

// Two opens: no window, then a window with message 0. StartNotifications needs both, so neither
// may register anything, while reading and setting have to work all the same.
TEST_F(Endpoint, OpensWithoutNotificationsAndRoundTrips) {
    // No window, or a window without a message: nothing is registered.
    for (HWND w : {static_cast<HWND>(nullptr), wnd}) {
        // The first pass ends with the level at 0.25, and the second expects to start from 0.5
        // again.
        fake::Reset();
        VolEndpoint* h = dll.DefaultVolOpen(w, 0, 100);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(fake::VolumeCallbacks(kDefaultDevice), 0u);
        EXPECT_EQ(fake::Clients(), 0u);
        EXPECT_EQ(fake::Recorded().flow, eRender);
        EXPECT_EQ(fake::Recorded().role, eConsole);
        EXPECT_EQ(fake::Recorded().volumeCtx, static_cast<DWORD>(CLSCTX_ALL));
        EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(h), 0.5f);
        EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, 0.25f), 0.25f);
        EXPECT_FLOAT_EQ(fake::Device(kDefaultDevice).master, 0.25f);
        EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(h), 0.25f);
        EXPECT_EQ(dll.DefaultVolSetMute(h, 1), 1);
        EXPECT_EQ(dll.DefaultVolGetMute(h), 1);
        EXPECT_EQ(dll.DefaultVolSetMute(h, 0), 0);
        EXPECT_EQ(dll.DefaultVolClose(h), 1);
    }
    EXPECT_TRUE(Notes().empty());
}

// Follows the references of both callbacks from open to close. The test holds one of its own on
// each, so the count that Release returns at the end shows whether the handle and the audio system
// gave theirs up.
TEST_F(Endpoint, OpensWithNotificationsAndUnregistersAtClose) {
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake::VolumeCallbacks(kDefaultDevice), 1u);
    EXPECT_EQ(fake::Clients(), 1u);

    // The callbacks answer their own interface and IUnknown only, and count references.
    IAudioEndpointVolumeCallback* cb = fake::GrabVolumeCallback(kDefaultDevice);
    IMMNotificationClient* client = fake::GrabClient();
    ASSERT_NE(cb, nullptr);
    ASSERT_NE(client, nullptr);
    void* out = nullptr;
    EXPECT_EQ(cb->QueryInterface(vol_ids::kIAudioEndpointVolumeCallback, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(cb));
    // Each successful query adds a reference; one left over here would keep the final count above
    // 0.
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(cb->QueryInterface(vol_ids::kIUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    // A non-null start value shows that the refused query really writes null.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(cb->QueryInterface(vol_ids::kIMMNotificationClient, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(client->QueryInterface(vol_ids::kIMMNotificationClient, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(client->QueryInterface(vol_ids::kIAudioSessionEvents, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(dll.DefaultVolClose(h), 1);
    EXPECT_EQ(fake::VolumeCallbacks(kDefaultDevice), 0u);
    EXPECT_EQ(fake::Clients(), 0u);
    // Ours is the last reference left: the handle and the audio system dropped theirs.
    EXPECT_EQ(cb->Release(), 0u);
    EXPECT_EQ(client->Release(), 0u);
    EXPECT_EQ(dll.DefaultVolClose(nullptr), 0);
}

// A given id decides alone; null and an empty string both fall back to the default endpoint for
// the flow and role passed in. An unknown id fails the open.
TEST_F(Endpoint, OpenExChoosesTheDeviceByIdOrFlowAndRole) {
    VolEndpoint* other =
        dll.DefaultVolOpenEx(fake::kDeviceIds[kOtherDevice], eRender, eConsole, nullptr, 0, 100);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(other), 0.8f);
    dll.DefaultVolSetVol(other, 0.6f);
    EXPECT_FLOAT_EQ(fake::Device(kOtherDevice).master, 0.6f);
    EXPECT_FLOAT_EQ(fake::Device(kDefaultDevice).master, 0.5f);
    dll.DefaultVolClose(other);

    for (const wchar_t* id : {static_cast<const wchar_t*>(nullptr), L""}) {
        VolEndpoint* h = dll.DefaultVolOpenEx(id, eCapture, eMultimedia, nullptr, 0, 100);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(fake::Recorded().flow, eCapture);
        EXPECT_EQ(fake::Recorded().role, eMultimedia);
        dll.DefaultVolClose(h);
    }
    EXPECT_EQ(dll.DefaultVolOpenEx(L"{no such device}", eRender, eConsole, wnd, kNotifyMsg, 100),
              nullptr);
}

// A rejected level turns the set into a read, so the answer is the untouched 0.5. NAN is worth its
// own case: it fails every ordered comparison, and a check that only looked for values below 0 or
// above 1 would let it through.
TEST_F(Endpoint, SetVolOutsideTheRangeOnlyReads) {
    VolEndpoint* h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    for (float bad : {1.5f, -0.1f, NAN, INFINITY}) {
        EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, bad), 0.5f) << bad;
    }
    EXPECT_EQ(fake::Recorded().setLevelCalls, 0);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, 1.0f), 1.0f);
    dll.DefaultVolClose(h);
}

// One step from a known level. The sign of steps chooses how delta is read: above 0 it counts
// steps of 1/steps, below 0 it is the spacing of a grid to move along, and at 0 it carries the
// bits of a float to add.
struct StepCase {
    float start;
    int delta;
    int steps;
    float level; // set afterwards
    int result;  // for steps <= 0: the float bits of `level` instead
};

// Worked through the table: 0.50 with 5 of 100 gives 0.55 and returns 55; 0.97 with 5 would be
// 1.02 and stops at 1. On the -100 grid a delta of 5 goes to the next multiple of 0.05 in its
// direction, so 0.37 goes up to 0.40, 0.43 goes down to 0.40, and 0.40, already on the grid, moves
// a full 0.05.
TEST_F(Endpoint, StepVolWithSeveralScales) {
    const StepCase cases[] = {
        {0.50f, 5, 100, 0.55f, 55},
        {0.50f, -60, 100, 0.0f, 0},
        {0.97f, 5, 100, 1.0f, 100},
        {0.50f, 0, 100, 0.50f, 50},
        {0.50f, 1, 10, 0.6f, 6},
        {0.37f, 5, -100, 0.40f, 0},
        {0.40f, 5, -100, 0.45f, 0},
        {0.40f, -5, -100, 0.35f, 0},
        {0.43f, -5, -100, 0.40f, 0},
        {0.25f, FloatToBits(0.5f), 0, 0.75f, 0},
        {0.25f, FloatToBits(-1.0f), 0, 0.0f, 0},
    };
    VolEndpoint* h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " delta " << c.delta << " steps " << c.steps);
        fake::DeviceState d = fake::Device(kDefaultDevice);
        d.master = c.start;
        fake::SetDevice(kDefaultDevice, d);
        int r = dll.DefaultVolStepVol(h, c.delta, c.steps);
        float now = fake::Device(kDefaultDevice).master;
        EXPECT_NEAR(now, c.level, 1e-6f);
        // Compared with the bits of the level really set, not of c.level, because the sum may
        // differ in the last bits.
        EXPECT_EQ(r, c.steps > 0 ? c.result : FloatToBits(now));
    }
    // A query on the grid scale reports on it; a query with steps 0 hands back the bits.
    fake::DeviceState d = fake::Device(kDefaultDevice);
    // Off the grid of 5 on purpose: a delta of 0 must report 37 and not move the level to 0.40.
    d.master = 0.37f;
    fake::SetDevice(kDefaultDevice, d);
    int sets = fake::Recorded().setLevelCalls;
    EXPECT_EQ(dll.DefaultVolStepVol(h, 0, -100), 37);
    EXPECT_EQ(dll.DefaultVolStepVol(h, 0, 0), FloatToBits(0.37f));
    EXPECT_EQ(fake::Recorded().setLevelCalls, sets);
    dll.DefaultVolClose(h);
}

// -1 toggles, 0 and 1 set, and other values report the current state. The device starts unmuted,
// so the first toggle gives 1.
TEST_F(Endpoint, SetMuteSetsTogglesAndQueries) {
    VolEndpoint* h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dll.DefaultVolSetMute(h, -1), 1);
    EXPECT_EQ(dll.DefaultVolSetMute(h, -1), 0); // twice: back where it was
    EXPECT_EQ(fake::Device(kDefaultDevice).mute, FALSE);
    EXPECT_EQ(dll.DefaultVolSetMute(h, 1), 1);
    int sets = fake::Recorded().setMuteCalls;
    EXPECT_EQ(dll.DefaultVolSetMute(h, 2), 1); // only reads
    EXPECT_EQ(dll.DefaultVolSetMute(h, 7), 1);
    EXPECT_EQ(fake::Recorded().setMuteCalls, sets);
    EXPECT_EQ(fake::Device(kDefaultDevice).mute, TRUE);
    dll.DefaultVolClose(h);
}

// The device has two channels. Setting channel 1 must leave channel 0 alone, and channel 5 doesn't
// exist, so both its calls end in -1.
TEST_F(Endpoint, ChannelsAndPeaks) {
    VolEndpoint* h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dll.DefaultVolGetChannelCount(h), 2);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetChannelVol(h, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetChannelVol(h, 1), 0.3f);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetChannelVol(h, 0), 0.5f);
    // Out of range only reads that channel.
    EXPECT_FLOAT_EQ(dll.DefaultVolSetChannelVol(h, 1, 2.0f), 0.3f);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetChannelVol(h, 5), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetChannelVol(h, 5, 0.5f), -1.0f);

    EXPECT_FLOAT_EQ(dll.DefaultVolGetPeakValue(h), 0.75f);
    // Checked only after the first peak call, since that is what opens the meter.
    EXPECT_EQ(fake::Recorded().meterCtx, static_cast<DWORD>(CLSCTX_ALL));
    // -9 can't be a peak, so an entry that still holds it was not written.
    float peaks[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 1, peaks), 2); // one filled, two exist
    EXPECT_FLOAT_EQ(peaks[0], 0.25f);
    EXPECT_FLOAT_EQ(peaks[1], -9.0f);
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 4, peaks), 2);
    EXPECT_FLOAT_EQ(peaks[1], 0.75f);
    EXPECT_FLOAT_EQ(peaks[2], -9.0f);
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 0, nullptr), 2);
    peaks[0] = -9.0f;
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 0, peaks), 2);
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, -3, peaks), 2);
    EXPECT_FLOAT_EQ(peaks[0], -9.0f);
    dll.DefaultVolClose(h);
}

// The result counts characters without the terminator. A null buffer gives the full length, a
// buffer of 3 gets two characters and the terminator and returns 2, and a size of 0 leaves the
// buffer as it is.
TEST_F(Endpoint, DeviceStrings) {
    VolEndpoint* h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    const int descLength = lstrlenW(fake::kDeviceDescs[kDefaultDevice]);
    wchar_t buf[64];
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(h, buf, 64), descLength);
    EXPECT_STREQ(buf, fake::kDeviceDescs[kDefaultDevice]);
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(h, nullptr, 0), descLength);
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(h, buf, 3), 2);
    EXPECT_EQ(buf[2], L'\0');
    EXPECT_EQ(wcsncmp(buf, fake::kDeviceDescs[kDefaultDevice], 2), 0);
    buf[0] = L'#';
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(h, buf, 0), 0);
    EXPECT_EQ(buf[0], L'#');
    EXPECT_EQ(dll.DefaultVolGetInterfaceName(h, buf, 64),
              lstrlenW(fake::kInterfaceNames[kDefaultDevice]));
    EXPECT_STREQ(buf, fake::kInterfaceNames[kDefaultDevice]);
    dll.DefaultVolClose(h);

    // Without a handle the interface name comes from a temporary default endpoint.
    EXPECT_EQ(dll.DefaultVolGetInterfaceName(nullptr, buf, 64),
              lstrlenW(fake::kInterfaceNames[kDefaultDevice]));
    EXPECT_STREQ(buf, fake::kInterfaceNames[kDefaultDevice]);
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(nullptr, buf, 64), 0);
}

// Each setter call here opens an endpoint and closes it again before returning; what lasts is the
// state of the device. That is why the set with 3.0, on an endpoint of its own, reads back 0.7.
TEST_F(Endpoint, NullHandleSettersUseATemporaryEndpoint) {
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(nullptr, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(fake::Device(kDefaultDevice).master, 0.7f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(nullptr, 3.0f), 0.7f);
    EXPECT_EQ(dll.DefaultVolSetMute(nullptr, -1), 1);
    EXPECT_EQ(fake::Device(kDefaultDevice).mute, TRUE);
    EXPECT_EQ(fake::LiveObjects(), live_);
    // The other functions have no temporary form.
    EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(nullptr), -1.0f);
    EXPECT_EQ(dll.DefaultVolStepVol(nullptr, 5, 100), -1);
    EXPECT_EQ(dll.DefaultVolGetMute(nullptr), -1);
    EXPECT_EQ(dll.DefaultVolGetChannelCount(nullptr), -1);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetChannelVol(nullptr, 0), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetChannelVol(nullptr, 0, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetPeakValue(nullptr), -1.0f);
    float peak;
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(nullptr, 1, &peak), -1);
}

// The flags stop the open at different stages, and each leaves a handle with fewer or more
// interfaces to release. Calls that open a temporary endpoint must then give their own failure
// value: -1 for level and mute, 0 for the name.
TEST_F(Endpoint, OpenFailsCleanlyWhenAnInterfaceIsMissing) {
    for (uint32_t f : {fake::kFailCreate, fake::kFailDefaultEndpoint, fake::kNoEndpointVolume}) {
        fake::SetFail(f);
        EXPECT_EQ(dll.DefaultVolOpen(wnd, kNotifyMsg, 100), nullptr) << f;
        EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(nullptr, 0.2f), -1.0f) << f;
        EXPECT_EQ(dll.DefaultVolSetMute(nullptr, 1), -1) << f;
        EXPECT_EQ(dll.DefaultVolGetInterfaceName(nullptr, nullptr, 0), 0) << f;
        EXPECT_EQ(fake::LiveObjects(), live_) << f;
    }
}

// Opens one working handle, then breaks one call at a time and expects the function's failure
// value: -1 for levels, steps, mute and the channel count, 0 for the peak array and the strings.
TEST_F(Endpoint, FailedCallsGiveTheFailureCodes) {
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    float peaks[2];
    wchar_t buf[16];
    struct Case {
        uint32_t fail;
        const char* what;
        // Lambdas turn into plain function pointers only without captures, so handle and buffers
        // come in as arguments.
        bool (*check)(Sndctl&, VolEndpoint*, float*, wchar_t*);
    } cases[] = {
        {fake::kFailGetLevel, "GetVol",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolGetVol(h) == -1.0f;
         }},
        {fake::kFailGetLevel, "StepVol read",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolStepVol(h, 5, 100) == -1;
         }},
        {fake::kFailGetLevel, "SetVol out of range",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             // 2.0 is out of range and becomes a read, which is why a failing read shows here.
             return d.DefaultVolSetVol(h, 2.0f) == -1.0f;
         }},
        {fake::kFailSetLevel, "SetVol",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolSetVol(h, 0.3f) == -1.0f;
         }},
        {fake::kFailSetLevel, "StepVol write",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolStepVol(h, 5, -100) == -1;
         }},
        {fake::kFailGetMute, "GetMute",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) { return d.DefaultVolGetMute(h) == -1; }},
        {fake::kFailGetMute, "SetMute toggle",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             // A toggle has to know the current state, so the failed read ends the call before
             // anything is set.
             return d.DefaultVolSetMute(h, -1) == -1;
         }},
        {fake::kFailGetMute, "SetMute query",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolSetMute(h, 2) == -1;
         }},
        {fake::kFailSetMute, "SetMute",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolSetMute(h, 1) == -1;
         }},
        {fake::kFailChannels, "GetChannelCount",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolGetChannelCount(h) == -1;
         }},
        {fake::kFailChannels, "GetChannelVol",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolGetChannelVol(h, 0) == -1.0f;
         }},
        {fake::kFailChannels, "SetChannelVol",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolSetChannelVol(h, 0, 0.1f) == -1.0f;
         }},
        {fake::kFailPeaks, "GetPeakValue",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t*) {
             return d.DefaultVolGetPeakValue(h) == -1.0f;
         }},
        {fake::kFailPeaks, "GetChannelsPeakValues",
         [](Sndctl& d, VolEndpoint* h, float* p, wchar_t*) {
             // 0 and not -1, which this function keeps for a null handle.
             return d.DefaultVolGetChannelsPeakValues(h, 2, p) == 0;
         }},
        {fake::kFailPropertyStore, "GetDeviceDesc",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t* b) {
             return d.DefaultVolGetDeviceDesc(h, b, 16) == 0;
         }},
        {fake::kFailPropertyStore, "GetInterfaceName",
         [](Sndctl& d, VolEndpoint* h, float*, wchar_t* b) {
             return d.DefaultVolGetInterfaceName(h, b, 16) == 0;
         }},
    };
    for (const Case& c : cases) {
        fake::SetFail(c.fail);
        EXPECT_TRUE(c.check(dll, h, peaks, buf)) << c.what;
    }
    fake::SetFail(0);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(h), 0.5f); // the handle still works afterwards
    dll.DefaultVolClose(h);

    // A missing meter: the peak functions fail, the rest works.
    fake::SetFail(fake::kNoMeter);
    // Opening works because the meter isn't asked for until the first peak call.
    h = dll.DefaultVolOpen(nullptr, 0, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetPeakValue(h), -1.0f);
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 2, peaks), 0);
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(h, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(h), 0.5f);
    dll.DefaultVolClose(h);
    Notes();
}

// Notifications are an extra: with both registrations refused the handle opens and sets the level,
// and no message arrives.
TEST_F(Endpoint, FailedRegistrationStillOpens) {
    fake::SetFail(fake::kFailRegisterVolume | fake::kFailRegisterClient);
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake::VolumeCallbacks(kDefaultDevice), 0u);
    EXPECT_EQ(fake::Clients(), 0u);
    fake::SetFail(0);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, 0.4f), 0.4f);
    EXPECT_TRUE(Notes().empty());
    dll.DefaultVolClose(h);
}

struct Note {
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Note> VolumeNotes(const std::vector<MSG>& msgs) {
    std::vector<Note> out;
    for (const MSG& m : msgs) {
        if (m.message == kNotifyMsg) out.push_back({m.wParam, m.lParam});
    }
    return out;
}

// wParam holds the mute state now in its low byte and the one before in the next byte; lParam
// holds the level on the handle's scale, here 0.3 of 100 as 30. Only a difference from the last
// posted state posts again.
TEST_F(Endpoint, NotifiesOncePerRealChange) {
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    dll.DefaultVolSetVol(h, 0.3f);
    auto n = VolumeNotes(Notes());
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].wParam, 0x0000u);
    EXPECT_EQ(n[0].lParam, 30);

    // The stand-in reports the repeated set and the repeated external state; neither posts.
    dll.DefaultVolSetVol(h, 0.3f);
    fake::ExternalEndpointChange(kDefaultDevice, 0.3f, FALSE);
    EXPECT_TRUE(VolumeNotes(Notes()).empty());

    dll.DefaultVolSetMute(h, 1);
    dll.DefaultVolSetMute(h, 1);
    n = VolumeNotes(Notes());
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].wParam, 0x0001u);
    EXPECT_EQ(n[0].lParam, 30);

    // Three changes in a row: the level alone while muted (0x0101), unmuting (0x0100), then a step
    // from 0.55 to 0.60 with mute off before and after (0x0000, 60).
    fake::ExternalEndpointChange(kDefaultDevice, 0.55f, TRUE);
    fake::ExternalEndpointChange(kDefaultDevice, 0.55f, FALSE);
    dll.DefaultVolStepVol(h, 5, 100);
    n = VolumeNotes(Notes());
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].wParam, 0x0101u);
    EXPECT_EQ(n[0].lParam, 55);
    EXPECT_EQ(n[1].wParam, 0x0100u);
    EXPECT_EQ(n[2].wParam, 0x0000u);
    EXPECT_EQ(n[2].lParam, 60);
    dll.DefaultVolClose(h);
}

// Opens at several scales and mute states and looks at the first notification. On 10 steps 0.75 is
// 7.5 and is sent as 8; with steps 0 or below the level travels as float bits. The high byte is
// the mute at open: 0x01 if muted, and 0xFF, from the -1 of ReadMute, if it couldn't be read.
TEST_F(Endpoint, NotificationsCarryTheHandlesScaleAndOpeningMute) {
    struct Case {
        int steps;
        BOOL mutedAtOpen;
        bool muteUnreadable;
        WPARAM wParam; // of the first notification, a change to 0.75 and unmuted
        bool asFloat;
        LPARAM lParam; // when not a float
    } cases[] = {
        {100, FALSE, false, 0x0000, false, 75}, {10, TRUE, false, 0x0100, false, 8},
        {0, FALSE, false, 0x0000, true, 0},     {-100, FALSE, false, 0x0000, true, 0},
        {100, FALSE, true, 0xFF00, false, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps);
        fake::DeviceState d = fake::Device(kDefaultDevice);
        d.mute = c.mutedAtOpen;
        fake::SetDevice(kDefaultDevice, d);
        if (c.muteUnreadable) fake::SetFail(fake::kFailGetMute);
        VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, c.steps);
        ASSERT_NE(h, nullptr);
        fake::SetFail(0);
        // Later passes find the device at 0.75 already. It still counts as a change, because a new
        // handle starts with a level of -1.
        fake::ExternalEndpointChange(kDefaultDevice, 0.75f, FALSE);
        auto n = VolumeNotes(Notes());
        ASSERT_EQ(n.size(), 1u);
        EXPECT_EQ(n[0].wParam, c.wParam);
        if (c.asFloat) {
            EXPECT_EQ(BitsToFloat(n[0].lParam), 0.75f);
        } else {
            EXPECT_EQ(n[0].lParam, c.lParam);
        }
        dll.DefaultVolClose(h);
    }
}

// Each of the first two changes misses on one of the conditions, role or flow, so both are tested
// on their own.
TEST_F(Endpoint, DefaultDeviceChangeIsPostedForConsoleRenderOnly) {
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    fake::DefaultDeviceChanged(eRender, eMultimedia);
    fake::DefaultDeviceChanged(eCapture, eConsole);
    EXPECT_TRUE(VolumeNotes(Notes()).empty());
    fake::DefaultDeviceChanged(eRender, eConsole);
    auto n = VolumeNotes(Notes());
    ASSERT_EQ(n.size(), 1u);
    // One bit above the two mute bytes, so the receiver can tell it from a volume notification.
    EXPECT_EQ(n[0].wParam, 0x10000u);
    EXPECT_EQ(n[0].lParam, 0);
    // The handle stays on its device until the caller reopens.
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(h, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(fake::Device(kDefaultDevice).master, 0.2f);
    EXPECT_FLOAT_EQ(fake::Device(kOtherDevice).master, 0.8f);
    Notes();
    dll.DefaultVolClose(h);
}

// The references grabbed before the close keep the callback objects alive; only their link to the
// handle is cut. A late call must then find no owner, return S_OK and post nothing.
TEST_F(Endpoint, CallbacksAfterCloseDoNothing) {
    VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
    ASSERT_NE(h, nullptr);
    IAudioEndpointVolumeCallback* cb = fake::GrabVolumeCallback(kDefaultDevice);
    IMMNotificationClient* client = fake::GrabClient();
    ASSERT_TRUE(cb && client);
    dll.DefaultVolClose(h);
    // Late deliveries that the audio system had already started: the handle is gone.
    AUDIO_VOLUME_NOTIFICATION_DATA data{};
    // Differs from the level and mute at open, so it would be posted if the handle were still
    // seen.
    data.fMasterVolume = 0.9f;
    data.bMuted = TRUE;
    data.nChannels = 1;
    EXPECT_EQ(cb->OnNotify(&data), S_OK);
    EXPECT_EQ(client->OnDefaultDeviceChanged(eRender, eConsole, fake::kDeviceIds[0]), S_OK);
    EXPECT_EQ(cb->OnNotify(nullptr), S_OK);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(cb->Release(), 0u);
    EXPECT_EQ(client->Release(), 0u);
}

// Closes the handle while callbacks are coming in, which is the case Enter and Detach are built
// for: the close has to wait for a call already inside, and a later call must find no owner. The
// overlap varies from run to run, hence many rounds.
TEST_F(Endpoint, CallbackWhileTheHandleCloses) {
    for (int round = 0; round < 24; ++round) {
        VolEndpoint* h = dll.DefaultVolOpen(wnd, kNotifyMsg, 100);
        ASSERT_NE(h, nullptr);
        IAudioEndpointVolumeCallback* cb = fake::GrabVolumeCallback(kDefaultDevice);
        IMMNotificationClient* client = fake::GrabClient();
        ASSERT_TRUE(cb && client);
        CloseWhileFiring(
            wnd,
            [&](long i) {
                AUDIO_VOLUME_NOTIFICATION_DATA data{};
                // Alternates so that each delivery is a change and goes all the way to posting:
                // odd i gives 0.25, even i 0.5.
                data.fMasterVolume = (i & 1) ? 0.25f : 0.5f;
                data.nChannels = 1;
                cb->OnNotify(&data);
                // At i 0, 16, 32 and so on, so that both callbacks can meet the close.
                if ((i & 15) == 0) client->OnDefaultDeviceChanged(eRender, eConsole, nullptr);
            },
            [&] { return dll.DefaultVolClose(h) == 1; });
        EXPECT_EQ(cb->Release(), 0u);
        EXPECT_EQ(client->Release(), 0u);
    }
}

} // namespace
