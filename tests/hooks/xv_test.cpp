// SPDX-License-Identifier: MIT
// The Xv hand-off: which adaptor becomes the primary one, what clients see
// of the adaptors and images afterwards, and where pictures and stops go.
#include <array>
#include <cstring>

#include "hooks/XvHandOff.h"
#include "tests/hooks/HooksFixture.h"

namespace {

// Gives the host's Xv screen two made-up adaptors whose driver functions only count and record,
// then runs InitXV on them. InitXV offers each port a colour key; the port that accepts makes its
// adaptor the primary one, whose image list is narrowed and whose PutImage and StopVideo are
// wrapped. The tests then call those members as the Xv layer would and read from the shared record
// whether the driver, the dongle or both were reached. The last part checks that the screen's
// close undoes all of this, and that a screen without Xv is left alone.
XvImageRec image(int id, int tag) {
    XvImageRec i{};
    i.id = id;
    i.bits_per_pixel = tag;  // tells records of one id apart
    return i;
}

// What the adaptors' drivers and the dongle were asked.
struct Calls {
    std::vector<pointer> colorKeyAsked;  // port data of each SetPortAttribute
    // Starts at -1 because the value expected later is 0, which must not be mistaken for a port
    // that was never asked.
    int colorKeyValue = -1;
    Atom attribute = 0;
    int driverPictures = 0, donglePictures = 0, driverStops = 0;
    short dongleWidth = 0;
    // The one port data pointer that gets Success. Null matches none of the fixture's ports, so by
    // default each of them refuses.
    pointer acceptingPort = nullptr;
};
// At file scope because the driver functions below are plain functions with no way to the fixture;
// SetUp() resets it for each test.
Calls calls;

// Records the request before it answers, so refused ports show up in the list too.
int setPortAttribute(ScrnInfoPtr, Atom attribute, INT32 value, pointer data) {
    calls.colorKeyAsked.push_back(data);
    calls.attribute = attribute;
    calls.colorKeyValue = value;
    return data == calls.acceptingPort ? Success : BadMatch;
}
int driverPutImage(ScrnInfoPtr, short, short, short, short, short, short, short, short, int, unsigned char*, short,
                   short, Bool, RegionPtr, pointer, DrawablePtr) {
    ++calls.driverPictures;
    // A failure on purpose: when the wrapped call returns Success all the same, the result cannot
    // have come from here.
    return BadAlloc;  // the driver refuses the picture
}
void driverStopVideo(ScrnInfoPtr, pointer, Bool) { ++calls.driverStops; }
int donglePutImage(RavixDongle*, ScrnInfoPtr, short, short, short, short, short, short, short, short, int,
                   unsigned char*, short width, short, Bool, RegionPtr, pointer, DrawablePtr) {
    ++calls.donglePictures;
    calls.dongleWidth = width;
    return 0;
}

class XvHandOff : public HooksTest {
protected:
    static constexpr int kAdaptors = 2;

    void SetUp() override {
        HooksTest::SetUp();
        calls = Calls{};
        x15host::Config c = mode(1024, 768);
        c.xv = true;
        start(c);
        dongle->PutImage = donglePutImage;
        // The record the Xv layer keeps in the screen's privates. InitXV finds the adaptors
        // through it, so the fixture's arrays are hung in there below.
        xv = static_cast<XvScreenPtr>(dixLookupPrivate(&screen()->devPrivates, XvGetScreenKey()));
        const char* names[kAdaptors] = {"first", "second"};
        for (int i = 0; i < kAdaptors; ++i) {
            XvAdaptorRec& a = adaptors[size_t(i)];
            a.name = const_cast<char*>(names[i]);
            a.nPorts = 1;
            a.pPorts = &ports[size_t(i)];
            a.devPriv.ptr = &drivers[size_t(i)];
            a.pScreen = screen();
            // The way from a port to its driver's data has two steps: the port's devPriv leads to
            // the port private, and that one's DevPriv to portData. The address of portData[i] is
            // what SetPortAttribute receives, and it tells which adaptor was asked.
            ports[size_t(i)].devPriv.ptr = &portPrivates[size_t(i)];
            portPrivates[size_t(i)].DevPriv.ptr = &portData[size_t(i)];
            drivers[size_t(i)].SetPortAttribute = setPortAttribute;
            drivers[size_t(i)].PutImage = driverPutImage;
            drivers[size_t(i)].StopVideo = driverStopVideo;
            setImages(i, {image(FOURCC_YUY2, 16)});
        }
        xv->nAdaptors = kAdaptors;
        // From here the Xv screen points into the fixture's own arrays.
        xv->pAdaptors = adaptors.data();
        // The start has logged as well; cleared so that the counts in the tests cover their own
        // InitXV call alone.
        x15host::clearLog();
    }

    // The adaptor points into the stored vector, so pointer and count are taken only after the
    // list has been moved in. Changing images directly could leave pImages pointing at freed
    // memory.
    void setImages(int adaptor, std::vector<XvImageRec> list) {
        images[size_t(adaptor)] = std::move(list);
        adaptors[size_t(adaptor)].pImages = images[size_t(adaptor)].data();
        adaptors[size_t(adaptor)].nImages = int(images[size_t(adaptor)].size());
    }
    void secondAcceptsTheColorKey() { calls.acceptingPort = &portData[1]; }
    int putImage() {
        // YUY2 takes two bytes a pixel, so a 64 x 32 picture needs 64 * 32 * 2 = 4096 bytes.
        std::vector<unsigned char> buf(64 * 32 * 2);
        // Calls whatever the driver record holds at that moment: after a successful InitXV that is
        // the wrapper, not driverPutImage.
        return drivers[1].PutImage(xf86Screens[0], 0, 0, 10, 20, 64, 32, 64, 32, FOURCC_YUY2, buf.data(), 64, 32, FALSE,
                                   nullptr, &portData[1], nullptr);
    }

    XvScreenPtr xv = nullptr;
    std::array<XvAdaptorRec, kAdaptors> adaptors{};
    std::array<XvPortRec, kAdaptors> ports{};
    std::array<XvPortRecPrivate, kAdaptors> portPrivates{};
    std::array<XvAdaptorRecPrivate, kAdaptors> drivers{};
    std::array<int, kAdaptors> portData{};
    std::array<std::vector<XvImageRec>, kAdaptors> images;
};

TEST_F(XvHandOff, TheFirstAdaptorTakingAColourKeyIsThePrimaryOne) {
    secondAcceptsTheColorKey();
    // Any value but 0 will do, so that the 0 expected below must have been written by InitXV.
    dongle->colorKey = 0x123;
    InitXV(dongle, screen());
    // The first adaptor was asked and answered BadMatch before the second was tried.
    EXPECT_EQ(calls.colorKeyAsked, (std::vector<pointer>{&portData[0], &portData[1]}));
    // FALSE only looks the atom up without making it, so InitXV must have made it by then; 11 is
    // the length of the name.
    EXPECT_EQ(calls.attribute, MakeAtom("XV_COLORKEY", 11, FALSE));
    EXPECT_EQ(calls.colorKeyValue, 0);
    EXPECT_EQ(xv->nAdaptors, 1) << "clients see the primary adaptor alone";
    // The list is narrowed by pointing at the chosen element of the same array with a count of 1;
    // no adaptor is copied.
    EXPECT_EQ(xv->pAdaptors, &adaptors[1]);
    EXPECT_EQ(dongle->xvAdaptor, &adaptors[1]);
    EXPECT_EQ(dongle->colorKey, 0);
    EXPECT_EQ(logged("InitXV: 2 adaptor(s) for primary XVIDEO\n"), 1);
    EXPECT_EQ(logged("InitXV: primary xv overlay adaptor name: second\n"), 1);
    EXPECT_EQ(logged("InitXV: primary colorkey: 0\n"), 1);
    EXPECT_EQ(drivers[1].PutImage, ravixCloneXvPutImage);
    EXPECT_EQ(drivers[1].StopVideo, ravixCloneXvStopVideo);
    EXPECT_EQ(drivers[0].PutImage, driverPutImage) << "the other adaptor is left as it was";
}

struct ImageCase {
    const char* name;
    std::vector<XvImageRec> offered;
    std::vector<int> keptTags;  // empty: the list stays as offered
};
std::ostream& operator<<(std::ostream& os, const ImageCase& c) { return os << c.name; }

// The number given to each image marks its place in the offered list. In the second case the YUY2
// entries carry 2, 3 and 5, and these must remain in that order.
const ImageCase kImageCases[] = {
    {"OnlyYuy2Remains", {image(FOURCC_YUY2, 16), image(FOURCC_YV12, 12), image(FOURCC_I420, 12)}, {16}},
    {"MoreThanTwoYuy2AllFit",
     {image(FOURCC_YV12, 1), image(FOURCC_YUY2, 2), image(FOURCC_YUY2, 3), image(FOURCC_I420, 4),
      image(FOURCC_YUY2, 5)},
     {2, 3, 5}},
    {"WithoutYuy2TheListStays", {image(FOURCC_YV12, 12), image(FOURCC_I420, 12)}, {}},
};

class XvImages : public XvHandOff, public testing::WithParamInterface<ImageCase> {};

TEST_P(XvImages, NarrowToYuy2) {
    const ImageCase& c = GetParam();
    secondAcceptsTheColorKey();
    setImages(1, c.offered);
    InitXV(dongle, screen());
    // The driver's list, its full count and its two functions are kept here before the adaptor is
    // changed, whether or not the list is narrowed.
    EXPECT_EQ(gRavixExtXv.images, images[1].data());
    EXPECT_EQ(gRavixExtXv.count, int(c.offered.size()));
    EXPECT_EQ(gRavixExtXv.PutImage, driverPutImage);
    EXPECT_EQ(gRavixExtXv.StopVideo, driverStopVideo);
    EXPECT_EQ(drivers[1].PutImage, ravixCloneXvPutImage) << "wrapped in every case";
    EXPECT_EQ(xv->nAdaptors, 1);
    // No YUY2 was offered: the adaptor keeps its own list, and only the log tells of it.
    if (c.keptTags.empty()) {
        EXPECT_EQ(adaptors[1].pImages, images[1].data());
        EXPECT_EQ(adaptors[1].nImages, int(c.offered.size()));
        EXPECT_EQ(logged("InitXV: no available format for the primary xv images\n"), 1);
        return;
    }
    // Ends the test on a wrong count, as the loop below reads that many images.
    ASSERT_EQ(adaptors[1].nImages, int(c.keptTags.size()));
    for (size_t i = 0; i < c.keptTags.size(); ++i) {
        const XvImageRec& kept = adaptors[1].pImages[i];
        EXPECT_EQ(kept.id, FOURCC_YUY2);
        EXPECT_EQ(kept.bits_per_pixel, c.keptTags[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, XvImages, testing::ValuesIn(kImageCases),
                         [](const testing::TestParamInfo<ImageCase>& i) { return std::string(i.param.name); });

TEST_F(XvHandOff, APictureTheDriverRefusesStillReachesTheDongle) {
    secondAcceptsTheColorKey();
    InitXV(dongle, screen());
    // The driver returned BadAlloc, yet the client is told Success, and the picture was still
    // handed to the dongle.
    EXPECT_EQ(putImage(), Success);
    EXPECT_EQ(calls.driverPictures, 1);
    EXPECT_EQ(calls.donglePictures, 1);
    EXPECT_EQ(calls.dongleWidth, 64);
}

TEST_F(XvHandOff, StoppingReachesTheDriverOnly) {
    secondAcceptsTheColorKey();
    InitXV(dongle, screen());
    // Goes through the wrapper, which passes the stop on to the driver; no picture may go to the
    // dongle for it.
    drivers[1].StopVideo(xf86Screens[0], &portData[1], TRUE);
    EXPECT_EQ(calls.driverStops, 1);
    EXPECT_EQ(calls.donglePictures, 0);
}

TEST_F(XvHandOff, WithoutAColourKeyAdaptorNothingChanges) {
    // No port was set to accept, so both adaptors answer BadMatch and neither may be wrapped or
    // hidden.
    InitXV(dongle, screen());
    EXPECT_EQ(logged("InitXV: no primary xv overlay adpator existed\n"), 1);
    EXPECT_EQ(xv->nAdaptors, kAdaptors);
    EXPECT_EQ(drivers[0].PutImage, driverPutImage);
    EXPECT_EQ(drivers[1].PutImage, driverPutImage);
    EXPECT_EQ(dongle->xvAdaptor, nullptr);
}

// At the screen's close the Xv layer finds its records as it made them, to
// free them itself.
TEST_F(XvHandOff, TheScreensCloseGivesTheXvRecordsBack) {
    secondAcceptsTheColorKey();
    setImages(1, {image(FOURCC_YV12, 1), image(FOURCC_YUY2, 2)});
    InitXV(dongle, screen());
    // Shows that the list was narrowed from two images to one, so the two found after the close
    // have been put back.
    ASSERT_EQ(adaptors[1].nImages, 1);
    screen()->CloseScreen(0, screen());
    // The pointer must return from the second element to the start of the array: left where it
    // was, the Xv layer would free from the middle of its list.
    EXPECT_EQ(xv->pAdaptors, adaptors.data());
    EXPECT_EQ(xv->nAdaptors, kAdaptors);
    EXPECT_EQ(adaptors[1].pImages, images[1].data());
    EXPECT_EQ(adaptors[1].nImages, 2);
    EXPECT_EQ(drivers[1].PutImage, driverPutImage);
    EXPECT_EQ(drivers[1].StopVideo, driverStopVideo);
}

using NoXv = HooksTest;

TEST_F(NoXv, AScreenWithoutXvIsLeftAlone) {
    start();
    x15host::clearLog();
    InitXV(dongle, screen());
    EXPECT_EQ(logged("InitXV: no primary xv adpator existed\n"), 1);
    // One line in all: InitXV gives up right after that message.
    EXPECT_EQ(x15host::logLines().size(), 1u);
}

}  // namespace
