// SPDX-License-Identifier: MIT
// A program that knows only the real libusb 0.1 (-lusb). Run with the
// stand-in preloaded it must find and talk to the emulated dongle.
//   preload_probe probe   find, open, claim, write and read back a register, read the EDID
//   preload_probe serve   also show a 64 x 48 red picture, print "ready", then keep
//                         writing a register until the dongle is unplugged
#include <unistd.h>
#include <usb.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int fail(const char* what) {
    std::printf("FAIL %s: %s\n", what, usb_strerror());
    return 1;
}

int send(usb_dev_handle* h, int ep, const std::vector<unsigned char>& m) {
    return usb_bulk_write(h, ep, reinterpret_cast<const char*>(m.data()), int(m.size()), 1000);
}

std::vector<unsigned char> writeRegister(unsigned address, unsigned char value) {
    return {0x02, 0x00, 0x01, (unsigned char)(address >> 8), (unsigned char)address, value};
}

}  // namespace

int main(int argc, char** argv) {
    bool serve = argc > 1 && !std::strcmp(argv[1], "serve");
    usb_init();
    usb_find_busses();
    usb_find_devices();
    struct usb_device* dongle = nullptr;
    int busIndex = 0, devIndex = 0;
    for (usb_bus* bus = usb_get_busses(); bus && !dongle; bus = bus->next, ++busIndex) {
        devIndex = 0;
        for (struct usb_device* d = bus->devices; d; d = d->next, ++devIndex)
            if (d->descriptor.idVendor == 0x0711) {
                dongle = d;
                break;
            }
    }
    if (!dongle) return fail("no dongle on the bus");
    std::printf("dongle at %d-%d\n", busIndex - 1, devIndex);
    usb_dev_handle* h = usb_open(dongle);
    if (!h) return fail("usb_open");
    if (usb_set_configuration(h, 1) < 0) return fail("usb_set_configuration");
    if (usb_claim_interface(h, 0) < 0) return fail("usb_claim_interface");

    if (send(h, 3, writeRegister(0xFCA3, 0x86)) != 6) return fail("register write");
    if (send(h, 3, {0x05, 0xA3, 0xFC}) != 3) return fail("read request");
    char value = 0;
    if (usb_bulk_read(h, 1, &value, 1, 1000) != 1 || (unsigned char)value != 0x86) return fail("register read");
    if (send(h, 3, {0x23, 0x00, 0x00, 0x00}) != 4) return fail("EDID request");
    unsigned char edid[512];
    if (usb_bulk_read(h, 1, reinterpret_cast<char*>(edid), 512, 1000) != 512 || edid[1] != 0xFF)
        return fail("EDID read");

    if (serve) {
        // 64 x 48 at 32 bits, all red.
        if (send(h, 3, {0x04, 0x0A, 0x00, 0x36, 64, 0x37, 0, 0x38, 48, 0x39, 0, 0x34, 0x0E}) != 13)
            return fail("format list");
        const unsigned length = 64 * 48 * 4;
        std::vector<unsigned char> header{0x11,
                                          0,
                                          0,
                                          0,
                                          0,
                                          64,
                                          0,
                                          48,
                                          0,
                                          64,
                                          0,
                                          48,
                                          0,
                                          0x00,
                                          0x40,
                                          0x00,
                                          0x40,
                                          0x0E,
                                          (unsigned char)length,
                                          (unsigned char)(length >> 8),
                                          0};
        std::vector<unsigned char> pixels;
        for (unsigned i = 0; i < 64 * 48; ++i) pixels.insert(pixels.end(), {0x00, 0x00, 0xFF, 0x00});
        if (send(h, 2, header) != 21 || send(h, 2, pixels) != int(length)) return fail("transfer");
        std::printf("ready\n");
        std::fflush(stdout);
        for (int i = 0; i < 1200; ++i) {  // until unplugged, at most about a minute
            int r = send(h, 3, writeRegister(0xFC10, 0x01));
            if (r == -ENODEV) {
                std::printf("unplugged: %s\n", usb_strerror());
                usb_close(h);
                return 0;
            }
            if (r != 6) return fail("register write while serving");
            usleep(50000);
        }
        return fail("never unplugged");
    }
    usb_release_interface(h, 0);
    usb_close(h);
    std::printf("ok\n");
    return 0;
}
