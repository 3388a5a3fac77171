// The network side of q-news: listeners, connections (C++20 coroutines over
// Asio, TLS from the start or after STARTTLS), the connection limits and
// timeouts, and the orderly stop on SIGTERM and SIGINT.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/ssl/context.hpp>
#include <asio/awaitable.hpp>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "news/session.h"
#include "news/settings.h"

namespace news {

// A listening address that cannot be opened; what() names it and the reason.
class ListenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Server {
 public:
  Server(asio::io_context& io, const Limits& limits, asio::ssl::context* tls, LogFn log);
  ~Server();

  // Opens the listeners ("ADDRESS:PORT"); throws ListenError.
  void Listen(const std::vector<std::string>& plain, const std::vector<std::string>& tls);
  // Takes connections until SIGTERM or SIGINT; the io_context's run()
  // returns once every connection has ended.
  void Start(Services& services);
  // What Start listens on, for the log.
  std::vector<std::string> Addresses() const;

 private:
  struct Connection;
  struct Listener {
    asio::ip::tcp::acceptor acceptor;
    bool tls;
  };

  asio::awaitable<void> Accept(Listener& listener);
  asio::awaitable<void> Serve(std::shared_ptr<Connection> connection, bool tls);
  asio::awaitable<void> Converse(Connection& connection, bool tls);
  asio::awaitable<void> Watch(std::shared_ptr<Connection> connection);
  void Stop(int signal);
  void Forget(const std::shared_ptr<Connection>& connection);

  asio::io_context& io_;
  Limits limits_;
  asio::ssl::context* tls_;
  LogFn log_;
  Services* services_ = nullptr;
  asio::signal_set signals_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::set<std::shared_ptr<Connection>> connections_;
  std::map<std::string, int> per_host_;
  bool stopping_ = false;
};

}  // namespace news
