#include "news/server.h"

#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <csignal>

#include "news/command_line.h"
#include "news/line_splitter.h"

namespace news {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Server::Connection {
  Connection(tcp::socket s) : socket(std::move(s)), watchdog(socket.get_executor()) {}

  void Close() {
    asio::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    watchdog.cancel();
  }

  awaitable<std::size_t> ReadSome(asio::mutable_buffer buffer) {
    if (tls) co_return co_await tls->async_read_some(buffer, use_awaitable);
    co_return co_await socket.async_read_some(buffer, use_awaitable);
  }

  awaitable<void> Send(std::string_view text, std::chrono::seconds stall) {
    deadline = Clock::now() + stall;
    if (tls) {
      co_await asio::async_write(*tls, asio::buffer(text), use_awaitable);
    } else {
      co_await asio::async_write(socket, asio::buffer(text), use_awaitable);
    }
  }

  tcp::socket socket;
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls;
  asio::steady_timer watchdog;
  Clock::time_point deadline = Clock::now();
  std::string address;  // "host:port"
  std::string host;
  bool loopback = false;
  bool receiving = false;  // a POST is on its way: a stop waits for it
  bool timed_out = false;
  std::string summary;     // how the conversation went, for the closing log line
};

namespace {

bool IsLoopback(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback();
  }
  return address.is_loopback();
}

tcp::endpoint EndpointOf(const std::string& text) {
  std::string host;
  unsigned short port = 0;
  if (!SplitListen(text, host, port)) throw ListenError("\"" + text + "\" is no ADDRESS:PORT");
  asio::error_code error;
  const asio::ip::address address = asio::ip::make_address(host, error);
  if (error) throw ListenError("cannot listen on " + text + ": \"" + host + "\" is no IP address");
  return {address, port};
}

}  // namespace

Server::Server(asio::io_context& io, const Limits& limits, asio::ssl::context* tls, LogFn log)
    : io_(io), limits_(limits), tls_(tls), log_(std::move(log)), signals_(io, SIGTERM, SIGINT) {}

Server::~Server() = default;

void Server::Listen(const std::vector<std::string>& plain, const std::vector<std::string>& tls) {
  auto open = [&](const std::string& text, bool encrypted) {
    const tcp::endpoint endpoint = EndpointOf(text);
    auto listener = std::make_unique<Listener>(Listener{tcp::acceptor(io_), encrypted});
    asio::error_code error;
    listener->acceptor.open(endpoint.protocol(), error);
    if (!error) listener->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) listener->acceptor.bind(endpoint, error);
    if (!error) listener->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) throw ListenError("cannot listen on " + text + ": " + error.message());
    listeners_.push_back(std::move(listener));
  };
  for (const std::string& text : plain) open(text, false);
  for (const std::string& text : tls) open(text, true);
}

std::vector<std::string> Server::Addresses() const {
  std::vector<std::string> addresses;
  for (const auto& listener : listeners_) {
    asio::error_code error;
    const tcp::endpoint endpoint = listener->acceptor.local_endpoint(error);
    std::string host = endpoint.address().to_string();
    if (endpoint.address().is_v6()) host = "[" + host + "]";
    addresses.push_back(host + ":" + std::to_string(endpoint.port()) + (listener->tls ? " (TLS)" : ""));
  }
  return addresses;
}

void Server::Start(Services& services) {
  services_ = &services;
  for (auto& listener : listeners_) asio::co_spawn(io_, Accept(*listener), asio::detached);
  signals_.async_wait([this](const asio::error_code& error, int signal) {
    if (!error) Stop(signal);
  });
}

void Server::Stop(int signal) {
  log_(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
       (connections_.empty() ? "" : ", once the posts in progress are in"));
  stopping_ = true;
  for (auto& listener : listeners_) {
    asio::error_code ignored;
    listener->acceptor.close(ignored);
  }
  for (const auto& connection : connections_) {
    if (!connection->receiving) connection->Close();
  }
}

awaitable<void> Server::Accept(Listener& listener) {
  for (;;) {
    asio::error_code error;
    tcp::socket socket = co_await listener.acceptor.async_accept(asio::redirect_error(use_awaitable, error));
    if (stopping_ || !listener.acceptor.is_open()) co_return;
    if (error) {
      log_("accepting a connection failed: " + error.message());
      continue;
    }
    auto connection = std::make_shared<Connection>(std::move(socket));
    const tcp::endpoint remote = connection->socket.remote_endpoint(error);
    if (error) continue;
    connection->host = remote.address().to_string();
    connection->address = connection->host + ":" + std::to_string(remote.port());
    connection->loopback = IsLoopback(remote.address());
    int& from_host = per_host_[connection->host];
    if (static_cast<int>(connections_.size()) >= limits_.connections || from_host >= limits_.per_address) {
      log_(connection->address + ": refused: " +
           (from_host >= limits_.per_address ? "too many connections from this address"
                                             : "too many connections in all"));
      if (from_host == 0) per_host_.erase(connection->host);
      asio::write(connection->socket, asio::buffer(std::string_view("400 too many connections; try again later\r\n")),
                  error);
      connection->Close();
      continue;
    }
    ++from_host;
    connection->deadline = Clock::now() + std::chrono::seconds(limits_.stall_seconds);
    connections_.insert(connection);
    asio::co_spawn(io_, Serve(connection, listener.tls), asio::detached);
    asio::co_spawn(io_, Watch(connection), asio::detached);
  }
}

awaitable<void> Server::Watch(std::shared_ptr<Connection> connection) {
  while (connection->socket.is_open()) {
    connection->watchdog.expires_at(connection->deadline);
    asio::error_code ignored;
    co_await connection->watchdog.async_wait(asio::redirect_error(use_awaitable, ignored));
    if (connection->socket.is_open() && Clock::now() >= connection->deadline) {
      connection->timed_out = true;
      connection->Close();
    }
  }
}

awaitable<void> Server::Serve(std::shared_ptr<Connection> connection, bool tls) {
  try {
    co_await Converse(*connection, tls);
  } catch (const std::exception&) {
    // The client went away, or the connection was closed by a stop or a
    // timeout: nothing more to say to it.
  }
  connection->Close();
  log_(connection->address + ": closed" + (connection->timed_out ? " (timed out)" : "") + connection->summary);
  Forget(connection);
}

void Server::Forget(const std::shared_ptr<Connection>& connection) {
  connections_.erase(connection);
  if (auto it = per_host_.find(connection->host); it != per_host_.end() && --it->second <= 0) per_host_.erase(it);
}

awaitable<void> Server::Converse(Connection& connection, bool tls) {
  const std::chrono::seconds stall(limits_.stall_seconds);
  const std::chrono::seconds idle(limits_.idle_seconds);
  if (tls) {
    connection.deadline = Clock::now() + stall;
    connection.tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(connection.socket, *tls_);
    co_await connection.tls->async_handshake(asio::ssl::stream_base::server, use_awaitable);
  }
  Session session(*services_, ClientInfo{connection.address, connection.host, connection.loopback, tls});
  auto summarize = [&] {
    connection.summary = ", " + std::to_string(session.Commands()) + " commands" +
                         (session.ReaderOf().user_name ? ", user " + *session.ReaderOf().user_name : "");
  };
  summarize();
  co_await connection.Send(session.Greeting().text, stall);
  LineSplitter splitter;
  std::array<char, 8192> buffer{};
  std::string line, chunk;
  bool too_long = false;
  for (;;) {
    // A line's limit is that of the mode the session is in when it comes:
    // the lines after POST in one read are article lines.
    auto limit = [&] { return session.ReceivingArticle() ? limits_.article_line + 2 : limits_.command_line; };
    while (splitter.Next(limit(), line, too_long)) {
      Reply reply = session.Line(line, too_long);
      connection.receiving = session.ReceivingArticle();
      summarize();
      if (reply.delay.count() > 0) {
        asio::steady_timer wait(connection.socket.get_executor(), reply.delay);
        co_await wait.async_wait(use_awaitable);
      }
      if (!reply.text.empty()) co_await connection.Send(reply.text, stall);
      while (session.More(chunk)) co_await connection.Send(chunk, stall);
      if (reply.then == Reply::Then::Close) co_return;
      if (reply.then == Reply::Then::StartTls) {
        // Whatever the client sent after STARTTLS was sent in clear: dropped.
        splitter.Clear();
        connection.deadline = Clock::now() + stall;
        connection.tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(connection.socket, *tls_);
        co_await connection.tls->async_handshake(asio::ssl::stream_base::server, use_awaitable);
        session.TlsStarted();
      }
      if (stopping_ && !session.ReceivingArticle()) co_return;
    }
    connection.deadline = Clock::now() + (splitter.Partial() || session.ReceivingArticle() ? stall : idle);
    const std::size_t got = co_await connection.ReadSome(asio::buffer(buffer));
    splitter.Feed(std::string_view(buffer.data(), got));
  }
}

}  // namespace news
