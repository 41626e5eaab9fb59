#include "station_window/station_form.h"

#include <shellapi.h>

#include "batch/interruption.h"
#include "station_window/station_form_design.h"
#include "vcl/win32/dropped_files.h"
#include "vcl/win32/file_dialogs.h"

TStationForm* StationForm = nullptr;

namespace {

// Posted from FormCreate, so that the dialogs come up over the window already shown, and
// the station starts only once the window shows its files.
constexpr UINT kAskForFilesMessage = WM_APP + 2;
constexpr UINT kStartMessage = WM_APP + 3;

constexpr FileDialogDesign kWorkListDialog{
    .title = L"The work list: the rows to write",
    .filter = L"Work lists (*.csv)\0*.csv\0All files (*.*)\0*.*\0",
    .defaultExtension = L"csv",
};
constexpr FileDialogDesign kRecordDialog{
    .title = L"The record: a new file, or the one this work list was begun in",
    .filter = L"Records (*.csv)\0*.csv\0All files (*.*)\0*.*\0",
    .defaultExtension = L"csv",
};

// Text and background of each tone; the words say it too.
struct ToneColours {
  COLORREF text;
  COLORREF background;
};
ToneColours ColoursOf(Tone tone) {
  switch (tone) {
    case Tone::Neutral: return {CLR_INVALID, CLR_INVALID};
    case Tone::Good: return {RGB(255, 255, 255), RGB(0, 120, 0)};
    case Tone::Warning: return {RGB(0, 0, 0), RGB(255, 191, 0)};
    case Tone::Bad: return {RGB(255, 255, 255), RGB(190, 0, 0)};
  }
  return {CLR_INVALID, CLR_INVALID};
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  if (full.empty()) return path;
  full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return full.empty() ? path : full;
}

}  // namespace

TStationForm::TStationForm(std::optional<StationFiles> files) : TForm(kStationFormDesign), files_(std::move(files)) {
  OnCreate = [this] { FormCreate(); };
  OnCancel = [this] { Stop(); };
  OpenButton.OnClick = [this] { AskForFiles(std::nullopt); };
  StartButton.OnClick = [this] { Start(); };
  StopButton.OnClick = [this] { Stop(); };
}

void TStationForm::CreateComponents() {
  WorkList.Create(Handle(), kWorkListId, kWorkListDesign);
  Record.Create(Handle(), kRecordId, kRecordDesign);
  Status.Create(Handle(), kStatusId, kStatusDesign);
  Detail.Create(Handle(), kDetailId, kDetailDesign);
  Counts.Create(Handle(), kCountsId, kCountsDesign);
  Progress.Create(Handle(), kProgressId, kProgressBounds);
  Dongles.Create(Handle(), kDonglesId, kDonglesDesign);
  OpenButton.Create(Handle(), kOpenId, kOpenDesign);
  StartButton.Create(Handle(), kStartId, kStartDesign);
  StopButton.Create(Handle(), kStopId, kStopDesign);
  SoundBox.Create(Handle(), kSoundId, kSoundDesign, true);
  for (TControl* control :
       std::initializer_list<TControl*>{&WorkList, &Record, &Status, &Detail, &Counts, &Progress, &Dongles, &OpenButton,
                                        &StartButton, &StopButton, &SoundBox}) {
    Insert(*control);
  }
}

void TStationForm::FormCreate() {
  DragAcceptFiles(Handle(), TRUE);
  if (files_) {
    UseFiles(*files_);
    ShowStatus({L"Starting the station...", Tone::Neutral});
    PostMessageW(Handle(), kStartMessage, 0, 0);
  } else {
    WorkList.SetText(L"Work list: none chosen");
    Record.SetText(L"Record: none chosen");
    ShowStatus({L"Choose the work list: press Open, or drop it on this window", Tone::Neutral});
    PostMessageW(Handle(), kAskForFilesMessage, 0, 0);
  }
  EnableButtons();
}

void TStationForm::AskForFiles(std::optional<std::wstring> workList) {
  if (running_) return;
  if (!workList) workList = OpenFileName(Handle(), kWorkListDialog);
  if (!workList) return;
  const std::optional<std::wstring> record = SaveFileName(Handle(), kRecordDialog);
  if (!record) return;
  UseFiles({*workList, *record});
  Start();
}

void TStationForm::UseFiles(StationFiles files) {
  // Shown whole, so that the operator sees which folder they are in.
  files.workList = FullPath(files.workList);
  files.record = FullPath(files.record);
  WorkList.SetText(L"Work list: " + files.workList);
  Record.SetText(L"Record: " + files.record);
  files_ = std::move(files);
}

void TStationForm::Start() {
  if (running_ || !files_) return;
  worker_.reset();
  Dongles.Clear();
  detail_.clear();
  Detail.SetText(detail_);
  errorShown_ = false;
  summarySeen_ = false;
  inRow_ = false;
  failedWhileClosing_.reset();
  ShowStatus({L"Starting the station...", Tone::Neutral});
  worker_ = std::make_unique<StationWorker>(Handle(), *files_);
  running_ = true;
  EnableButtons();
}

void TStationForm::Stop() {
  if (!running_) return;
  RequestStop();
  ShowStatus({inRow_ ? L"Stopping: the dongle in progress is finished first..." : L"Stopping...", Tone::Neutral});
}

bool TStationForm::CanClose() {
  if (!running_) return true;
  // The worker finishes the step in progress; its end closes the window.
  closeRequested_ = true;
  RequestStop();
  ShowStatus({inRow_ ? L"Closing: the dongle in progress is finished first, then the window closes" : L"Closing...",
              Tone::Neutral});
  return false;
}

bool TStationForm::HandleOtherMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kWorkerNoteMessage: Take(*TakeNote(lParam)); return true;
    case kAskForFilesMessage: AskForFiles(std::nullopt); return true;
    case kStartMessage: Start(); return true;
    case WM_DROPFILES: {
      const std::vector<std::wstring> files = DroppedFiles(reinterpret_cast<HDROP>(wParam));
      if (running_) {
        ShowStatus({L"Stop the station before you drop another work list", Tone::Warning});
      } else if (files.size() == 1) {
        AskForFiles(files.front());
      } else {
        ShowStatus({L"Drop one work list", Tone::Warning});
      }
      return true;
    }
  }
  return false;
}

void TStationForm::Take(const WorkerNote& note) {
  switch (note.kind) {
    case WorkerNote::Kind::Event: ShowEvent(note); return;
    case WorkerNote::Kind::Saying:
      // Errors stay, one line each, until the station reports its next step, so the summary
      // said after them (its counts are shown anyway) does not hide why the station ended.
      if (note.saying == Saying::Error || note.saying == Saying::StationError) {
        detail_ = errorShown_ ? detail_ + L"\r\n" + note.text : note.text;
        errorShown_ = true;
      } else if (!errorShown_) {
        detail_ = note.text;
      }
      Detail.SetText(detail_);
      return;
    case WorkerNote::Kind::Finished: Finished(note.end); return;
  }
}

void TStationForm::ShowEvent(const WorkerNote& note) {
  const StationEvent& event = note.event;
  if (event.kind != StationEventKind::Summary) errorShown_ = false;
  const StatusLine status = StatusOf(event, note.held);
  ShowStatus(status);
  if (closeRequested_ && status.tone == Tone::Bad && DongleLine(event)) failedWhileClosing_ = status;
  inRow_ = event.kind == StationEventKind::Written ||
           (event.kind == StationEventKind::Waiting && event.attached && *event.attached == 1);
  if (event.kind == StationEventKind::Summary) summarySeen_ = true;
  if (const std::optional<std::wstring> line = DongleLine(event)) {
    Dongles.Add(*line);
    Dongles.ShowLast();
  }
  Counts.SetText(CountsLine(event.counts));
  Progress.SetPosition(static_cast<int>(event.counts.done), static_cast<int>(event.counts.rows));
  if (SoundBox.Checked()) {
    switch (SoundOf(event)) {
      case Sound::None: break;
      case Sound::Success: MessageBeep(MB_OK); break;
      case Sound::Error: MessageBeep(MB_ICONHAND); break;
    }
  }
}

void TStationForm::Finished(ExitCode) {
  worker_.reset();  // its thread has ended: this joins it at once
  running_ = false;
  inRow_ = false;
  if (!summarySeen_) ShowStatus({L"The station can not start: see why below", Tone::Bad});
  EnableButtons();
  if (failedWhileClosing_) {
    // Closed over, its words would be lost with the window; the next close closes it.
    ShowStatus(*failedWhileClosing_);
    closeRequested_ = false;
  } else if (closeRequested_) {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

void TStationForm::ShowStatus(const StatusLine& status) {
  const ToneColours colours = ColoursOf(status.tone);
  Status.SetColours(colours.text, colours.background);
  Status.SetText(status.text);
}

void TStationForm::EnableButtons() {
  EnableWindow(OpenButton.Handle(), !running_);
  EnableWindow(StartButton.Handle(), !running_ && files_.has_value());
  EnableWindow(StopButton.Handle(), running_);
}
