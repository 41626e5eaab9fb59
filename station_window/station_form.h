// The station window: the files it uses, the status line, the counts and progress, the
// list of this run's dongles, and Open, Start, Stop and the sound. The station itself runs
// on a StationWorker; this thread only shows what it posts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "station_window/start_arguments.h"
#include "station_window/station_worker.h"
#include "station_window/status_line.h"
#include "vcl/win32/check_box.h"
#include "vcl/win32/controls.h"
#include "vcl/win32/form.h"
#include "vcl/win32/label.h"
#include "vcl/win32/progress_bar.h"

class TStationForm : public TForm {
 public:
  TLabel WorkList;
  TLabel Record;
  TLabel Status;
  TLabel Detail;
  TLabel Counts;
  TProgressBar Progress;
  TListBox Dongles;
  TButton OpenButton;
  TButton StartButton;
  TButton StopButton;
  TCheckBox SoundBox;

  // With files the station starts at once; without, the window asks for them.
  explicit TStationForm(std::optional<StationFiles> files);

 protected:
  void CreateComponents() override;
  bool CanClose() override;
  bool HandleOtherMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  // The Open and Save dialogs; the work list may be given already (dropped).
  void AskForFiles(std::optional<std::wstring> workList);
  void UseFiles(StationFiles files);
  void Start();
  void Stop();
  void Take(const WorkerNote& note);
  void ShowEvent(const WorkerNote& note);
  void Finished(ExitCode end);
  void ShowStatus(const StatusLine& status);
  void EnableButtons();

  std::optional<StationFiles> files_;
  std::wstring detail_;  // the line below the status: the station's own words
  std::unique_ptr<StationWorker> worker_;
  bool running_ = false;      // the worker has not posted its end yet
  bool inRow_ = false;        // a dongle is being written or read back
  bool summarySeen_ = false;  // the station said how it ended
  bool errorShown_ = false;   // the line below the status shows an error
  bool closeRequested_ = false;
  // A dongle that failed after the close was asked for: the window stays to say what to do with it.
  std::optional<StatusLine> failedWhileClosing_;
};

extern TStationForm* StationForm;
