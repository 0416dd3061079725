#pragma once
// A fake leaderboard for the client's tests: an httplib server on a free loopback port.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "online/board_client.h"

using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

// An httplib server (HTTP, or HTTPS with the given certificate) on a free loopback port, answering
// every request with `answer`.
class FakeBoard {
public:
    explicit FakeBoard(Answer answer, const std::string& cert = "", const std::string& key = "")
        : server_(cert.empty() ? std::make_unique<httplib::Server>()
                               : std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())),
          scheme_(cert.empty() ? "http" : "https")
    {
        auto handler = [this, answer](const httplib::Request& req, httplib::Response& res) {
            requests++;
            answer(req, res);
        };
        server_->Get(".*", handler);
        server_->Post(".*", handler);
        port_ = server_->bind_to_any_port("127.0.0.1");
        // Bound, the port already takes connections into its backlog: no need to wait for the thread.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    ~FakeBoard()
    {
        server_->stop();
        thread_.join();
    }
    BoardServer server(const std::string& ca_file = "") const
    {
        return BoardServer{scheme_ + "://127.0.0.1:" + std::to_string(port_), ca_file};
    }
    std::atomic<int> requests{0};

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};
