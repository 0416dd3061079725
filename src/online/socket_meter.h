#pragma once
// How much a TCP connection has brought in, as the kernel counts it: lets the client's watchdog end
// an answer that floods in faster than any reader of it can refuse it.
#include <cstdint>

// Bytes the TCP socket `fd` has received so far; 0 when the kernel cannot tell.
uint64_t socket_meter_received(int fd);
