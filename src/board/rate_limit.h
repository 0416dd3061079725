#pragma once
// Requests per client address: a bucket of `burst` tokens per address that refills at `per_second`.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    RateLimit(double per_second, double burst) : rate_(per_second), burst_(burst) {}
    // Takes a token for `address` at time `now` (seconds); false when its bucket is empty, with the
    // whole seconds until the next token in *retry_after.
    bool take(const std::string& address, double now, int* retry_after);
    // Addresses tracked; idle ones are forgotten once there are more than RATE_LIMIT_MAX_ADDRESSES.
    std::size_t addresses();

private:
    struct Bucket {
        double tokens;
        double at; // time of the last refill
    };
    void forget_full(double now);

    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

constexpr std::size_t RATE_LIMIT_MAX_ADDRESSES = 10000;
