#pragma once
// What the board has done since it started, counted for a monitoring system and written in the
// Prometheus text format: submissions by outcome, the time each check took, GIF renders, database
// errors and refused connections. Every count is safe to raise from any thread.
#include <cstddef>
#include <string>

// A submission answered with `status`, counted by its outcome: 201 accepted, 409 duplicate, 422
// refused (the game does not end as its header says), 400 malformed, 413 too_large, 408 too_slow, 429
// rate_limited, 503 busy, 500 error; any other status: other.
void metrics_count_submission(int status);
// A submitted game checked (played again and, when it holds, stored) in `seconds`.
void metrics_observe_verification(double seconds);
// A GIF asked for that had to be drawn: "rendered", "failed" or "busy" (others were being drawn).
void metrics_count_render(const char* result);
// A database call that failed.
void metrics_count_database_error();
// A connection the front turned away: it came too slowly or found the board full.
void metrics_count_connection_refused();

// What is sampled when the metrics are read.
struct MetricsGauges {
    std::size_t queue_depth;      // submissions waiting for a worker
    std::size_t open_connections; // connections the board holds
};
// Every series, each with its HELP and TYPE lines.
std::string metrics_text(const MetricsGauges& gauges);
// The Content-Type of metrics_text.
constexpr char METRICS_CONTENT_TYPE[] = "text/plain; version=0.0.4; charset=utf-8";
