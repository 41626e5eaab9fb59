// The command line of tessik.exe: which command, and the answers it gives the prompts.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/blocks.h"
#include "station/station_record.h"

struct TessikCommand;  // console/command_row.h

// The station's options are among them, so that its option rows fill them in place.
struct Arguments : StationOptions {
  const TessikCommand* command = nullptr;  // none: the help, or the version when version is set
  bool version = false;
  std::wstring uid;            // as typed: number entry converts it, as at the prompt
  std::wstring block;          // as typed
  std::wstring text;           // write: the text, unless textFromInput
  bool textFromInput = false;  // --text -: one line from standard input
  std::wstring file;           // batch, station
  // The options given that have no member of their own (the counts, read with CountOf), by
  // name, as typed.
  std::map<std::wstring, std::wstring> values;
  bool hex = false;
  bool json = false;
  bool verify = true;
  bool fileFromInput = false;            // batch -: the CSV from standard input
  bool check = false;                    // batch --check: read and compare, never write
  bool quiet = false;                    // no log lines and no progress; errors are still reported
  const TessikCommand* topic = nullptr;  // help: the command it is about
};
