#include "news/post_reader.h"

namespace news {

// Placeholder until the article reader lands.
PostedMessage ReadPost(std::string_view) { throw PostError("posting is not available yet"); }

}  // namespace news
