// Keeps the core library non-empty while its modules are being written.
namespace {
[[maybe_unused]] int core_anchor = 0;
}
