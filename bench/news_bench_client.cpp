// The newsreader's work of bench/news_bench.sh, against one news server on
// loopback: GROUP and OVER (XOVER where OVER is unknown) of the whole group,
// then ARTICLE of a sample of the group's articles, one at a time as a
// newsreader asks. The sample is drawn from the positions in the overview
// with a fixed seed, so every server serves the same messages.
//
//   news_bench_client PORT GROUP [--sample N] [--seed S] [--pid PID] [--first]
//                     [--user NAME --password PASSWORD]
//
// Prints one line of key=value figures (seconds, bytes, kB):
//   group_over= articles= article= article_bytes= client_user= client_system=
//   hwm_kb=
// client_user and client_system are this program's own processor time, to
// show what of the measured time is the client's; hwm_kb is the largest
// peak resident memory (VmHWM) among PID and its descendants, read while the
// connection is still open, so that a server forking per connection is
// measured by its child.
// The client acknowledges every segment at once (TCP_QUICKACK), see fill().
// With --first it only connects (retrying until the server listens) and
// sends GROUP: first_group= since_start= (from this program's start, which
// the script starts beside the server) hwm_kb=.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "news_bench_client: %s\n", what.c_str());
  std::exit(1);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void send(const std::string& command) {
    std::string line = command + "\r\n";
    for (size_t done = 0; done < line.size();) {
      ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
      if (n <= 0) fail("the server closed the connection while sending " + command);
      done += static_cast<size_t>(n);
    }
  }

  // One line without its CRLF.
  std::string_view line() {
    for (;;) {
      std::string_view unread(buffer_.data() + start_, end_ - start_);
      auto at = unread.find("\r\n");
      if (at != std::string_view::npos) {
        start_ += at + 2;
        return unread.substr(0, at);
      }
      fill();
    }
  }

  // The status code of a response line.
  int status() {
    auto reply = line();
    last_status_line_ = std::string(reply);
    return reply.size() >= 3 ? std::atoi(std::string(reply.substr(0, 3)).c_str()) : 0;
  }
  const std::string& status_line() const { return last_status_line_; }

  // The lines of a multi-line block up to its ".", each given to each_line;
  // returns the octets read.
  template <class EachLine>
  size_t block(EachLine each_line) {
    size_t octets = 0;
    for (;;) {
      auto text = line();
      octets += text.size() + 2;
      if (text == ".") return octets;
      each_line(text);
    }
  }

 private:
  // More bytes after the unread ones, which move to the buffer's start.
  void fill() {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    ssize_t n = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, 0);
    if (n <= 0) fail("the server closed the connection");
    end_ += static_cast<size_t>(n);
    // Acknowledge at once, every time (Linux clears this after a while): a
    // server that writes a reply in several small pieces, as jamnntpd does,
    // would otherwise wait for the delayed acknowledgement (40 ms) between
    // them, and the figures would measure that wait, not the server.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  }

  int fd_;
  std::vector<char> buffer_ = std::vector<char>(1 << 20);
  size_t start_ = 0, end_ = 0;  // the unread bytes
  std::string last_status_line_;
};

int connect_to(int port, double wait_seconds) {
  auto start = Clock::now();
  for (;;) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    ::close(fd);
    if (seconds_since(start) > wait_seconds) fail("nothing listens on 127.0.0.1:" + std::to_string(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// This program's own processor time: user and system seconds.
std::pair<double, double> own_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {s(usage.ru_utime), s(usage.ru_stime)};
}

// The largest VmHWM (kB) of pid and the processes below it.
long peak_memory_kb(int pid) {
  std::map<int, std::vector<int>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    int child = 0, parent = 0;
    char state = 0;
    if (std::sscanf(text.c_str(), "%d", &child) == 1 &&
        std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
      children[parent].push_back(child);
  }
  long peak = 0;
  std::vector<int> todo{pid};
  while (!todo.empty()) {
    int p = todo.back();
    todo.pop_back();
    std::ifstream status("/proc/" + std::to_string(p) + "/status");
    for (std::string text; std::getline(status, text);)
      if (text.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::atol(text.c_str() + 6));
    for (int c : children[p]) todo.push_back(c);
  }
  return peak;
}

struct GroupReply {
  long count = 0, low = 0, high = 0;
};

GroupReply select_group(Connection& server, const std::string& group) {
  server.send("GROUP " + group);
  if (server.status() != 211) fail("GROUP " + group + ": " + server.status_line());
  GroupReply reply;
  std::sscanf(server.status_line().c_str(), "211 %ld %ld %ld", &reply.count, &reply.low, &reply.high);
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  auto start = Clock::now();
  if (argc < 3)
    fail("usage: news_bench_client PORT GROUP [--sample N] [--seed S] [--pid PID] [--first]"
         " [--user NAME --password PASSWORD]");
  int port = std::atoi(argv[1]);
  std::string group = argv[2];
  int sample = 1000, pid = 0;
  unsigned seed = 21;
  bool first = false;
  std::string user, password;
  for (int i = 3; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--first") {
      first = true;
    } else if (i + 1 < argc && option == "--sample") {
      sample = std::atoi(argv[++i]);
    } else if (i + 1 < argc && option == "--seed") {
      seed = static_cast<unsigned>(std::atol(argv[++i]));
    } else if (i + 1 < argc && option == "--pid") {
      pid = std::atoi(argv[++i]);
    } else if (i + 1 < argc && option == "--user") {
      user = argv[++i];
    } else if (i + 1 < argc && option == "--password") {
      password = argv[++i];
    } else {
      fail("unknown option " + std::string(option));
    }
  }

  Connection server(connect_to(port, first ? 120.0 : 5.0));
  int greeting = server.status();
  if (greeting != 200 && greeting != 201) fail("greeting: " + server.status_line());
  server.send("MODE READER");
  server.status();  // 200, 201, or 500 from a server that is always a reader
  if (!user.empty()) {
    server.send("AUTHINFO USER " + user);
    if (server.status() == 381) {
      server.send("AUTHINFO PASS " + password);
      server.status();
    }
    if (server.status_line().rfind("281", 0) != 0) fail("AUTHINFO as " + user + ": " + server.status_line());
  }

  if (first) {
    auto asked = Clock::now();
    select_group(server, group);
    double answered = seconds_since(asked), since_start = seconds_since(start);
    std::printf("first_group=%.4f since_start=%.4f hwm_kb=%ld\n", answered, since_start,
                pid > 0 ? peak_memory_kb(pid) : 0L);
    server.send("QUIT");
    return 0;
  }

  auto group_started = Clock::now();
  auto range = select_group(server, group);
  std::string span = std::to_string(range.low) + "-" + std::to_string(range.high);
  server.send("OVER " + span);
  int over = server.status();
  if (over == 500) {
    server.send("XOVER " + span);
    over = server.status();
  }
  if (over != 224) fail("OVER " + span + ": " + server.status_line());
  std::vector<long> numbers;
  numbers.reserve(static_cast<size_t>(range.count));
  server.block([&](std::string_view text) { numbers.push_back(std::atol(std::string(text.substr(0, 20)).c_str())); });
  double group_over = seconds_since(group_started);
  if (numbers.empty()) fail("OVER " + span + " gave no articles");

  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> position(0, numbers.size() - 1);
  std::vector<long> picked;
  for (int i = 0; i < sample; ++i) picked.push_back(numbers[position(random)]);
  size_t article_bytes = 0;
  auto articles_started = Clock::now();
  for (long number : picked) {
    server.send("ARTICLE " + std::to_string(number));
    if (server.status() != 220) fail("ARTICLE " + std::to_string(number) + ": " + server.status_line());
    article_bytes += server.block([](std::string_view) {});
  }
  double articles = seconds_since(articles_started);

  long hwm = pid > 0 ? peak_memory_kb(pid) : 0;
  server.send("QUIT");
  auto [user_seconds, system_seconds] = own_cpu_seconds();
  std::printf("group_over=%.4f articles=%zu article=%.4f article_bytes=%zu client_user=%.4f client_system=%.4f "
              "hwm_kb=%ld\n",
              group_over, numbers.size(), articles, article_bytes, user_seconds, system_seconds, hwm);
  return 0;
}
