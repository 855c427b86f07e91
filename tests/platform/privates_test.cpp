// SPDX-License-Identifier: MIT
// Privates: keys with and without reserved storage, per object.
#include "host_fixture.h"

namespace {

int keyA, keyB, keyC;

class PrivatesTest : public HostTest {};

// A key requested with a size gives every object its own zeroed storage of
// that size, whose address the lookup returns; the largest request counts.
TEST_F(PrivatesTest, SizedKeyLooksUpItsStorage) {
    start();
    for (unsigned size : {8u, 24u}) {
        ASSERT_TRUE(dixRequestPrivate(&keyA, size));
        PrivateRec* first = nullptr;
        PrivateRec* second = nullptr;
        auto* a = static_cast<unsigned char*>(dixLookupPrivate(&first, &keyA));
        auto* b = static_cast<unsigned char*>(dixLookupPrivate(&second, &keyA));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        for (unsigned i = 0; i < size; ++i) EXPECT_EQ(a[i], 0) << i;
        a[size - 1] = 0x5A;
        EXPECT_EQ(dixLookupPrivate(&first, &keyA), a);
        EXPECT_EQ(b[size - 1], 0);
        dixFreePrivates(first);
        dixFreePrivates(second);
    }
    ASSERT_TRUE(dixRequestPrivate(&keyA, 4));  // smaller than before: 24 bytes stay
    PrivateRec* obj = nullptr;
    auto* p = static_cast<unsigned char*>(dixLookupPrivate(&obj, &keyA));
    p[23] = 1;
    dixFreePrivates(obj);
}

TEST_F(PrivatesTest, UnsizedKeyHoldsWhatIsSet) {
    start();
    ASSERT_TRUE(dixRequestPrivate(&keyB, 0));
    PrivateRec* obj = nullptr;
    EXPECT_EQ(dixLookupPrivate(&obj, &keyB), nullptr);
    int value = 0;
    ASSERT_TRUE(dixSetPrivate(&obj, &keyB, &value));
    EXPECT_EQ(dixLookupPrivate(&obj, &keyB), &value);
    EXPECT_EQ(*dixLookupPrivateAddr(&obj, &keyB), &value);
    // A key never requested works as an unsized one, independent of the others.
    EXPECT_EQ(dixLookupPrivate(&obj, &keyC), nullptr);
    ASSERT_TRUE(dixSetPrivate(&obj, &keyC, &keyC));
    EXPECT_EQ(dixLookupPrivate(&obj, &keyB), &value);
    dixFreePrivates(obj);

    // The screen's own privates work the same way.
    ScreenPtr s = x15host::screen();
    ASSERT_TRUE(dixSetPrivate(&s->devPrivates, &keyB, &value));
    EXPECT_EQ(dixLookupPrivate(&s->devPrivates, &keyB), &value);
}

TEST_F(PrivatesTest, FaultsRefuseRequestsAndSets) {
    start();
    x15host::faults().requestPrivate = true;
    EXPECT_FALSE(dixRequestPrivate(&keyA, 8));
    x15host::faults().setPrivate = true;
    PrivateRec* obj = nullptr;
    EXPECT_FALSE(dixSetPrivate(&obj, &keyB, &keyB));
    dixFreePrivates(obj);
}

}  // namespace
