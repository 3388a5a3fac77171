// The TLS side of the news server: the certificate and key of the settings
// file loaded into one context shared by every connection.
#pragma once

#include <memory>

#include <asio/ssl/context.hpp>

#include "news/settings.h"

namespace news {

// Null when the settings name no certificate and key (no STARTTLS, no TLS
// listener). Throws SettingsError naming the file and the problem.
std::unique_ptr<asio::ssl::context> MakeTlsContext(const Settings& settings);

}  // namespace news
