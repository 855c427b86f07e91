// SPDX-License-Identifier: MIT
// Frame transfers, the zero-filled frame clear and the overlay picture.
#include <cerrno>

#include "dongle/zv_stream.h"
#include "dongle/zv_transfer.h"
#include "dongle/zv_transport.h"
#include "modes/zv_modes.h"
#include "tests/support/emu_fixture.h"

namespace {

using Transfer = EmulatedDongle;

TEST_F(Transfer, BlockLandsAtItsAddress) {
    zv_device* d = attach();
    std::vector<uint8_t> pixels(28 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i);
    ASSERT_EQ(zvTransferBlock(d, 28, 2, 28, 2, 2, 0, 10, 20, 2400, 0x4000, 0x4000, pixels.data(), 0, 0), 0);
    const std::vector<Bytes> out = messages(2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(hexText(out[0]), "11 9E BB 00 00 1C 00 02 00 1C 00 02 00 00 40 00 40 0E E0 00 00");
    EXPECT_EQ(out[1], pixels);
    // 32-bit pixels (blue, green, red, unused) become 3-byte pixels at 48030.
    EXPECT_EQ(hexText(dongle.memory(48030, 6)), "00 01 02 04 05 06");
}

TEST_F(Transfer, LargeDataGoesOutAsOneContinuousStream) {
    zv_device* d = attach();
    // 1,572,864 bytes: pieces of 1 MiB and 512 KiB, each cut into 64 KiB calls.
    std::vector<uint8_t> pixels(1572864, 0x7F);
    ASSERT_EQ(zvTransferBlock(d, 512, 768, 512, 768, 2, 0, 0, 0, 3 * 512, 0x4000, 0x4000, pixels.data(), 0, 0), 0);
    const std::vector<int> calls = sizes(2);
    ASSERT_EQ(calls.size(), 25u);
    EXPECT_EQ(calls[0], 21);
    EXPECT_EQ(std::vector<int>(calls.begin() + 1, calls.end()), std::vector<int>(24, 65536));
    const Bytes header = messages(2)[0];
    EXPECT_EQ(hexText(Bytes(header.end() - 3, header.end())), "00 00 18");
    EXPECT_EQ(dongle.stats().transfersDone, 1u);
    EXPECT_EQ(dongle.pendingDataBytes(), 0u);
}

TEST_F(Transfer, HeaderOnlyWithoutData) {
    zv_device* d = attach();
    // Source width 0 announces no bytes.
    EXPECT_EQ(zvTransferBlock(d, 0, 2, 0, 2, 2, 0, 0, 0, 0, 0x4000, 0x4000, nullptr, 0, 0), 0);
    EXPECT_EQ(sizes(2), std::vector<int>{21});
}

TEST_F(Transfer, FrameClearOf640x480At8Bits) {
    zv_device* d = attach();
    dongle.fillMemory(0x55);
    EXPECT_EQ(zvTransferBlockData(d, 640, 480, 640, 480, 5, 0, 0, 0, 1920, 1, 1, 0, 0, 0), 1);
    const std::vector<Bytes> out = messages(2);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(hexText(out[0]), "11 00 00 00 00 80 02 E0 01 80 02 E0 01 00 40 00 40 00 00 B0 04");
    EXPECT_EQ(sizes(2), (std::vector<int>{21, 65536, 65536, 65536, 65536, 45056}));
    EXPECT_EQ(dongle.stats().transfersDone, 1u);
}

TEST_F(Transfer, ClearScaleFactors) {
    struct {
        int factor;
        const char* field;
    } const cases[] = {{1, "00 40"}, {2, "00 20"}, {4, "00 10"}, {8, "00 30"}, {3, "00 40"}};
    zv_device* d = attach();
    for (const auto& c : cases) {
        emu::clearTransfers();
        EXPECT_EQ(zvTransferBlockData(d, 8, 8, 8, 8, 2, 0, 0, 0, 24, c.factor, c.factor, 1, 0, 0), 1);
        const std::vector<Bytes> out = messages(2);
        ASSERT_EQ(out.size(), 1u) << c.factor;
        EXPECT_EQ(hexText(Bytes(out[0].begin() + 13, out[0].begin() + 15)), c.field) << c.factor;
        EXPECT_EQ(hexText(Bytes(out[0].begin() + 15, out[0].begin() + 17)), c.field) << c.factor;
    }
}

TEST_F(Transfer, DataPieceWithoutData) {
    zv_device* d = attach();
    EXPECT_EQ(zvZorvek_VGA_TX_Data(d, 0, nullptr), 0);
    EXPECT_EQ(zvZorvek_VGA_TX_Data(d, 77, nullptr), 77);
    EXPECT_TRUE(emu::transfers().empty());
}

class Overlay : public EmulatedDongle {
protected:
    // A 320 x 240 YUY2 picture at (100, 50) in a 640 x 480 mode.
    zv_device* prepare() {
        zv_device* d = attach();
        zvSetModeInfo(d, 0);
        picture.assign(320 * 240 * 2, 0x80);
        d->req_format = 4;
        d->req_src_width = d->req_dst_width = 320;
        d->req_src_height = d->req_dst_height = 240;
        d->req_x = 100;
        d->req_y = 50;
        d->req_data = picture.data();
        d->req_color_key = 0x0A0B0C;
        d->req_scale_x = d->req_scale_y = 0x4000;
        return d;
    }
    std::vector<uint8_t> picture;
};

TEST_F(Overlay, PicturesAlternateBetweenTheTwoBuffers) {
    zv_device* d = prepare();
    ASSERT_EQ(zvDoOverlay(d), 0);
    std::vector<Bytes> data = messages(2);
    ASSERT_FALSE(data.empty());
    // Address 1,015,980: buffer 1 at 921,600 plus the line above (100, 50).
    EXPECT_EQ(hexText(Bytes(data[0].begin(), data[0].begin() + 4)), "11 AC 80 0F");
    EXPECT_EQ(hexText(Bytes(data[0].end() - 3, data[0].end())), "00 58 02");  // 153,600 bytes
    std::vector<Bytes> lists = messages(3);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(hexText(lists[0]),
              "22 12 FB 70 0C FB 71 0B FB 72 0A "
              "FB 66 32 FB 67 00 FB 68 64 FB 69 00 FB 6A 21 FB 6B 01 FB 6C A3 FB 6D 01 "
              "FB 65 21 FB 62 00 FB 63 84 FB 64 03 FB 65 12 FB 6E 01 FB 60 03");
    EXPECT_EQ(d->overlay_toggle, 1);
    EXPECT_TRUE(dongle.overlay().on);
    EXPECT_TRUE(dongle.overlay().keyed);

    forget();
    ASSERT_EQ(zvDoOverlay(d), 0);
    data = messages(2);
    // Buffer 2 at 1,843,200: address 1,937,580; start 460,800.
    EXPECT_EQ(hexText(Bytes(data[0].begin(), data[0].begin() + 4)), "11 AC 90 1D");
    lists = messages(3);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(hexText(Bytes(lists[0].begin() + 35, lists[0].begin() + 50)),
              "FB 65 12 FB 62 00 FB 63 08 FB 64 07 FB 65 21");
    EXPECT_EQ(d->overlay_toggle, 0);
}

TEST_F(Overlay, FailedPhaseIsLoggedAndKeepsTheBuffer) {
    struct {
        const char* name;
        int endpoint;
        uint64_t callsFirst;
        const char* message;
        size_t lists;
    } const cases[] = {
        {"header", 2, 0, "KVQ: zvDoOverlay: overlay command phase error\n", 0},
        {"data", 2, 1, "KVQ: zvDoOverlay: overlay data phase error\n", 0},
        {"register list", 3, 0, "KVQ: zvDoOverlay: overlay command phase 2 error\n", 1},
    };
    for (const auto& c : cases) {
        SetUp();
        zv_device* d = prepare();
        failAfter(dongle, emu::FaultAction::Error, c.endpoint, c.callsFirst);
        EXPECT_NE(zvDoOverlay(d), 0) << c.name;
        EXPECT_EQ(x15host::logCount(c.message), 1) << c.name;
        EXPECT_EQ(messages(3).size(), c.lists) << c.name;
        EXPECT_EQ(d->overlay_toggle, 0) << c.name;
        TearDown();
    }
}

}  // namespace

namespace {

// Transfers gathered into one stream: the bytes zv_ioctl sends for each in
// turn, in calls of up to 1 MiB, a header never cut between two calls (the
// first transfer leaves 11 bytes of its call, too few for the next header).
TEST_F(Transfer, AStreamSendsTheSameBytesInFewerCalls) {
    zv_device* d = attach();
    d->pixel_format = 2;  // 32-bit pixels
    d->frame_width = 1024;
    std::vector<uint8_t> first(248 * 1057 * 4), second(8 * 8 * 4), third(1024 * 400 * 4);
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i * 7);
    for (size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(i * 3);
    for (size_t i = 0; i < third.size(); ++i) third[i] = uint8_t(i);
    const zv_command transfers[] = {
        zvTransferCommand(0, 0, 248, 1057, first.data()), zvTransferCommand(300, 10, 8, 8, second.data()),
        zvTransferCommand(0, 0, 0, 4, nullptr), zvTransferCommand(0, 100, 1024, 400, third.data())};
    auto stream = [] {
        Bytes all;
        for (const Bytes& m : messages(2)) all.insert(all.end(), m.begin(), m.end());
        return all;
    };
    for (zv_command c : transfers) ASSERT_EQ(zv_ioctl(d->handle, 0, &c), 0);
    const Bytes one = stream();
    forget();

    std::vector<uint8_t> buffer(zv::kStreamCallBytes);
    zv::TransferStream s(d->handle, buffer.data());
    for (const zv_command& c : transfers) ASSERT_EQ(s.add(c), 0);
    ASSERT_EQ(s.finish(), 0);
    EXPECT_EQ(stream(), one);
    const int firstCall = 21 + 248 * 1057 * 4;
    EXPECT_EQ(sizes(2),
              (std::vector<int>{firstCall, zv::kStreamCallBytes, int(one.size()) - firstCall - zv::kStreamCallBytes}));
}

}  // namespace
