#include "news/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace news {
namespace {

// A readable file, or a SettingsError that says why not.
void RequireReadable(const std::filesystem::path& file, const char* what) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw SettingsError(std::string(what) + " " + file.string() + " is a directory; give the path of a PEM file");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw SettingsError(std::string(what) + " " + file.string() + " cannot be read (" +
                        std::error_code(errno, std::generic_category()).message() +
                        "); give the path of a PEM file q-news can read (it reads it at start-up, before it leaves "
                        "root, so a key readable by root alone will do)");
  }
}

}  // namespace

std::unique_ptr<asio::ssl::context> MakeTlsContext(const Settings& settings) {
  if (settings.certificate.empty() && settings.key.empty()) return nullptr;
  if (settings.certificate.empty() || settings.key.empty()) {
    throw SettingsError("TLS needs both `certificate` and `key` in the settings file; give both or neither");
  }
  const std::string certificate = settings.certificate.string();
  const std::string key = settings.key.string();
  RequireReadable(settings.certificate, "the certificate");
  RequireReadable(settings.key, "the key");

  auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  SSL_CTX* native = context->native_handle();
  // TLS 1.2 and later only; no compression (CRIME); no renegotiation, which
  // a client could ask for over and over.
  context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression |
                       asio::ssl::context::single_dh_use);
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // A key with a passphrase would make OpenSSL ask for it on the terminal;
  // the server has no one to ask, so the empty answer fails the load.
  context->set_password_callback([](std::size_t, asio::ssl::context::password_purpose) { return std::string(); });

  asio::error_code error;
  context->use_certificate_chain_file(certificate, error);
  if (error) {
    throw SettingsError("the certificate " + certificate + " cannot be used (" + error.message() +
                        "); give a PEM file that starts with the server's certificate, followed by any "
                        "intermediate certificates");
  }
  context->use_private_key_file(key, asio::ssl::context::pem, error);
  const bool mismatch = error && error.category() == asio::error::get_ssl_category() &&
                        ERR_GET_REASON(static_cast<unsigned long>(error.value())) == X509_R_KEY_VALUES_MISMATCH;
  if (mismatch || (!error && SSL_CTX_check_private_key(native) != 1)) {
    throw SettingsError("the key " + key + " does not belong to the certificate " + certificate +
                        "; give the private key the certificate was made for");
  }
  if (error) {
    throw SettingsError("the key " + key + " cannot be used (" + error.message() +
                        "); give the certificate's private key as a PEM file without a passphrase "
                        "(openssl pkey -in KEY -out PLAIN-KEY takes one off)");
  }
  return context;
}

}  // namespace news
