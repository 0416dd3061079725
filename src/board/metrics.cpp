// The board's counters as plain atomics, one table per labelled series.
#include "board/metrics.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Each outcome pairs an answered status with its label. Its count is atomic so that any thread can
// raise it without a lock. The status-0 "other" entry must stay last, because outcome_of falls
// back to the final element.
struct Outcome {
    int status;
    const char* name;
    std::atomic<uint64_t> count;
};
// The order here is also the order of the outcome samples in metrics_text.
Outcome outcomes[] = {
    {201, "accepted", {0}},  {409, "duplicate", {0}}, {422, "refused", {0}},      {400, "malformed", {0}},
    {413, "too_large", {0}}, {408, "too_slow", {0}},  {429, "rate_limited", {0}}, {503, "busy", {0}},
    {500, "error", {0}},     {0, "other", {0}}, // last: every other status
};

struct Render {
    const char* result;
    std::atomic<uint64_t> count;
};
// metrics_count_render matches these strings exactly, so a result not listed here is counted
// nowhere.
Render renders[] = {{"rendered", {0}}, {"failed", {0}}, {"busy", {0}}};

// Upper bounds of the check-time buckets, in seconds: a check of a few minutes' game takes about a
// millisecond, a full queue of long games near a second.
constexpr double CHECK_BUCKETS[] = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
// Each bucket counts only the checks that fell into it. verification_histogram adds them up into
// cumulative counts. A check slower than 5 s falls into no bucket and shows only in the +Inf line,
// through check_count.
std::atomic<uint64_t> check_buckets[std::size(CHECK_BUCKETS)];
std::atomic<uint64_t> check_count{0};
// The total is kept in whole microseconds because an atomic integer can be added to directly.
// metrics_text divides by 1e6 to report seconds.
std::atomic<uint64_t> check_micros{0}; // sum of the checks' times

std::atomic<uint64_t> database_errors{0};
std::atomic<uint64_t> connections_refused{0};

// The lookup is a linear scan. A status with no entry, such as 404, lands on the last entry,
// "other".
Outcome& outcome_of(int status)
{
    for (Outcome& o : outcomes)
        if (o.status == status)
            return o;
    return outcomes[std::size(outcomes) - 1];
}

void head(std::string& text, const char* name, const char* type, const char* help)
{
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// %.17g prints enough digits to carry a double exactly. The braces are written only when there are
// labels.
void sample(std::string& text, const char* name, const std::string& labels, double value)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", value);
    text += std::string(name) + (labels.empty() ? "" : "{" + labels + "}") + " " + number + "\n";
}

void verification_histogram(std::string& text)
{
    constexpr char NAME[] = "krestal_board_verification_seconds";
    head(text, NAME, "histogram", "Time to play a submitted game again and store it.");
    // Prometheus buckets are cumulative. For checks of 0.0003 s and 0.002 s, le="0.0005" and
    // le="0.001" each show 1, and le="0.0025" and every later bucket show 2.
    uint64_t below = 0;
    char bound[32];
    for (std::size_t i = 0; i < std::size(CHECK_BUCKETS); i++) {
        below += check_buckets[i];
        std::snprintf(bound, sizeof bound, "%g", CHECK_BUCKETS[i]);
        sample(text, "krestal_board_verification_seconds_bucket", std::string("le=\"") + bound + "\"", double(below));
    }
    // The +Inf bucket is the total count, which also takes in checks above the last bound.
    sample(text, "krestal_board_verification_seconds_bucket", "le=\"+Inf\"", double(check_count));
    sample(text, "krestal_board_verification_seconds_sum", "", double(check_micros) / 1e6);
    sample(text, "krestal_board_verification_seconds_count", "", double(check_count));
}

} // namespace

void metrics_count_submission(int status) { outcome_of(status).count++; }

void metrics_observe_verification(double seconds)
{
    // This finds the first bound at or above the time. A check of 0.003 s passes 0.0005, 0.001 and
    // 0.0025 and stops at index 3 (0.005). A time exactly on a bound stays in that bucket,
    // matching le.
    std::size_t bucket = 0;
    while (bucket < std::size(CHECK_BUCKETS) && seconds > CHECK_BUCKETS[bucket])
        bucket++;
    // When bucket equals the table's size, the time is past 5 s and no bucket is raised.
    if (bucket < std::size(CHECK_BUCKETS))
        check_buckets[bucket]++;
    check_count++;
    // Fractions of a microsecond are dropped.
    check_micros += uint64_t(seconds * 1e6);
}

void metrics_count_render(const char* result)
{
    // Every entry is compared, so an unknown result string changes nothing.
    for (Render& r : renders)
        if (std::strcmp(r.result, result) == 0)
            r.count++;
}

void metrics_count_database_error() { database_errors++; }

void metrics_count_connection_refused() { connections_refused++; }

// The gauges are sampled by the caller at read time, while the counters are read here one by one.
std::string metrics_text(const MetricsGauges& gauges)
{
    std::string text;
    head(text, "krestal_board_submissions_total", "counter", "Submissions answered, by outcome.");
    for (const Outcome& o : outcomes)
        sample(text, "krestal_board_submissions_total", std::string("outcome=\"") + o.name + "\"", double(o.count));
    verification_histogram(text);
    head(text, "krestal_board_queue_depth", "gauge", "Submissions waiting for a worker.");
    sample(text, "krestal_board_queue_depth", "", double(gauges.queue_depth));
    head(text, "krestal_board_renders_total", "counter", "GIFs, videos and posters drawn on request, by result.");
    for (const Render& r : renders)
        sample(text, "krestal_board_renders_total", std::string("result=\"") + r.result + "\"", double(r.count));
    head(text, "krestal_board_database_errors_total", "counter", "Database calls that failed.");
    sample(text, "krestal_board_database_errors_total", "", double(database_errors));
    head(text, "krestal_board_open_connections", "gauge", "Connections the board holds.");
    sample(text, "krestal_board_open_connections", "", double(gauges.open_connections));
    head(text, "krestal_board_connections_refused_total", "counter",
         "Connections turned away: too slow, or the board or the address had too many.");
    sample(text, "krestal_board_connections_refused_total", "", double(connections_refused));
    return text;
}
