// Per-address token buckets.
#include "board/rate_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

bool RateLimit::take(const std::string& address, double now, int* retry_after)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= RATE_LIMIT_MAX_ADDRESSES && buckets_.count(address) == 0)
        forget_full(now);
    Bucket& b = buckets_.emplace(address, Bucket{burst_, now}).first->second;
    b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    *retry_after = std::max(1, int(std::ceil((1.0 - b.tokens) / rate_)));
    return false;
}

std::size_t RateLimit::addresses()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return buckets_.size();
}

// A bucket that has refilled is the same as none: dropping it changes no answer. When every address
// is busy the oldest half goes, so the table never grows past its cap.
void RateLimit::forget_full(double now)
{
    for (auto it = buckets_.begin(); it != buckets_.end();)
        it = it->second.tokens + (now - it->second.at) * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    if (buckets_.size() < RATE_LIMIT_MAX_ADDRESSES)
        return;
    std::vector<double> times;
    for (const auto& kv : buckets_)
        times.push_back(kv.second.at);
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const double cut = times[times.size() / 2];
    for (auto it = buckets_.begin(); it != buckets_.end();)
        it = it->second.at <= cut ? buckets_.erase(it) : std::next(it);
}
