// SPDX-License-Identifier: MIT
// ravixctl as a person runs it: over the emulator (ravixctl --emulate runs the
// emulated build next to it) and without any dongle.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dongle/zv_ioctl.h"
#include "emu/Image.h"
#include "tests/support/emu_fixture.h"
#include "tools/dongle_modes.h"
#include "tools/edid.h"
#include "tools/pattern.h"

namespace {

struct Outcome {
    bool signalled = false;
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tempPath(const std::string& name) {
    // Unique per test process: other builds may run this test at the same time.
    return ::testing::TempDir() + "ravixctl_" + std::to_string(getpid()) + "_" + name;
}

// Runs ravixctl with the arguments (and environment settings before them).
Outcome ravixctl(const std::string& args, const std::string& environment = "") {
    const std::string out = tempPath("stdout"), err = tempPath("stderr");
    const std::string command = "env " + environment + " " RAVIXCTL " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    Outcome r;
    r.signalled = WIFSIGNALED(raw) || (WIFEXITED(raw) && WEXITSTATUS(raw) >= 128);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

bool oneErrorLine(const std::string& err) {
    return err.rfind("ravixctl: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

// An error line, optionally followed by one hint line.
bool errorWithHint(const std::string& err) {
    const size_t first = err.find('\n');
    if (first == std::string::npos) return false;
    return oneErrorLine(err.substr(0, first + 1)) &&
           (first + 1 == err.size() ||
            (err.compare(first + 1, 16, "ravixctl: hint: ") == 0 && oneErrorLine(err.substr(first + 1))));
}

// Runs a command over the emulator and loads the monitor picture it left.
emu::Image screenshot(const std::string& command) {
    const std::string png = tempPath("screenshot.png");
    std::remove(png.c_str());
    const Outcome r = ravixctl("--emulate --screenshot " + png + " " + command);
    EXPECT_EQ(r.status, 0) << r.err;
    emu::Image image;
    EXPECT_TRUE(emu::loadPng(png, image)) << command;
    return image;
}

TEST(Ravixctl, PatternFillsTheFrame) {
    const emu::Image image = screenshot("pattern 22");
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const pattern::Rgb want = pattern::barsAt(x, y, 1024, 768);
            const emu::Rgb got = image.at(x, y);
            wrong += got.r != want.r || got.g != want.g || got.b != want.b;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Ravixctl, OverlayShowsItsPictureInTheMiddle) {
    const emu::Image image = screenshot("overlay 0");
    ASSERT_EQ(image.width, 640);
    // A 320 x 240 window at (160, 120); its first band is the 75 % grey.
    const emu::Rgb inside = image.at(320, 125), outside = image.at(10, 10);
    EXPECT_NEAR(inside.r, 191, 4);
    EXPECT_NEAR(inside.g, 191, 4);
    EXPECT_NEAR(inside.b, 191, 4);
    EXPECT_EQ(outside, (emu::Rgb{0, 0, 0}));
}

TEST(Ravixctl, EdidIsDecoded) {
    emu::reset();
    const std::array<uint8_t, 512> block = emu::plug().edid();
    edid::Info info;
    ASSERT_TRUE(edid::decode(block.data(), block.size(), &info));
    const Outcome r = ravixctl("--emulate edid");
    ASSERT_EQ(r.status, 0) << r.err;
    // The decoded block, then a warning for each mode outside the monitor's
    // range limits.
    std::string expected = edid::describe(info);
    for (const std::string& line : dongle_modes::outsideRange(info.rangeLimits))
        expected += "warning: the monitor cannot show " + line + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(r.out.find("checksum: valid\n"), std::string::npos);
    EXPECT_NE(r.out.find("range limits: 56-76 Hz"), std::string::npos);
    EXPECT_NE(r.out.find("warning: the monitor cannot show 1920x1080"), std::string::npos);

    const Outcome raw = ravixctl("--emulate edid --raw");
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(raw.out, edid::hexDump(block.data(), block.size()));
}

TEST(Ravixctl, ModesAndVersionNeedNoDongle) {
    const Outcome modes = ravixctl("modes", "RAVIX_EMU_DEVICES=0");
    EXPECT_EQ(modes.status, 0) << modes.err;
    EXPECT_EQ(modes.out, dongle_modes::table());
    const Outcome version = ravixctl("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ravixctl " RAVIX_VERSION "\n");
    const Outcome set = ravixctl("--emulate setmode 22");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "mode 22: 1024x768, 32 bits per pixel, 60.00 Hz\n");
}

// Installed alone (no emulated build beside it), ravixctl has no --emulate.
TEST(Ravixctl, InstalledWithoutTheEmulator) {
    const std::string dir = tempPath("installed");
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir " + dir + " && cp " RAVIXCTL " " + dir).c_str()), 0);
    const std::string program = dir + "/ravixctl";
    auto run = [&program](const std::string& args) {
        const std::string out = tempPath("installed.out"), err = tempPath("installed.err");
        const int raw = std::system((program + " " + args + " >" + out + " 2>" + err).c_str());
        return Outcome{false, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    };
    const Outcome usage = run("--help");
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out.find("emulat"), std::string::npos) << usage.out;
    const Outcome emulate = run("--emulate probe");
    EXPECT_EQ(emulate.status, 2);
    EXPECT_EQ(emulate.err, "ravixctl: unknown option --emulate\n");
    std::system(("rm -rf " + dir).c_str());
}

// (type, endpoint, bytes) of each record of a usbmon capture.
struct Packet {
    char type;
    uint8_t endpoint;
    Bytes data;
    bool operator==(const Packet& o) const { return type == o.type && endpoint == o.endpoint && data == o.data; }
};

std::vector<Packet> readPcap(const std::string& path) {
    const std::string file = slurp(path);
    std::vector<Packet> packets;
    size_t at = 24;  // global header
    while (at + 16 <= file.size()) {
        uint32_t captured;
        memcpy(&captured, file.data() + at + 8, 4);
        const uint8_t* rec = reinterpret_cast<const uint8_t*>(file.data()) + at + 16;
        if (at + 16 + captured > file.size() || captured < 64) break;
        packets.push_back(Packet{char(rec[8]), rec[10], Bytes(rec + 64, rec + captured)});
        at += 16 + captured;
    }
    return packets;
}

// The traffic of the same session in this process, claim, mode set and
// release, as the capture holds it: OUT data at submission, IN data at
// completion.
std::vector<Packet> expectedModeSetSession() {
    emu::reset();
    emu::plug();
    zv_init();
    zv::setSleepFunction(recordSleep);
    zv_handle* h = zv_new_device();
    emu::clearTransfers();
    EXPECT_EQ(zv_find_dongle(h), 1);
    zv_command c = zvSetModeCommand(0);
    EXPECT_EQ(zv_ioctl(h, 0, &c), 0);
    zv_close(h);
    std::vector<Packet> packets;
    for (const emu::TransferRecord& t : emu::transfers()) {
        const bool in = t.direction == emu::Direction::In;
        packets.push_back(Packet{'S', t.endpoint, in ? Bytes() : t.data});
        packets.push_back(Packet{'C', t.endpoint, in ? t.data : Bytes()});
    }
    dropAllRecords();
    zv::setSleepFunction(nullptr);
    return packets;
}

TEST(Ravixctl, CaptureHoldsTheWholeSessionFromClaimToRelease) {
    const std::string pcap = tempPath("setmode.pcap");
    const Outcome r = ravixctl("--emulate --capture " + pcap + " setmode 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Packet> got = readPcap(pcap);
    const std::vector<Packet> want = expectedModeSetSession();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == want[i]) << "record " << i << ": " << got[i].type << " ep " << int(got[i].endpoint) << " "
                                       << hexText(got[i].data);
}

TEST(Ravixctl, FaultsGiveDistinctExitCodes) {
    struct {
        const char* name;
        const char* faults;
        const char* command;
        int status;
        const char* output;  // expected in stdout ("" for an error)
        const char* error;   // expected in stderr
    } const cases[] = {
        {"kernel driver", "kernel-driver=vgadrv", "probe", 0, "kernel driver: vgadrv detached\n", ""},
        {"plain probe", "", "probe", 0,
         "dongle at 0-0 (bus position - device position, as the X server's log counts)\n"
         "USB ids: 0711:5a31\ndevice node: /dev/bus/usb/001/002\n"
         "kernel driver: none was attached\nclaimed: yes\nchip id: 0x4a\n",
         ""},
        {"cannot open", "open-fails", "probe", 4, "",
         "cannot open the dongle at /dev/bus/usb/001/002 (0-0): Permission denied\n"
         "ravixctl: hint: this user may not write the device node: the udev rule"},
        {"opened for reading only", "set-config-error=EPERM", "probe", 5, "",
         "cannot claim the dongle at /dev/bus/usb/001/002 (0-0): Operation not permitted\n"
         "ravixctl: hint: this user may not write the device node"},
        {"claim refused", "claim-error=EBUSY", "probe", 5, "",
         "cannot claim the dongle at /dev/bus/usb/001/002 (0-0): Device or resource busy\n"
         "ravixctl: hint: another program holds the dongle"},
        {"held by a program", "kernel-driver=usbfs", "probe", 5, "",
         "interface 0 is held by another program (usbfs)\nravixctl: hint: another program"},
        {"mode set lost", "error=EIO:ep=3:calls=5:sticky", "setmode 0", 6, "", "mode 0 could not"},
        {"EDID lost", "error=EIO:ep=1:calls=1:sticky", "edid", 6, "", "EDID read failed"},
    };
    for (const auto& c : cases) {
        const Outcome r = ravixctl(std::string("--emulate ") + c.command, std::string("RAVIX_EMU_FAULTS=") + c.faults);
        EXPECT_FALSE(r.signalled) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find(c.output), std::string::npos) << c.name << ": " << r.out;
        } else {
            EXPECT_TRUE(errorWithHint(r.err)) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
        }
    }
}

TEST(Ravixctl, MissingDongle) {
    const Outcome emulated = ravixctl("--emulate probe", "RAVIX_EMU_DEVICES=0");
    EXPECT_EQ(emulated.status, 3);
    EXPECT_EQ(emulated.err, "ravixctl: no dongle found (USB vendor 0x0711)\n");

    // Real USB on a machine without the dongle: a clear error, never a crash.
    const Outcome real = ravixctl("probe");
    EXPECT_FALSE(real.signalled);
    EXPECT_TRUE(real.status == 3 || real.status == 4 || real.status == 5) << real.status;
    EXPECT_TRUE(oneErrorLine(real.err)) << real.err;
}

TEST(Ravixctl, BadArguments) {
    for (const char* args :
         {"", "frobnicate", "setmode", "setmode 42", "setmode 256", "setmode 1x", "pattern -1", "probe extra",
          "--capture", "--capture m.pcap setmode 0", "--bogus probe", "edid --hex", "edid --raw more", "modes 1"}) {
        const Outcome r = ravixctl(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(oneErrorLine(r.err)) << args << ": " << r.err;
    }
    const Outcome help = ravixctl("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: ravixctl", 0), 0u);
}

}  // namespace
