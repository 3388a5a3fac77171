#include "news/tls_context.h"

namespace news {

// Placeholder until the TLS settings land: no TLS.
std::unique_ptr<asio::ssl::context> MakeTlsContext(const Settings&) { return nullptr; }

}  // namespace news
