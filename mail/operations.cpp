#include "mail/operations.h"

#include "mail/pack.h"
#include "mail/purge.h"
#include "mail/scan.h"
#include "mail/toss.h"

namespace mail {

Operations MailOperations() {
  Operations operations;
  operations.Pack = [](const records::BoardRecord& board, const records::SystemConfig& config) {
    PackBoard(config.MessagePath, board.BaseName, board.MaxMessages);
  };
  operations.Scan = ScanBoard;
  operations.Toss = TossBoard;
  operations.Purge = PurgeBoard;
  return operations;
}

}  // namespace mail
