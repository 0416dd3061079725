#include "level.h"

#include <algorithm>
#include <cmath>

namespace {

// Peaks stay below this after the encoder has had its way (it overshoots by a few tenths of a dB).
constexpr float CEILING = 0.78f; // -2.2 dBFS

// Turns the gain down smoothly around every peak above the ceiling, looking a few milliseconds ahead
// and back; the gain at each sample never exceeds what that sample itself needs.
void limit(Wave& w)
{
    const size_t reach = 64, smooth = 32;
    std::vector<float> need(w.size()), hold(w.size());
    for (size_t i = 0; i < w.size(); i++)
        need[i] = std::min(1.0f, CEILING / std::max(std::fabs(w[i]), 1e-9f));
    for (size_t i = 0; i < w.size(); i++) {
        size_t from = i >= reach ? i - reach : 0, to = std::min(w.size(), i + reach + 1);
        hold[i] = *std::min_element(need.begin() + static_cast<long>(from), need.begin() + static_cast<long>(to));
    }
    for (size_t i = 0; i < w.size(); i++) {
        size_t from = i >= smooth ? i - smooth : 0, to = std::min(w.size(), i + smooth + 1);
        float sum = 0;
        for (size_t j = from; j < to; j++)
            sum += hold[j];
        w[i] *= sum / static_cast<float>(to - from);
    }
}

} // namespace

void level_set(Wave& w, double loudness)
{
    // Limiting takes a little loudness away; a few rounds of gain and limiting settle on the target.
    for (int round = 0; round < 4; round++) {
        double now = level_loudness(w.data(), w.size(), SYNTH_RATE);
        if (std::fabs(now - loudness) < 0.1)
            break;
        float gain = static_cast<float>(std::pow(10.0, (loudness - now) / 20));
        for (float& v : w)
            v *= gain;
        limit(w);
    }
}

double level_loudness(const float* samples, size_t count, int rate)
{
    size_t window = std::min(count, static_cast<size_t>(rate * 2 / 5));
    if (window == 0)
        return -200;
    double sum = 0, best = 0;
    for (size_t i = 0; i < count; i++) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i >= window)
            sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        if (i + 1 >= window)
            best = std::max(best, sum);
    }
    return 10 * std::log10(std::max(best / static_cast<double>(window), 1e-20));
}
