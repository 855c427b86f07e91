// SPDX-License-Identifier: MIT
// The X video extension's screen record, present on the screens when the
// configuration asks for Xv, with the configured adaptors and the driver
// functions an overlay driver has: the colour key as a port attribute,
// PutImage (which paints the colour key where the video shows) and
// StopVideo. Every driver call is recorded.
#include <memory>

#include "scoped_region.h"
#include "state.h"
#include "x15host/xv.h"

// Builds Xv adaptor records from the configuration and supplies driver functions that log their
// calls. setupXv() fills a screen's adaptors and hangs the screen record on the screen's private
// under XvGetScreenKey(). Requests reach the host functions through the private record's function
// pointers and hand back a HostPort as opaque data; its indices lead to the adaptor's
// configuration. Each driver function appends an XvCall to one shared log, which xvCalls() exposes
// and clearXvCalls() empties. Because ports, privates and adaptors point at each other, their
// storage must not move once linked.
static int xvScreenKeyStorage;

// The variable's address serves as the key; its value is not used.
extern "C" DevPrivateKey XvGetScreenKey(void) { return &xvScreenKeyStorage; }

namespace x15host {
namespace {

struct HostPort {
    // Indices rather than pointers: adaptorOf() uses screen and adaptor to find the HostAdaptor
    // again from the opaque port pointer.
    int screen, adaptor, port;
    INT32 colorKey;
};

// One adaptor with the records the Xv layers keep for it. Its vectors are
// sized once, so the addresses handed out stay put.
struct HostAdaptor {
    // A copy of the configured entry, handed out by reference from xvAdaptorConfig(). The driver
    // functions read it on each call, so a change to acceptsColorKey, putImageResult or
    // paintsColorKey takes effect at once.
    XvAdaptorConfig config;
    std::string name;
    XvAdaptorRecPrivate priv{};
    std::vector<XvImageRec> images;
    std::vector<XvPortRec> ports;
    std::vector<XvPortRecPrivate> portPrivs;
    std::vector<HostPort> portData;
};

struct XvScreenData {
    std::vector<XvAdaptorRec> adaptors;  // the array the screen record lists
    // Held by pointer so that a HostAdaptor keeps its address when the vector grows; XvAdaptorRec
    // entries point at its name and priv.
    std::vector<std::unique_ptr<HostAdaptor>> host;
};

std::vector<XvScreenData>& screens() {
    static std::vector<XvScreenData> s;
    return s;
}

std::vector<XvCall>& calls() {
    static std::vector<XvCall> c;
    return c;
}

// 11 is the length of the name without its terminating zero.
Atom colorKeyAtom() { return MakeAtom("XV_COLORKEY", 11, TRUE); }

HostAdaptor& adaptorOf(const HostPort* p) { return *screens()[size_t(p->screen)].host[size_t(p->adaptor)]; }

// The returned reference is into the log vector and is good only until the next call is recorded
// or the log is cleared.
XvCall& record(XvCall::Kind kind, const HostPort* p) {
    calls().emplace_back();
    XvCall& c = calls().back();
    c.kind = kind;
    c.adaptor = p->adaptor;
    c.port = p->port;
    return c;
}

int hostSetPortAttribute(ScrnInfoPtr, Atom attribute, INT32 value, pointer data) {
    auto* p = static_cast<HostPort*>(data);
    XvCall& c = record(XvCall::SetPortAttribute, p);
    c.attribute = attribute;
    c.value = value;
    // The result starts as a refusal and turns to Success only for the colour key on an adaptor
    // that accepts it. The call is logged either way.
    c.result = BadMatch;
    if (attribute == colorKeyAtom() && adaptorOf(p).config.acceptsColorKey) {
        p->colorKey = value;
        c.result = Success;
    }
    return c.result;
}

int hostGetPortAttribute(ScrnInfoPtr, Atom attribute, INT32* value, pointer data) {
    auto* p = static_cast<HostPort*>(data);
    XvCall& c = record(XvCall::GetPortAttribute, p);
    c.attribute = attribute;
    c.result = BadMatch;
    if (attribute == colorKeyAtom() && adaptorOf(p).config.acceptsColorKey) {
        *value = c.value = p->colorKey;
        c.result = Success;
    }
    return c.result;
}

int hostPutImage(ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x, short drw_y, short src_w, short src_h,
                 short drw_w, short drw_h, int image, unsigned char* buf, short width, short height, Bool sync,
                 RegionPtr clipBoxes, pointer data, DrawablePtr pDraw) {
    auto* p = static_cast<HostPort*>(data);
    const XvAdaptorConfig& config = adaptorOf(p).config;
    XvCall& c = record(XvCall::PutImage, p);
    c.srcX = src_x, c.srcY = src_y, c.drwX = drw_x, c.drwY = drw_y;
    c.srcW = src_w, c.srcH = src_h, c.drwW = drw_w, c.drwH = drw_h;
    c.image = image, c.buf = buf, c.width = width, c.height = height, c.sync = sync;
    c.drawable = pDraw;
    // The result comes from the configuration, so a caller can make PutImage fail; the call is
    // still logged, but the colour key is then not painted.
    c.result = config.putImageResult;
    if (clipBoxes) {
        const BoxPtr boxes = REGION_RECTS(clipBoxes);
        // The boxes are copied because the region belongs to the caller. An empty region leaves
        // the logged list empty.
        if (REGION_NOTEMPTY(clipBoxes)) c.clipBoxes.assign(boxes, boxes + REGION_NUM_RECTS(clipBoxes));
    }
    // The overlay shows through the colour key: the driver keeps it painted
    // where the video is visible.
    if (c.result == Success && config.paintsColorKey && clipBoxes && pScrn && pScrn->pScreen)
        fillRegion(screenTarget(screenState(pScrn->pScreen)), clipBoxes, static_cast<uint32_t>(p->colorKey));
    return c.result;
}

void hostStopVideo(ScrnInfoPtr, pointer data, Bool exit) {
    XvCall& c = record(XvCall::StopVideo, static_cast<HostPort*>(data));
    c.exit = exit;
}

XvImageRec imageRecord(int id) {
    XvImageRec r{};
    r.id = id;
    // Spreads the id over the first four guid bytes, lowest byte first: 0x04030201 gives 1, 2, 3,
    // 4.
    for (int i = 0; i < 4; ++i) r.guid[i] = static_cast<char>(id >> (8 * i));
    r.byte_order = LSBFirst;
    r.type = id == FOURCC_RV16 ? 0 : 1;  // RGB or YUV
    r.bits_per_pixel = id == FOURCC_YV12 || id == FOURCC_I420 ? 12 : 16;
    r.format = id == FOURCC_YV12 || id == FOURCC_I420 ? 1 : 0;  // planar or packed
    r.num_planes = r.format ? 3 : 1;
    if (id == FOURCC_RV16) {
        r.depth = 16;
        r.red_mask = 0xF800;
        r.green_mask = 0x07E0;
        r.blue_mask = 0x001F;
    } else {
        r.y_sample_bits = r.u_sample_bits = r.v_sample_bits = 8;
        r.horz_y_period = 1;
        // One U and one V sample serve two pixels across. Planar formats also share them between
        // two rows, packed ones do not, which matches the 12 and 16 bits per pixel above.
        r.horz_u_period = r.horz_v_period = 2;
        r.vert_y_period = 1;
        r.vert_u_period = r.vert_v_period = r.format ? 2 : 1;
    }
    return r;
}

// a must already be at its final address, since each port stores a pointer to it. The vectors of h
// reach their full size before any address into them is taken. xf86Screens[screen] must be filled
// in beforehand, because its value is copied into each port's private.
void buildAdaptor(int screen, int index, const XvAdaptorConfig& config, HostAdaptor& h, XvAdaptorRec& a,
                  ScreenPtr pScreen) {
    h.config = config;
    h.name = config.name;
    h.priv.SetPortAttribute = hostSetPortAttribute;
    h.priv.GetPortAttribute = hostGetPortAttribute;
    h.priv.PutImage = hostPutImage;
    h.priv.StopVideo = hostStopVideo;
    for (int id : config.images) h.images.push_back(imageRecord(id));
    // A negative port count is treated as zero, which leaves pPorts null.
    const int nPorts = std::max(config.ports, 0);
    h.ports.resize(size_t(nPorts));
    h.portPrivs.resize(size_t(nPorts));
    h.portData.resize(size_t(nPorts));
    // Gives each adaptor a range of 0x100 port ids: port 2 of adaptor 1 becomes 0x300102.
    a.base_id = 0x300000u + 0x100u * unsigned(index);
    a.type = 0x12;  // input, image
    a.name = &h.name[0];
    a.nImages = static_cast<int>(h.images.size());
    a.pImages = h.images.empty() ? nullptr : h.images.data();
    a.nPorts = nPorts;
    a.pPorts = h.ports.empty() ? nullptr : h.ports.data();
    a.pScreen = pScreen;
    a.devPriv.ptr = &h.priv;
    for (int i = 0; i < nPorts; ++i) {
        h.portData[size_t(i)] = HostPort{screen, index, i, config.colorKey};
        XvPortRecPrivate& pp = h.portPrivs[size_t(i)];
        pp.pScrn = xf86Screens[screen];
        pp.AdaptorRec = &h.priv;
        pp.DevPriv.ptr = &h.portData[size_t(i)];
        XvPortRec& port = h.ports[size_t(i)];
        port.id = a.base_id + unsigned(i);
        port.pAdaptor = &a;
        port.devPriv.ptr = &pp;
    }
}

}  // namespace

void setupXv(ScreenState& s) {
    const int index = s.screen.myNum;
    // Growing the outer vector moves the XvScreenData entries, but their inner buffers stay where
    // they are, so pointers held by earlier screens remain good.
    if (screens().size() <= size_t(index)) screens().resize(size_t(index) + 1);
    XvScreenData& data = screens()[size_t(index)];
    const std::vector<XvAdaptorConfig>& configs = config().xvAdaptors;
    // All adaptor records are created before the loop, so the addresses passed to buildAdaptor()
    // do not change while it runs.
    data.adaptors.assign(configs.size(), XvAdaptorRec{});
    for (size_t i = 0; i < configs.size(); ++i) {
        data.host.push_back(std::make_unique<HostAdaptor>());
        buildAdaptor(index, int(i), configs[i], *data.host.back(), data.adaptors[i], &s.screen);
    }
    s.xvScreen.version = 2;
    s.xvScreen.revision = 2;
    s.xvScreen.nAdaptors = static_cast<int>(data.adaptors.size());
    s.xvScreen.pAdaptors = data.adaptors.empty() ? nullptr : data.adaptors.data();
    dixSetPrivate(&s.screen.devPrivates, XvGetScreenKey(), &s.xvScreen);
}

// Frees the adaptors that the screens' Xv records point to, so those records must not be used
// again until setupXv() has refilled them.
void resetXv() {
    screens().clear();
    calls().clear();
}

// Both lookups use at(), so an index out of range throws std::out_of_range.
XvAdaptorConfig& xvAdaptorConfig(int adaptor, int screen) {
    return screens().at(size_t(screen)).host.at(size_t(adaptor))->config;
}

const std::vector<XvCall>& xvCalls() { return calls(); }
void clearXvCalls() { calls().clear(); }

}  // namespace x15host
