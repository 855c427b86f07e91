// SPDX-License-Identifier: MIT
// The in-memory transfer log, the usbmon capture file and the wire model.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "EmuTestSupport.h"

namespace emutest {
namespace {

using CaptureTest = DongleTest;

TEST_F(CaptureTest, LogHoldsOneRecordPerCall) {
    emu::clearTransfers();
    ASSERT_EQ(write(3, registerRead(0xFC01)), 3);
    Bytes answer;
    ASSERT_EQ(read(answer, 1), 1);
    EXPECT_EQ(read(answer, 1), -ETIMEDOUT);

    std::vector<emu::TransferRecord> log = emu::transfers();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].endpoint, 0x03);
    EXPECT_EQ(log[0].direction, emu::Direction::Out);
    EXPECT_EQ(log[0].data, (Bytes{0x05, 0x01, 0xFC}));
    EXPECT_EQ(log[0].result, 3);
    EXPECT_EQ(log[1].endpoint, 0x81);
    EXPECT_EQ(log[1].direction, emu::Direction::In);
    EXPECT_EQ(log[1].data, Bytes{0x4A});
    EXPECT_EQ(log[2].result, -ETIMEDOUT);
    EXPECT_TRUE(log[2].data.empty());
    EXPECT_EQ(log[2].device, dongle.id());
}

TEST_F(CaptureTest, LogKeepsTheNewestRecordsWithinItsBudget) {
    emu::clearTransfers();
    emu::setLogBudget(12);
    for (uint8_t v = 0; v < 4; ++v) ASSERT_EQ(write(3, registerWrite(0xFC10, v)), 6);
    std::vector<emu::TransferRecord> log = emu::transfers();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].data.back(), 3);
    EXPECT_EQ(emu::droppedTransfers(), 2u);
}

// Reads the records of a usbmon pcap: (64-byte header, data) pairs.
struct Record {
    uint8_t header[64];
    Bytes data;
    char type() const { return char(header[8]); }
    uint8_t endpoint() const { return header[10]; }
    uint64_t id() const {
        uint64_t v;
        std::memcpy(&v, header, 8);
        return v;
    }
    int32_t status() const {
        int32_t v;
        std::memcpy(&v, header + 28, 4);
        return v;
    }
    uint32_t length() const {
        uint32_t v;
        std::memcpy(&v, header + 32, 4);
        return v;
    }
};

std::vector<Record> readPcap(const std::string& path, uint32_t* linkType) {
    std::ifstream in(path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Record> records;
    if (file.size() < 24) return records;
    std::memcpy(linkType, &file[20], 4);
    size_t pos = 24;
    while (pos + 16 <= file.size()) {
        uint32_t captured;
        std::memcpy(&captured, &file[pos + 8], 4);
        Record r;
        std::memcpy(r.header, &file[pos + 16], 64);
        r.data.assign(file.begin() + long(pos + 16 + 64), file.begin() + long(pos + 16 + captured));
        records.push_back(r);
        pos += 16 + captured;
    }
    return records;
}

class PcapTest : public DongleTest {
protected:
    void SetUp() override {
        DongleTest::SetUp();
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        path = ::testing::TempDir() + "emu_" + test + ".pcap";  // tests may run side by side
        ASSERT_TRUE(emu::startPcap(path));
        ASSERT_EQ(write(3, registerWrite(0xFCB0, 0x20)), 6);
        ASSERT_EQ(write(3, registerRead(0xFCB0)), 3);
        Bytes answer;
        ASSERT_EQ(read(answer, 1), 1);
        dongle.unplug();
        EXPECT_EQ(write(2, Bytes(21, 0x11)), -ENODEV);
        emu::stopPcap();
    }
    void TearDown() override {
        unlink(path.c_str());
        DongleTest::TearDown();
    }
    std::string path;
};

TEST_F(PcapTest, SubmissionCarriesOutDataCompletionCarriesInData) {
    uint32_t linkType = 0;
    std::vector<Record> r = readPcap(path, &linkType);
    EXPECT_EQ(linkType, 220u);
    ASSERT_EQ(r.size(), 8u) << "two records per call";
    struct Expected {
        char type;
        uint8_t endpoint;
        int32_t status;
        uint32_t length;
        Bytes data;
    };
    const Expected expected[] = {
        {'S', 0x03, -EINPROGRESS, 6, {0x02, 0x00, 0x01, 0xFC, 0xB0, 0x20}},
        {'C', 0x03, 0, 6, {}},
        {'S', 0x03, -EINPROGRESS, 3, {0x05, 0xB0, 0xFC}},
        {'C', 0x03, 0, 3, {}},
        {'S', 0x81, -EINPROGRESS, 1, {}},
        {'C', 0x81, 0, 1, {0x20}},
        {'S', 0x02, -EINPROGRESS, 21, Bytes(21, 0x11)},
        {'C', 0x02, -ENODEV, 0, {}},
    };
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].type(), expected[i].type);
        EXPECT_EQ(r[i].endpoint(), expected[i].endpoint);
        EXPECT_EQ(r[i].status(), expected[i].status);
        EXPECT_EQ(r[i].length(), expected[i].length);
        EXPECT_EQ(r[i].data, expected[i].data);
        EXPECT_EQ(r[i].header[9], 3) << "bulk";
        EXPECT_EQ(r[i].id(), r[i & ~size_t(1)].id()) << "completion has its submission's id";
    }
}

TEST_F(PcapTest, TsharkListsTheRecords) {
    if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark is not installed";
    std::string out = path + ".txt";
    std::string command = "tshark -r '" + path + "' > '" + out + "' 2>/dev/null";
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(out.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    int records = 0;
    for (size_t at = text.find("URB_BULK"); at != std::string::npos; at = text.find("URB_BULK", at + 1)) ++records;
    EXPECT_EQ(records, 8) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
}

using WireTest = DongleTest;

TEST_F(WireTest, InstantByDefaultTimedInWholePackets) {
    ASSERT_EQ(write(3, registerWrite(0xFC10, 1)), 6);
    EXPECT_EQ(emu::wireTimeNs(), 0u);

    emu::Wire w;
    w.timed = true;
    emu::setWire(w);
    emu::resetWireTime();
    ASSERT_EQ(write(3, registerWrite(0xFC10, 1)), 6);  // one packet
    ASSERT_EQ(write(2, Bytes(1025, 0)), 1025);         // three packets
    uint64_t one = uint64_t(512 / emu::kBulkBytesPerSecond * 1e9);
    uint64_t three = uint64_t(3 * 512 / emu::kBulkBytesPerSecond * 1e9);
    EXPECT_EQ(emu::wireTimeNs(), one + three);
}

TEST_F(WireTest, NullSinkAcceptsDataWithoutDecodingIt) {
    emu::Wire w;
    w.nullSink = true;
    emu::setWire(w);
    transfer({0, 1, 1, 1, 1, 0x4000, 0x4000, 0x0E, 4}, {9, 9, 9, 0});
    EXPECT_EQ(dongle.pixel(0), (emu::Rgb{0, 0, 0}));
    EXPECT_EQ(dongle.stats().transfersDone, 1u) << "the stream is still followed";
    ASSERT_EQ(write(3, registerWrite(0xFC10, 1)), 6);
    EXPECT_EQ(dongle.reg(0xFC10), 1) << "registers still work";
}

}  // namespace
}  // namespace emutest
