// Faults the soak and the random-input runs found, each kept as one plain case.
#include "tests/soak/MirrorRig.h"

namespace {

int colourKey(ScrnInfoPtr, Atom, INT32* value, pointer) {
    *value = 0x0000FF00;
    return Success;
}

class Found : public testing::Test {
protected:
    void SetUp() override {
        driver.GetPortAttribute = colourKey;
        portPrivate.DevPriv.ptr = &portData;
        port.devPriv.ptr = &portPrivate;
        adaptor.nPorts = 1;
        adaptor.pPorts = &port;
        adaptor.devPriv.ptr = &driver;
    }
    void TearDown() override { mirror.stop(); }

    // An RV16 picture of one colour, shown 1:1 in a window at (x, y).
    int showVideo(short x, short y, short w, short h, uint16_t rgb565) {
        std::vector<uint8_t> picture;
        for (int i = 0; i < w * h; ++i) picture.insert(picture.end(), {uint8_t(rgb565), uint8_t(rgb565 >> 8)});
        RavixDongle* d = mirror.dongle;
        d->xvAdaptor = &adaptor;
        return d->PutImage(d, xf86Screens[0], 0, 0, x, y, w, h, w, h, FOURCC_RV16, picture.data(), w, h, FALSE,
                           nullptr, &portData, nullptr);
    }

    rig::MirrorRig mirror;

private:
    XvAdaptorRecPrivate driver{};
    XvPortRecPrivate portPrivate{};
    XvPortRec port{};
    XvAdaptorRec adaptor{};
    int portData = 0;
};

// The overlay engine reads each window line from the buffer line above it; a window on the
// screen's top line had its first line written before overlay buffer 1, into the frame's last
// line, so the desktop's bottom line showed video. Both buffers, in turn.
TEST_F(Found, VideoOnTheTopLineLeavesTheDesktopsBottomLineAlone) {
    for (const auto& size : {std::pair<int, int>{640, 480}, {1360, 768}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        mirror.start(rig::MirrorRig::mode(size.first, size.second));
        mirror.fill(rig::rect(100, 0, 64, 16), 0x0000FF00);  // the colour key: the overlay shows here
        for (uint16_t colour : {uint16_t(0xF800), uint16_t(0x001F)}) {
            ASSERT_EQ(showVideo(100, 0, 64, 16, colour), Success);
            EXPECT_EQ(mirror.pictureDifference(), "");
            const emu::Image monitor = mirror.device.monitor();
            EXPECT_EQ(monitor.at(100, 0), rig::MirrorRig::colourOf16(colour));
            EXPECT_EQ(monitor.at(163, 15), rig::MirrorRig::colourOf16(colour));
        }
        mirror.stop();
    }
}

}  // namespace
