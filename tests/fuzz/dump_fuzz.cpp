// Coverage-guided fuzzing of tessik dump read back by the batch parser: whatever bytes
// a dongle's blocks hold, the dump is a batch file whose rows pass the batch's checks,
// and tessik batch of it puts the very bytes back into every block, the last one too.
// The input is the blocks' bytes, apart by zero bytes (no block holds one).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "batch/row_steps.h"
#include "batch/utf8.h"
#include "console/command_line.h"
#include "console/operations.h"
#include "console/tessik_commands.h"
#include "device/blocks.h"
#include "device/head.h"
#include "runtime/ansi_text.h"

namespace {

constexpr std::int32_t kUid = -1163005939;
constexpr std::int32_t kHandle = 7;
std::array<std::string, kLastBlock + 1> blocks;

// One dongle of UID kUid; any other call is a fault of the caller.
std::int32_t TSK_API Find() { return 1; }
std::int32_t TSK_API Open(std::int32_t, std::int32_t uid, std::int32_t* hardwareId) {
  if (uid != kUid) std::abort();
  *hardwareId = 5001;
  return kHandle;
}
std::int32_t TSK_API Close(std::int32_t handle) {
  if (handle != kHandle) std::abort();
  return 0;
}
std::int32_t TSK_API Write(std::int32_t handle, std::int32_t block, const char* text) {
  if (handle != kHandle || block < 0 || block > kLastBlock || std::strlen(text) >= kReadBufferSize) std::abort();
  blocks[static_cast<std::size_t>(block)] = text;
  return 0;
}
std::int32_t TSK_API Read(std::int32_t handle, std::int32_t block, char* buffer) {
  if (handle != kHandle || block < 0 || block > kLastBlock) std::abort();
  const std::string& held = blocks[static_cast<std::size_t>(block)];
  std::memcpy(buffer, held.data(), held.size());
  return 0;
}

class Lines final : public Output {
 public:
  void Result(std::wstring_view line) override { file += ToUtf8(line) + "\n"; }
  void Log(std::wstring_view) override {}
  bool LogIsConsole() const override { return false; }
  std::string file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int module = 0;
  LibraryHandle = &module;
  ::TSK_Find = &Find;
  ::TSK_Open = &Open;
  ::TSK_Close = &Close;
  ::TSK_Write = &Write;
  ::TSK_Read = &Read;

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::string& block : blocks) {
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    block = bytes.substr(0, std::min(end, kReadBufferSize - 1));
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
  }
  const auto held = blocks;

  Arguments arguments;
  arguments.command = TessikCommandOf(L"dump");
  arguments.uid = std::to_wstring(kUid);
  Lines dump;
  if (RunDump(arguments, kLatin1CodePage, dump) != ExitCode::Success) std::abort();

  const ParsedBatchFile file = ParseBatchFile(dump.file);
  if (file.error || file.rows.size() != blocks.size()) std::abort();
  Arguments batch;
  batch.command = TessikCommandOf(L"batch");
  batch.file = L"dump.csv";
  if (!UsageProblems(batch, file, kLatin1CodePage).empty()) std::abort();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (file.rows[i].block != std::to_wstring(i) || RowBytes(file.rows[i], kLatin1CodePage) != held[i]) std::abort();
  }
  // Blocks of texts only are dumped with the header of three columns, as always.
  const bool texts = dump.file.starts_with("uid,block,text\n");
  if (texts != std::all_of(file.rows.begin(), file.rows.end(), [](const BatchRow& r) { return r.hex.empty(); })) {
    std::abort();
  }

  for (std::string& block : blocks) block = "other";
  Lines restore;
  if (RunBatch(batch, file, kLatin1CodePage, restore) != ExitCode::Success || blocks != held) std::abort();
  return 0;
}
