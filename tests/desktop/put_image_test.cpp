// SPDX-License-Identifier: MIT
// Xv pictures onto the dongle's overlay, with an Xv adaptor record of the
// test whose colour key it controls.
#include "tests/desktop/MirrorFixture.h"

namespace {

// Drives PutImage through a hand-built Xv adaptor and compares what reaches the emulated dongle:
// the blocks sent, the overlay's state and the log. PutImage asks the adaptor for its colour key,
// and getPortAttribute replies from the shared global answer, which also records the question. A
// test calls startWithAdaptor first, since that resets the answer, and only then changes it. The
// put helper supplies a grey test picture and calls PutImage as the server would.
struct KeyAnswer {
    int result = Success;
    INT32 value = 0;
    Atom atom = 0;
    pointer data = nullptr;
};
KeyAnswer answer;

// Stands in for the driver's attribute call. On failure the value is left unwritten, so PutImage
// has no key to use.
int getPortAttribute(ScrnInfoPtr, Atom attribute, INT32* value, pointer data) {
    answer.atom = attribute;
    answer.data = data;
    if (answer.result == Success) *value = answer.value;
    return answer.result;
}

// Holds the Xv records as members because they are linked by plain pointers and have to outlive
// each PutImage call.
class XvPicture : public Mirror {
protected:
    // Links the records as PutImage finds them: the dongle points to the adaptor, the adaptor to
    // its port and driver record, and the port through its private record to the driver's data.
    // The stored key and the answered key both begin at 0, so a test sees a key change only if it
    // sets another value.
    void startWithAdaptor(const x15host::Config& config = mode(1024, 768)) {
        start(config);
        answer = KeyAnswer{};
        driver.GetPortAttribute = getPortAttribute;
        portPrivate.DevPriv.ptr = &driverPortData;
        port.devPriv.ptr = &portPrivate;
        adaptor.nPorts = 1;
        adaptor.pPorts = &port;
        adaptor.devPriv.ptr = &driver;
        dongle->xvAdaptor = &adaptor;
        dongle->colorKey = 0;
    }

    int put(int image, short width, short height, short drw_w, short drw_h, short drw_x = 0, short drw_y = 0) {
        // Two bytes per pixel, as YUY2 and RV16 need. A negative size is taken as 0, because
        // converted to size_t it would ask for a huge buffer.
        pixels.assign(size_t(std::max<int>(width, 0)) * std::max<int>(height, 0) * 2, 0x80);
        return dongle->PutImage(dongle, xf86Screens[0], 0, 0, drw_x, drw_y, width, height, drw_w, drw_h, image,
                                pixels.data(), width, height, FALSE, nullptr, &driverPortData, nullptr);
    }

    XvAdaptorRecPrivate driver{};
    XvPortRecPrivate portPrivate{};
    XvPortRec port{};
    XvAdaptorRec adaptor{};
    // Only its address matters: it is the driver data that must arrive unchanged in
    // getPortAttribute.
    int driverPortData = 0;
    std::vector<uint8_t> pixels;
};

// Factors are picture size over window size in units of 1/16384, rounded down: 1505 / 1000 gives
// 24657, while 360 / 720 gives 8192. Shrinking beyond 1.505 and empty pictures are dropped but
// still return Success; only an unsupported format returns an error.
TEST_F(XvPicture, FormatsAndScaleFactorsDecideWhatIsShown) {
    struct Case {
        const char* what;
        int image;
        short width, height, drw_w, drw_h;
        int result;
        int scaleX, scaleY;  // 0: nothing sent
    } cases[] = {
        {"YUY2 1:1", FOURCC_YUY2, 720, 576, 720, 576, Success, 16384, 16384},
        {"RV16 1:1", FOURCC_RV16, 320, 240, 320, 240, Success, 16384, 16384},
        {"enlarged twice", FOURCC_YUY2, 360, 288, 720, 576, Success, 8192, 8192},
        {"shrunk to half", FOURCC_YUY2, 720, 576, 360, 288, Success, 0, 0},
        {"just within 1.505", FOURCC_YUY2, 1505, 2, 1000, 2, Success, 24657, 16384},
        {"just beyond 1.505", FOURCC_YUY2, 1506, 2, 1000, 2, Success, 0, 0},
        {"empty picture", FOURCC_YUY2, 0, 2, 100, 2, Success, 0, 0},
        {"YV12", FOURCC_YV12, 320, 240, 320, 240, BadMatch, 0, 0},
        {"I420", FOURCC_I420, 320, 240, 320, 240, BadMatch, 0, 0},
    };
    startWithAdaptor();
    for (const Case& c : cases) {
        // Clears the transfers and the log, so what is checked next belongs to this case alone.
        forget();
        EXPECT_EQ(put(c.image, c.width, c.height, c.drw_w, c.drw_h), c.result) << c.what;
        const std::vector<SentBlock> sent = sentBlocks();
        if (!c.scaleX) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].scaleX, c.scaleX) << c.what;
        EXPECT_EQ(sent[0].scaleY, c.scaleY) << c.what;
        // The picture goes out at its own size and the overlay does the enlarging: 360 x 288 shown
        // at 720 x 576 sends 360 * 288 * 2 = 207360 bytes.
        EXPECT_EQ(sent[0].length, uint32_t(c.width * c.height * 2)) << c.what;
    }
    // Two formats are refused, yet the count is 1, because the log was cleared before the last
    // case.
    EXPECT_EQ(logged("PutImage: no supported video format\n"), 1);
    EXPECT_EQ(logged("overflow"), 0);
}

// A window side of 0 has to be caught before it is used as a divisor. All three calls return
// Success and the log is not cleared between them, hence the count of 3.
TEST_F(XvPicture, OverflowingOrZeroWindowIsAnAssertion) {
    startWithAdaptor();
    EXPECT_EQ(put(FOURCC_YUY2, 8, 2, 1, 2), Success);  // factor 131072
    EXPECT_EQ(put(FOURCC_YUY2, 8, 2, 0, 2), Success);
    EXPECT_EQ(put(FOURCC_YUY2, 8, 2, 8, 0), Success);
    EXPECT_EQ(logged("KVQ: PutImage: ASSERTION: scaling factor overflow\n"), 3);
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(XvPicture, ShowsInTheCentredWindowWithTheAdaptorsColourKey) {
    startWithAdaptor(mode(700, 400));  // 800 x 600 mode, offset (50, 100)
    answer.value = 0x0102FE;
    // The window position is relative to the desktop, so the centring offset is added: 50 + 10 =
    // 60 from the left and 100 + 20 = 120 from the top.
    put(FOURCC_YUY2, 320, 240, 320, 240, 10, 20);
    EXPECT_EQ(answer.atom, MakeAtom("XV_COLORKEY", 11, FALSE));
    EXPECT_EQ(answer.data, &driverPortData);
    EXPECT_EQ(logged("PutImage: colorkey modified to 102fe\n"), 1);
    EXPECT_EQ(dongle->colorKey, 0x0102FE);
    const emu::Overlay overlay = device.overlay();
    EXPECT_TRUE(overlay.on);
    EXPECT_TRUE(overlay.keyed);
    // The key is held lowest byte first: 0x0102FE becomes FE, 02, 01.
    EXPECT_EQ(overlay.key, (std::array<uint8_t, 3>{0xFE, 0x02, 0x01}));
    EXPECT_EQ(overlay.left, 60);
    EXPECT_EQ(overlay.top, 120);
    // Right and bottom are the last pixel shown, not one past it, hence 319 for a width of 320.
    EXPECT_EQ(overlay.right, 60 + 319);
    EXPECT_EQ(overlay.bottom, 120 + 239);
    // The same key again is not logged again; the next picture goes to the
    // other buffer.
    const int shown = overlay.shownBuffer;
    put(FOURCC_YUY2, 320, 240, 320, 240, 10, 20);
    EXPECT_EQ(logged("colorkey modified"), 1);
    EXPECT_NE(device.overlay().shownBuffer, shown);
}

// A window partly past the mode's right or bottom edge shows its visible
// part, with the picture's part that the overlay scales into it; a window
// wholly off the mode switches the overlay off, so no old window stays.
TEST_F(XvPicture, WindowPartlyOffTheModeShowsItsVisiblePart) {
    startWithAdaptor();  // 1024 x 768
    struct Case {
        const char* what;
        short drw_x, drw_y;
        int right, bottom;
    } cases[] = {
        {"past the right edge", 900, 100, 1023, 100 + 239},
        {"past the bottom edge", 100, 700, 100 + 319, 767},
        {"past both", 1000, 760, 1023, 767},
    };
    for (const Case& c : cases) {
        // At x = 900 the window would end at 900 + 319 = 1219 and is cut to the last column, 1023.
        // The left and top edges stay where they were asked for.
        put(FOURCC_YUY2, 320, 240, 320, 240, c.drw_x, c.drw_y);
        const emu::Overlay overlay = device.overlay();
        EXPECT_TRUE(overlay.on) << c.what;
        EXPECT_EQ(overlay.left, c.drw_x) << c.what;
        EXPECT_EQ(overlay.top, c.drw_y) << c.what;
        EXPECT_EQ(overlay.right, c.right) << c.what;
        EXPECT_EQ(overlay.bottom, c.bottom) << c.what;
    }
    forget();
    // Column 1030 lies past the last one, 1023. The overlay is still on from the loop above, so
    // this call has something to switch off.
    put(FOURCC_YUY2, 320, 240, 320, 240, 1030, 100);
    EXPECT_FALSE(device.overlay().on);
    // Off already: the next picture off the mode sends nothing.
    forget();
    put(FOURCC_YUY2, 320, 240, 320, 240, 1030, 100);
    EXPECT_TRUE(emu::transfers().empty());
}

// The cropped picture holds the picture's visible columns and lines: a
// 2:1 enlarged window past the right edge by 100 pixels leaves out the
// picture's last 50 columns.
TEST_F(XvPicture, CroppedPictureIsThePartScaledIntoTheVisibleWindow) {
    startWithAdaptor();
    pixels.assign(size_t(160) * 120 * 2, 0);
    for (size_t line = 0; line < 120; ++line)
        for (size_t column = 0; column < 160; ++column) pixels[(line * 160 + column) * 2] = uint8_t(column);
    dongle->PutImage(dongle, xf86Screens[0], 0, 0, 804, 100, 160, 120, 320, 240, FOURCC_YUY2, pixels.data(), 160, 120,
                     FALSE, nullptr, &driverPortData, nullptr);
    const std::vector<SentBlock> sent = sentBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].w, 110);  // picture columns
    EXPECT_EQ(sent[0].h, 120);
    EXPECT_EQ(sent[0].length, 110u * 120 * 2);
    EXPECT_EQ(device.overlay().right, 1023);
}

// PutImage stops before sending when the key cannot be read, and reports the failure only in the
// log; the caller still gets Success.
TEST_F(XvPicture, UnreadableColourKeyShowsNothing) {
    startWithAdaptor();
    answer.result = BadMatch;
    EXPECT_EQ(put(FOURCC_YUY2, 320, 240, 320, 240), Success);
    EXPECT_EQ(logged("KVQ: PutImage: ASSERTION: GetPortAttribute\n"), 1);
    EXPECT_TRUE(emu::transfers().empty());
}

TEST_F(XvPicture, FailedOverlayClosesTheHandle) {
    startWithAdaptor();
    emu::Fault fault;
    fault.action = emu::FaultAction::Unplug;
    fault.endpoint = 2;
    emu::schedule(device, fault);
    // The caller gets Success even though the dongle went away during the transfer. The loss shows
    // in the log, in the unavailable flag and in the closed handle.
    EXPECT_EQ(put(FOURCC_YUY2, 320, 240, 320, 240), Success);
    EXPECT_EQ(logged("PutImage: xv ioctl error\n"), 1);
    EXPECT_EQ(dongle->unavailable, 1);
    EXPECT_FALSE(handleOpen());
    // Pictures do not wait for a re-attach: each one fails on the closed handle.
    put(FOURCC_YUY2, 320, 240, 320, 240);
    // The log was not cleared, so 2 means one error from each picture.
    EXPECT_EQ(logged("PutImage: xv ioctl error\n"), 2);
}

}  // namespace
