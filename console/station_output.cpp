#include "console/station_output.h"

#include "console/json.h"

const wchar_t* EventWord(StationEventKind kind) {
  switch (kind) {
    case StationEventKind::Attempt: return L"attempt";
    case StationEventKind::Waiting: return L"waiting";
    case StationEventKind::Refused: return L"refused";
    case StationEventKind::Written: return L"written";
    case StationEventKind::Verified: return L"verified";
    case StationEventKind::Unverified: return L"unverified";
    case StationEventKind::Failed: return L"failed";
    case StationEventKind::Removed: return L"removed";
    case StationEventKind::Summary: return L"";
  }
  return L"";
}

namespace {

std::optional<std::int64_t> Widened(std::optional<std::int32_t> value) {
  if (!value) return std::nullopt;
  return *value;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

JsonObject SummaryJson(const StationEvent& e) {
  JsonObject json;
  json.Add(L"summary", true)
      .Add(L"done", static_cast<std::int64_t>(e.counts.done))
      .Add(L"unverified", static_cast<std::int64_t>(e.counts.unverified))
      .Add(L"failed", static_cast<std::int64_t>(e.counts.failed))
      .Add(L"rowsLeft", static_cast<std::int64_t>(e.counts.rows - e.counts.done))
      .Add(L"interrupted", e.interrupted)
      .Add(L"ok", e.ok);
  return json;
}

}  // namespace

void StationOutput::Event(const StationEvent& e) {
  if (!json_) return;
  if (e.kind == StationEventKind::Summary) return output_.Result(SummaryJson(e).Text());
  JsonObject json;
  json.Add(L"event", EventWord(e.kind))
      .Add(L"line", static_cast<std::int64_t>(e.line))
      .Add(L"uid", std::int64_t{e.uid})
      .Add(L"block", std::int64_t{e.block})
      .Add(L"text", e.text)
      .Add(L"hid", Widened(e.hardwareId))
      .Add(L"time", Wide(e.time));
  switch (e.kind) {
    case StationEventKind::Waiting:
      json.Add(L"attached", Widened(e.attached));
      if (e.result) json.Add(L"result", std::int64_t{*e.result}).Add(L"message", e.message);
      break;
    case StationEventKind::Refused: json.Add(L"why", e.why).Add(L"message", e.message); break;
    case StationEventKind::Verified: json.Add(L"ok", true); break;
    case StationEventKind::Failed:
      json.Add(L"ok", false).Add(L"result", std::int64_t{e.result.value_or(0)}).Add(L"message", e.message);
      break;
    case StationEventKind::Unverified:
      json.Add(L"ok", false)
          .Add(L"result", std::int64_t{e.result.value_or(0)})
          .Add(L"message", e.message)
          .Add(L"interrupted", e.interrupted);
      break;
    case StationEventKind::Attempt:
    case StationEventKind::Written:
    case StationEventKind::Removed:
    case StationEventKind::Summary: break;
  }
  output_.Result(json.Text());
}

void StationOutput::Say(std::wstring_view text, Saying saying) {
  switch (saying) {
    case Saying::Error: return output_.Log(text);
    case Saying::StationError: return output_.Log(L"tessik: " + std::wstring(text));
    case Saying::Lasting:
      if (!quiet_) output_.Log(text);
      return;
    case Saying::Status:
      if (!quiet_) output_.Progress(text);
      return;
  }
}
