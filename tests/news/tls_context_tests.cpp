#include "news/tls_context.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Throwaway certificates made by the openssl command in a fresh directory.
class TlsContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "q-news-tls-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    MakePair("server");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  void MakePair(const std::string& name) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                " -subj /CN=localhost -keyout " + Path(name + ".key") + " -out " + Path(name + ".pem") +
                                " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  news::Settings With(const std::string& certificate, const std::string& key) const {
    news::Settings settings;
    settings.certificate = certificate.empty() ? fs::path() : dir_ / certificate;
    settings.key = key.empty() ? fs::path() : dir_ / key;
    return settings;
  }
  fs::path dir_;
};

// A handshake over a memory pipe between a server of `context` and a client
// that speaks TLS up to `client_max`.
bool Handshake(asio::ssl::context& context, int client_max) {
  SSL_CTX* client_context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_security_level(client_context, 0);  // old versions offered at all
  SSL_CTX_set_min_proto_version(client_context, TLS1_VERSION);
  SSL_CTX_set_max_proto_version(client_context, client_max);
  SSL* server = SSL_new(context.native_handle());
  SSL* client = SSL_new(client_context);
  BIO* server_end = nullptr;
  BIO* client_end = nullptr;
  BIO_new_bio_pair(&server_end, 0, &client_end, 0);
  SSL_set_bio(server, server_end, server_end);
  SSL_set_bio(client, client_end, client_end);
  SSL_set_accept_state(server);
  SSL_set_connect_state(client);
  bool server_done = false, client_done = false, failed = false;
  for (int round = 0; round < 50 && !(server_done && client_done) && !failed; ++round) {
    for (auto [ssl, done] : {std::pair{client, &client_done}, std::pair{server, &server_done}}) {
      if (*done) continue;
      const int result = SSL_do_handshake(ssl);
      if (result == 1) {
        *done = true;
      } else {
        const int error = SSL_get_error(ssl, result);
        failed = failed || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE);
      }
    }
  }
  SSL_free(client);
  SSL_free(server);
  SSL_CTX_free(client_context);
  return server_done && client_done;
}

TEST_F(TlsContextTest, ACertificateAndItsKeyServeTls12AndLater) {
  EXPECT_EQ(news::MakeTlsContext(news::Settings{}), nullptr);
  const std::unique_ptr<asio::ssl::context> context = news::MakeTlsContext(With("server.pem", "server.key"));
  ASSERT_NE(context, nullptr);
  EXPECT_NE(SSL_CTX_get_options(context->native_handle()) & SSL_OP_NO_COMPRESSION, 0u);
  EXPECT_TRUE(Handshake(*context, TLS1_3_VERSION));
  EXPECT_TRUE(Handshake(*context, TLS1_2_VERSION));
  EXPECT_FALSE(Handshake(*context, TLS1_1_VERSION));
  EXPECT_FALSE(Handshake(*context, TLS1_VERSION));
}

TEST_F(TlsContextTest, WhatCannotServeIsRefusedNamingTheFile) {
  MakePair("other");
  std::ofstream(dir_ / "garbage.pem") << "not a certificate\n";
  const std::string encrypted = "openssl pkey -in " + Path("server.key") + " -aes256 -passout pass:secret -out " +
                                Path("encrypted.key");
  ASSERT_EQ(std::system(encrypted.c_str()), 0);
  const struct {
    std::string certificate, key;
    std::vector<std::string> words;
  } cases[] = {
      {"server.pem", "", {"both `certificate` and `key`"}},
      {"missing.pem", "server.key", {Path("missing.pem"), "cannot be read (No such file or directory)"}},
      {"server.pem", "missing.key", {Path("missing.key"), "cannot be read"}},
      {".", "server.key", {"is a directory"}},
      {"garbage.pem", "server.key", {Path("garbage.pem"), "cannot be used", "PEM"}},
      {"server.pem", "garbage.pem", {"the key " + Path("garbage.pem"), "cannot be used"}},
      {"server.pem", "encrypted.key", {Path("encrypted.key"), "without a passphrase"}},
      {"server.pem", "other.key", {Path("other.key") + " does not belong to the certificate " + Path("server.pem")}},
  };
  for (const auto& [certificate, key, words] : cases) {
    try {
      news::MakeTlsContext(With(certificate, key));
      ADD_FAILURE() << certificate << " " << key << " accepted";
    } catch (const news::SettingsError& error) {
      for (const std::string& word : words) EXPECT_NE(std::string(error.what()).find(word), std::string::npos) << error.what();
    }
  }
}

}  // namespace
