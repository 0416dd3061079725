// Rate limits: a burst, then a refusal with the wait, refill over time, addresses apart, a bounded table.
#include "board/rate_limit.h"

#include <gtest/gtest.h>

namespace {

TEST(RateLimit, ABurstThenOneTokenPerInterval)
{
    RateLimit limit(2.0, 3.0); // two a second, three at once
    int retry = 0;
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(limit.take("10.0.0.1", 100.0, &retry)) << i;
    EXPECT_FALSE(limit.take("10.0.0.1", 100.0, &retry));
    EXPECT_EQ(retry, 1);
    EXPECT_TRUE(limit.take("10.0.0.2", 100.0, &retry));  // another address has its own bucket
    EXPECT_FALSE(limit.take("10.0.0.1", 100.4, &retry)); // 0.8 of a token
    EXPECT_TRUE(limit.take("10.0.0.1", 100.5, &retry));
    EXPECT_TRUE(limit.take("10.0.0.1", 200.0, &retry)); // refilled, but never beyond the burst
    EXPECT_TRUE(limit.take("10.0.0.1", 200.0, &retry));
    EXPECT_TRUE(limit.take("10.0.0.1", 200.0, &retry));
    EXPECT_FALSE(limit.take("10.0.0.1", 200.0, &retry));
}

TEST(RateLimit, TheWaitIsWholeSecondsUntilTheNextToken)
{
    RateLimit slow(0.1, 1.0); // one every ten seconds
    int retry = 0;
    EXPECT_TRUE(slow.take("a", 0.0, &retry));
    EXPECT_FALSE(slow.take("a", 0.0, &retry));
    EXPECT_EQ(retry, 10);
    EXPECT_FALSE(slow.take("a", 7.5, &retry));
    EXPECT_EQ(retry, 3);
}

TEST(RateLimit, ManyAddressesKeepTheTableBounded)
{
    RateLimit limit(1.0, 5.0);
    int retry = 0;
    for (size_t i = 0; i < RATE_LIMIT_MAX_ADDRESSES * 3; i++)
        ASSERT_TRUE(limit.take("addr" + std::to_string(i), double(i) * 1e-6, &retry));
    EXPECT_LE(limit.addresses(), RATE_LIMIT_MAX_ADDRESSES);
    // A busy address seen lately keeps its empty bucket.
    for (int i = 0; i < 5; i++)
        limit.take("busy", 1.0, &retry);
    EXPECT_FALSE(limit.take("busy", 1.0, &retry));
}

} // namespace
