#include "news/run_news.h"

#include <asio/io_context.hpp>
#include <iostream>

#include "dos/filesystem.h"
#include "news/command_line.h"
#include "news/privileges.h"
#include "news/server.h"
#include "news/tls_context.h"
#include "news/users.h"

namespace news {
namespace {

constexpr int StartFailed = 1;
constexpr int BadUsage = 2;

void Log(const std::string& line) { std::cerr << "q-news: " << line << std::endl; }

int Serve(const CommandLine& line, const Settings& settings) {
  std::unique_ptr<asio::ssl::context> tls = MakeTlsContext(settings);
  if (!tls && !settings.listen_tls.empty()) {
    Log("listen_tls needs certificate and key in the settings file");
    return BadUsage;
  }
  std::vector<std::string> listen = !line.listen.empty() ? line.listen : settings.listen;
  if (listen.empty() && settings.listen_tls.empty()) listen.push_back("127.0.0.1:1119");

  asio::io_context io(1);
  Server server(io, settings.limits, tls.get(), Log);
  try {
    server.Listen(listen, tls ? settings.listen_tls : std::vector<std::string>{});
  } catch (const ListenError& error) {
    Log(error.what());
    return StartFailed;
  }
  // No data file is read before the server runs as the tree's owner.
  try {
    DropToTreeOwner(dos::HostPath(BbsHome()));
  } catch (const PrivilegeError& error) {
    Log(error.what());
    return BadUsage;
  }
  BbsPlaces places = FindBbs();
  NumberingDb db(dos::HostPath(places.database), dos::ExpandPath(places.database));
  UserDirectory users(dos::HostPath(places.user_list), Log);
  LoginGuard guard;
  GroupStore store(places, settings, db, Log);
  Services services{store,
                    [&users](std::string_view name, std::string_view password) { return users.Verify(name, password); },
                    guard, tls != nullptr, Log};
  server.Start(services);
  std::string addresses;
  for (const std::string& address : server.Addresses()) addresses += (addresses.empty() ? "" : ", ") + address;
  Log("serving the boards of " + dos::ExpandPath(places.board_list) + " on " + addresses);
  io.run();
  Log("stopped");
  return 0;
}

}  // namespace

int RunNews(std::span<const std::string> words) {
  std::string problem;
  const std::optional<CommandLine> line = ParseCommandLine(words, problem);
  if (!line) {
    Log(problem);
    return BadUsage;
  }
  try {
    const Settings settings = line->config ? LoadSettings(*line->config) : Settings{};
    return Serve(*line, settings);
  } catch (const SettingsError& error) {
    Log(error.what());
    return BadUsage;
  } catch (const BbsError& error) {
    Log(error.what());
    return StartFailed;
  } catch (const DatabaseError& error) {
    Log(error.what());
    return StartFailed;
  } catch (const dos::RuntimeError& error) {
    Log(dos::RuntimeErrorLine(error));
    return StartFailed;
  }
}

}  // namespace news
