#include "initializer/data_files.h"

#include <array>

#include "records/board_record.h"
#include "records/dir_record.h"
#include "records/event_record.h"
#include "records/file_area_record.h"
#include "records/last_caller_record.h"
#include "records/lottery_record.h"
#include "records/macro_record.h"
#include "records/modem_record.h"
#include "records/network_record.h"
#include "records/nuv_record.h"
#include "records/one_liner_record.h"
#include "records/rumor_record.h"
#include "records/short_message_record.h"
#include "records/system_config.h"
#include "records/user_record.h"
#include "records/verbose_record.h"
#include "records/vote_record.h"
#include "records/zlog_record.h"

namespace initializer {

namespace {

// A file of `copies` copies of one record.
template <typename Record>
OutputFile Copies(std::string name, const Record& record, std::size_t copies = 1) {
  OutputFile file{std::move(name), Record::Size, {}, {}};
  const auto bytes = record.Encode();
  for (std::size_t i = 0; i < copies; ++i) file.Records.insert(file.Records.end(), bytes.begin(), bytes.end());
  return file;
}

// A file of the given records in order.
template <typename Records>
OutputFile Sequence(std::string name, const Records& records) {
  using Record = typename Records::value_type;
  OutputFile file{std::move(name), Record::Size, {}, {}};
  for (const Record& record : records) {
    const auto bytes = record.Encode();
    file.Records.insert(file.Records.end(), bytes.begin(), bytes.end());
  }
  return file;
}

using Files = std::vector<OutputFile>;

// Notes a path that its field cuts, under the name `field`.
void NoteCut(const records::PathField& path, std::string field, OutputFile& file) {
  if (!path.Fits()) file.Cuts.push_back({std::move(field), path.Width, path.Stored()});
}

Files SystemConfigFile(const BuildInputs& in) {
  OutputFile file = Copies("QUILLATE.DAT", records::DefaultSystemConfig(in.WorkingDirectory, in.Date));
  for (const auto& path : records::DefaultSystemConfigPaths(in.WorkingDirectory)) {
    NoteCut(path, std::string(path.Name), file);
  }
  return {file};
}
Files UserFile(const BuildInputs& in) {
  return {Copies("USER.LST", records::DefaultUserRecord(in.Date, in.SysOpPassword), 2)};
}
Files MacroFile(const BuildInputs&) { return {Copies("MACRO.LST", records::DefaultMacroRecord())}; }
Files BoardsFile(const BuildInputs&) { return {Sequence("BOARDS.DAT", records::DefaultBoards())}; }
Files NetworkFile(const BuildInputs&) { return {Copies("NETWORK.DAT", records::DefaultNetworkRecord())}; }
Files ModemFile(const BuildInputs&) { return {Copies("MODEM.DAT", records::DefaultModemRecord())}; }
Files UploadsFiles(const BuildInputs& in) {
  const auto areas = records::DefaultFileAreas(in.WorkingDirectory);
  Files files = {Sequence("UPLOADS.DAT", areas)};
  const auto paths = records::DefaultFileAreaPaths(in.WorkingDirectory);
  for (std::size_t k = 0; k < paths.size(); ++k) {
    NoteCut(paths[k], "area " + std::to_string(k + 1) + " " + std::string(paths[k].Name), files.front());
  }
  for (const auto& area : areas) files.push_back(Copies(area.DirName + ".DIR", records::DefaultDirRecord()));
  return files;
}
Files ZLogFile(const BuildInputs& in) { return {Sequence("ZLOG.DAT", records::DefaultZLogRecords(in.Date))}; }
Files EventsFile(const BuildInputs&) { return {Copies("EVENTS.DAT", records::DefaultEventRecord())}; }
Files LastCallFile(const BuildInputs& in) {
  return {Sequence("LASTCALL.DAT", records::DefaultLastCallers(in.Date))};
}
Files VerboseFile(const BuildInputs&) { return {Copies("VERBOSE.DAT", records::DefaultVerboseRecord())}; }
Files VotingFile(const BuildInputs&) { return {Copies("VOTING.DAT", records::DefaultVoteRecord(), 20)}; }
Files ShortMessageFile(const BuildInputs& in) {
  return {Copies("SHORTMSG.DAT", records::DefaultShortMessage(in.Date, in.Time))};
}
Files RumorFile(const BuildInputs& in) { return {Copies("RUMOR.DAT", records::DefaultRumorRecord(in.Date))}; }
Files NuvFile(const BuildInputs&) { return {Copies("NUV.DAT", records::DefaultNuvRecord(), 20)}; }
Files OneLinerFile(const BuildInputs&) { return {Copies("ONELINER.DAT", records::DefaultOneLinerRecord())}; }
Files LotteryFile(const BuildInputs& in) {
  return {Copies("LOTTERY.DAT", records::DefaultLotteryRecord(in.Date))};
}

constexpr std::array<DataFileBuilder, 17> Builders = {{
    {"Building QUILLATE.DAT...", SystemConfigFile},
    {"Building USER.LST...", UserFile},
    {"Building MACRO.LST...", MacroFile},
    {"Building BOARDS.DAT...", BoardsFile},
    {"Building NETWORK.DAT...", NetworkFile},
    {"Building MODEM.DAT...", ModemFile},
    {"Building UPLOADS.DAT (w/SYSOP.DIR and MISC.DIR)...", UploadsFiles},
    {"Building ZLOG.DAT...", ZLogFile},
    {"Building EVENTS.DAT...", EventsFile},
    {"Building LASTCALL.DAT...", LastCallFile},
    {"Building VERBOSE.DAT...", VerboseFile},
    {"Building VOTING.DAT...", VotingFile},
    {"Building SHORTMSG.DAT...", ShortMessageFile},
    {"Building RUMOR.DAT...", RumorFile},
    {"Building NUV.DAT...", NuvFile},
    {"Building ONELINER.DAT...", OneLinerFile},
    {"Building LOTTERY.DAT...", LotteryFile},
}};

}  // namespace

std::span<const DataFileBuilder> DataFileBuilders() { return Builders; }

}  // namespace initializer
