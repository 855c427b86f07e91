// SPDX-License-Identifier: MIT
// Xv: the adaptor records as an Xv screen holds them, the colour key port
// attribute, PutImage and StopVideo recorded (and PutImage painting the
// colour key where the video shows), requests going through the screen's
// current adaptor list and driver functions.
#include "draw_fixture.h"

namespace {

using x15host::XvCall;

class Xv : public DrawTest {
protected:
    // Two adaptors: a texture-like one that refuses colour keys, then an
    // overlay with two ports.
    void startXv() {
        // The small mode lets a test compare the whole screen as a picture.
        x15host::Config c;
        c.modeWidth = 16;
        c.modeHeight = 8;
        c.xv = true;
        x15host::XvAdaptorConfig texture;
        texture.name = "textured video";
        texture.images = {FOURCC_YUY2, FOURCC_YV12};
        texture.acceptsColorKey = false;
        x15host::XvAdaptorConfig overlay;
        overlay.name = "overlay";
        // The order matters: the record test expects YV12 at index 0 and YUY2 at index 1.
        overlay.images = {FOURCC_YV12, FOURCC_YUY2, FOURCC_I420, FOURCC_RV16};
        overlay.ports = 2;
        // The place in this list is the adaptor number used in the requests, 0 for the texture and
        // 1 for the overlay.
        c.xvAdaptors = {texture, overlay};
        startWith(c);
        // Tests count the recorded calls from zero, so anything logged during start-up is dropped.
        x15host::clearXvCalls();
    }
    // Looks up the record under Xv's own screen key. It is the live record and not a copy: a
    // change made through it affects later requests.
    static XvScreenPtr xvScreen() {
        return static_cast<XvScreenPtr>(dixLookupPrivate(&screen()->devPrivates, XvGetScreenKey()));
    }
    // An 8 x 4 picture shown unscaled at 1,1 of the drawable. Tests change the adaptor and the
    // image format to provoke refusals.
    static x15host::XvPutImageArgs video(int adaptor, int image = FOURCC_YUY2) {
        // The arguments hold only a raw pointer to the pixels, so the buffer is static to outlive
        // this call. All requests share it.
        static std::vector<unsigned char> buf(x15host::xvImageSize(FOURCC_YUY2, 8, 4));
        x15host::XvPutImageArgs a;
        a.adaptor = adaptor;
        a.srcW = 8, a.srcH = 4, a.width = 8, a.height = 4;
        a.drwX = 1, a.drwY = 1, a.drwW = 8, a.drwH = 4;
        a.image = image;
        a.buf = buf.data();
        return a;
    }
};

TEST_F(Xv, AdaptorRecordsLeadToTheDriver) {
    startXv();
    XvScreenPtr xv = xvScreen();
    ASSERT_NE(xv, nullptr);
    ASSERT_EQ(xv->nAdaptors, 2);
    XvAdaptorPtr overlay = &xv->pAdaptors[1];
    EXPECT_STREQ(overlay->name, "overlay");
    ASSERT_EQ(overlay->nImages, 4);
    EXPECT_EQ(overlay->pImages[1].id, FOURCC_YUY2);
    EXPECT_EQ(overlay->pImages[0].num_planes, 3) << "YV12 is planar";
    EXPECT_EQ(overlay->nPorts, 2);
    // The server's adaptor and port records each lead to a driver record through devPriv. The
    // port's driver record points back to its adaptor's, and its DevPriv holds the data that the
    // driver functions expect.
    auto* driver = static_cast<XvAdaptorRecPrivatePtr>(overlay->devPriv.ptr);
    auto* port = static_cast<XvPortRecPrivatePtr>(overlay->pPorts[1].devPriv.ptr);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->AdaptorRec, driver);
    EXPECT_EQ(port->pScrn, xf86Screens[0]);
    // The driver's functions take the port's own data.
    INT32 key = -1;
    // Calls the driver directly, without the request layer. 11 is the length of the attribute's
    // name, and TRUE creates the atom if it does not exist yet.
    EXPECT_EQ(driver->GetPortAttribute(xf86Screens[0], MakeAtom("XV_COLORKEY", 11, TRUE), &key, port->DevPriv.ptr),
              Success);
    EXPECT_EQ(key, 0x0000FE);
    ASSERT_EQ(x15host::xvCalls().size(), 1u);
    // The call named no adaptor or port; the port data passed in was enough for the record to show
    // adaptor 1, port 1.
    EXPECT_EQ(x15host::xvCalls()[0].adaptor, 1);
    EXPECT_EQ(x15host::xvCalls()[0].port, 1);
}

TEST_F(Xv, ColourKeyAttribute) {
    startXv();
    struct Case {
        int adaptor;
        const char* attribute;
        int result;
    };
    for (const Case& k :
         std::vector<Case>{{0, "XV_COLORKEY", BadMatch}, {1, "XV_COLORKEY", Success}, {1, "XV_BRIGHTNESS", BadMatch}}) {
        SCOPED_TRACE(std::to_string(k.adaptor) + " " + k.attribute);
        x15host::clearXvCalls();
        EXPECT_EQ(x15host::xvSetPortAttribute(k.adaptor, 0, k.attribute, 0x123), k.result);
        INT32 value = 0;
        EXPECT_EQ(x15host::xvGetPortAttribute(k.adaptor, 0, k.attribute, &value), k.result);
        if (k.result == Success) {
            EXPECT_EQ(value, 0x123);
        }
        ASSERT_EQ(x15host::xvCalls().size(), 2u);
        EXPECT_EQ(x15host::xvCalls()[0].kind, XvCall::SetPortAttribute);
        EXPECT_EQ(x15host::xvCalls()[0].value, 0x123);
        EXPECT_EQ(x15host::xvCalls()[0].attribute, MakeAtom(k.attribute, unsigned(strlen(k.attribute)), FALSE));
        EXPECT_EQ(x15host::xvCalls()[1].kind, XvCall::GetPortAttribute);
    }
    INT32 other = 0;
    EXPECT_EQ(x15host::xvGetPortAttribute(1, 1, "XV_COLORKEY", &other), Success);
    EXPECT_EQ(other, 0x0000FE) << "each port keeps its own key";
}

// The driver gets the destination in screen coordinates and the window's
// visible part of it; it paints the colour key there.
TEST_F(Xv, PutImageIsRecordedAndPaintsTheColourKey) {
    startXv();
    WindowPtr w = x15host::createWindow(root(), 2, 1, 12, 6);
    WindowPtr above = x15host::createWindow(root(), 8, 0, 8, 8);
    x15host::mapWindow(w);
    x15host::mapWindow(above);
    x15host::xvSetPortAttribute(1, 0, "XV_COLORKEY", kGreen);
    x15host::clearXvCalls();
    const x15host::XvPutImageArgs a = video(1);
    ASSERT_EQ(x15host::xvPutImage(&w->drawable, a), Success);
    ASSERT_EQ(x15host::xvCalls().size(), 1u);
    const XvCall& c = x15host::xvCalls()[0];
    EXPECT_EQ(c.kind, XvCall::PutImage);
    EXPECT_EQ((std::vector<int>{c.drwX, c.drwY, c.drwW, c.drwH}), (std::vector<int>{3, 2, 8, 4}));
    EXPECT_EQ((std::vector<int>{c.srcW, c.srcH, c.width, c.height, c.image}),
              (std::vector<int>{8, 4, 8, 4, FOURCC_YUY2}));
    EXPECT_EQ(c.buf, a.buf);
    EXPECT_EQ(c.drawable, &w->drawable);
    ASSERT_EQ(c.clipBoxes.size(), 1u);
    EXPECT_EQ((std::vector<int>{c.clipBoxes[0].x1, c.clipBoxes[0].y1, c.clipBoxes[0].x2, c.clipBoxes[0].y2}),
              (std::vector<int>{3, 2, 8, 6}));
    EXPECT_EQ(screenPicture(kRGBW),
              (Picture{"................", "................", "...ggggg........", "...ggggg........",
                       "...ggggg........", "...ggggg........", "................", "................"}));

    // Told to fail, the driver says so and paints nothing.
    x15host::fillFramebuffer(0, 0, 16, 8, 0);
    x15host::xvAdaptorConfig(1).putImageResult = BadAlloc;
    EXPECT_EQ(x15host::xvPutImage(&w->drawable, a), BadAlloc);
    EXPECT_EQ(x15host::xvCalls().back().result, BadAlloc);
    EXPECT_EQ(screenPicture(), Picture(8, "................"));
}

TEST_F(Xv, RequestsTheLayersRefuse) {
    startXv();
    PixmapPtr pixmap = x15host::createPixmap(screen(), 8, 8);
    // Video goes to windows only, so a pixmap is refused.
    EXPECT_EQ(x15host::xvPutImage(&pixmap->drawable, video(1)), BadMatch);
    EXPECT_EQ(x15host::xvPutImage(&root()->drawable, video(0, FOURCC_I420)), BadMatch) << "not in its list";
    // The adaptors are 0 and 1, so 2 is one past the end, as is port 2 of the overlay in the next
    // request.
    EXPECT_EQ(x15host::xvPutImage(&root()->drawable, video(2)), BadValue);
    EXPECT_EQ(x15host::xvStopVideo(1, 2), BadValue);
    // An empty log shows that these requests were turned down before any driver function ran.
    EXPECT_TRUE(x15host::xvCalls().empty());
    // Freed while its screen still exists, before the restart below.
    x15host::destroyPixmap(pixmap);

    x15host::close();
    start(16, 8);
    EXPECT_EQ(x15host::xvPutImage(&root()->drawable, video(0)), BadRequest) << "no Xv on the screen";
}

// What a module does at start-up: narrow the list to one adaptor and wrap
// its driver functions. Requests then reach that adaptor through the
// wrappers.
TEST_F(Xv, RequestsFollowTheCurrentListAndDriverFunctions) {
    startXv();
    XvScreenPtr xv = xvScreen();
    xv->pAdaptors = &xv->pAdaptors[1];
    xv->nAdaptors = 1;
    auto* driver = static_cast<XvAdaptorRecPrivatePtr>(xv->pAdaptors[0].devPriv.ptr);
    static PutImageFuncPtr putImage;
    static StopVideoFuncPtr stopVideo;
    static int wrapped;
    wrapped = 0;
    putImage = driver->PutImage;
    stopVideo = driver->StopVideo;
    driver->PutImage = [](ScrnInfoPtr s, short a, short b, short c, short d, short e, short f, short g, short h, int id,
                          unsigned char* buf, short w, short ht, Bool sync, RegionPtr clip, pointer data,
                          DrawablePtr draw) {
        ++wrapped;
        return putImage(s, a, b, c, d, e, f, g, h, id, buf, w, ht, sync, clip, data, draw);
    };
    driver->StopVideo = [](ScrnInfoPtr s, pointer data, Bool exit) {
        ++wrapped;
        stopVideo(s, data, exit);
    };
    ASSERT_EQ(x15host::xvPutImage(&root()->drawable, video(0)), Success);
    ASSERT_EQ(x15host::xvStopVideo(0, 0, true), Success);
    EXPECT_EQ(wrapped, 2);
    ASSERT_EQ(x15host::xvCalls().size(), 2u);
    EXPECT_EQ(x15host::xvCalls()[0].adaptor, 1) << "the overlay, first in the narrowed list";
    EXPECT_EQ(x15host::xvCalls()[1].kind, XvCall::StopVideo);
    EXPECT_TRUE(x15host::xvCalls()[1].exit);
}

}  // namespace
