#include "station_window/station_worker.h"

#include <vector>

#include "batch/batch_file.h"
#include "batch/interruption.h"
#include "batch/row_checks.h"
#include "device/head.h"
#include "runtime/ansi_text.h"
#include "runtime/exception.h"
#include "station/machine_clock.h"
#include "station/record_file.h"
#include "station/record_opening.h"
#include "station/station.h"

namespace {

void Post(HWND window, std::unique_ptr<WorkerNote> note) {
  // A window that is gone takes nothing: the note is freed here.
  if (PostMessageW(window, kWorkerNoteMessage, 0, reinterpret_cast<LPARAM>(note.get()))) note.release();
}

// The station's view that posts each event and saying to the window.
class PostingView final : public StationView {
 public:
  explicit PostingView(HWND window) : window_(window) {}

  // From now on a dongle refused as done is told with the row it holds.
  void Look(const StationRecord& record) { record_ = &record; }

  void Event(const StationEvent& event) override {
    auto note = std::make_unique<WorkerNote>();
    note->event = event;
    if (event.kind == StationEventKind::Refused && event.why == L"done" && event.hardwareId && record_) {
      if (const RecordLine* holder = record_->DoneBy(*event.hardwareId))
        note->held = HeldRow{holder->line, holder->time};
    }
    Post(window_, std::move(note));
  }

  void Say(std::wstring_view text, Saying saying) override {
    auto note = std::make_unique<WorkerNote>();
    note->kind = WorkerNote::Kind::Saying;
    note->text = text;
    note->saying = saying;
    Post(window_, std::move(note));
  }

 private:
  HWND window_;
  const StationRecord* record_ = nullptr;
};

// The library is freed on the thread that loaded it, on every path.
class BoundLibrary {
 public:
  explicit BoundLibrary(StationView& view) {
    Bind([&view](std::wstring_view line) { view.Say(line, Saying::Error); });
  }
  ~BoundLibrary() { Unbind(); }
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;
};

// The work list's rows, or nothing with each reason said.
std::optional<ParsedBatchFile> ReadWorkList(const std::wstring& path, unsigned codePage, StationView& view) {
  std::wstring whyNot;
  const std::optional<std::string> bytes = ReadRecordFile(path, whyNot);
  if (!bytes) {
    view.Say(L"can not read the work list " + path + L": " + whyNot, Saying::Error);
    return std::nullopt;
  }
  ParsedBatchFile file = ParseBatchFile(*bytes);
  std::vector<std::wstring> problems;
  if (file.error) {
    problems.push_back(L"line " + std::to_wstring(file.error->line) + L": " + file.error->reason);
  } else if (file.rows.empty()) {
    problems.push_back(L"it has no rows");
  }
  for (const FileProblem& problem : BatchFileProblems(file, codePage)) {
    problems.push_back(L"line " + std::to_wstring(problem.line) + L": " + problem.reason);
  }
  for (const std::wstring& problem : problems) view.Say(path + L": " + problem, Saying::Error);
  if (!problems.empty()) return std::nullopt;
  return file;
}

ExitCode RunOn(const StationFiles& files, PostingView& view) {
  const BoundLibrary library(view);
  // Not loaded: binding has said why, in the words the other programs use.
  if (LibraryHandle == nullptr) return ExitCode::LibraryMissing;
  if (const std::wstring missing = MissingEntries({&TSK_Find, &TSK_Open, &TSK_Write, &TSK_Read, &TSK_Close});
      !missing.empty()) {
    view.Say(L"Can not run the station: " + missing, Saying::Error);
    return ExitCode::LibraryMissing;
  }
  const unsigned codePage = AnsiCodePage();
  const std::optional<ParsedBatchFile> workList = ReadWorkList(files.workList, codePage, view);
  if (!workList) return ExitCode::BadUsage;
  MachineClock clock;
  std::vector<std::wstring> problems;
  const StationOptions options{.record = files.record};
  std::optional<OpenedRecord> record = OpenRecord(options, workList->rows, clock, view, problems);
  for (const std::wstring& problem : problems) view.Say(problem, Saying::Error);
  if (!record) return ExitCode::ResultLost;
  view.Look(record->parsed.record);
  const Station station{.rows = workList->rows,
                        .record = record->parsed.record,
                        .columns = record->parsed.columns,
                        .codePage = codePage,
                        .options = options};
  return RunStation(station, *record->file, clock, view);
}

void Work(HWND window, const StationFiles& files) {
  PostingView view(window);
  auto finished = std::make_unique<WorkerNote>();
  finished->kind = WorkerNote::Kind::Finished;
  try {
    finished->end = RunOn(files, view);
  } catch (const Exception& error) {
    view.Say(L"The station stopped: " + error.Message(), Saying::Error);
    finished->end = ExitCode::Unexpected;
  } catch (const std::exception& error) {
    view.Say(L"The station stopped: " + FromAnsi(error.what()), Saying::Error);
    finished->end = ExitCode::Unexpected;
  } catch (...) {
    view.Say(L"The station stopped on an unexpected error", Saying::Error);
    finished->end = ExitCode::Unexpected;
  }
  Post(window, std::move(finished));
}

}  // namespace

std::unique_ptr<WorkerNote> TakeNote(LPARAM lParam) {
  return std::unique_ptr<WorkerNote>(reinterpret_cast<WorkerNote*>(lParam));
}

StationWorker::StationWorker(HWND window, StationFiles files) {
  ForgetStopRequest();
  thread_ = std::thread([window, files = std::move(files)] { Work(window, files); });
}

StationWorker::~StationWorker() {
  RequestStop();
  thread_.join();
}
