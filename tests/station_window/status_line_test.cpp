// The station window's words, one row per thing the station reports.
#include "station_window/status_line.h"

#include <gtest/gtest.h>

namespace {

StationEvent Row8(StationEventKind kind) {
  StationEvent e;
  e.kind = kind;
  e.line = 8;  // the seventh row, after the header
  e.place = 6;
  e.uid = -1163005939;
  e.block = 2;
  e.text = L"SN-0007";
  e.hardwareId = 5007;
  e.time = "2026-12-19T10:42:05Z";
  e.counts = {.rows = 12, .done = 6, .unverified = 0, .failed = 1};
  return e;
}

template <typename Change>
StationEvent Row8(StationEventKind kind, Change change) {
  StationEvent e = Row8(kind);
  change(e);
  return e;
}

struct StatusCase {
  const char* name;
  StationEvent event;
  std::wstring text;
  Tone tone;
  Sound sound;
};

class StatusOfEvent : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusOfEvent, SaysWhatToDoInItsTone) {
  const StatusCase& c = GetParam();
  const StatusLine status = StatusOf(c.event);
  EXPECT_EQ(status.text, c.text);
  EXPECT_EQ(status.tone, c.tone);
  EXPECT_EQ(SoundOf(c.event), c.sound);
}

using K = StationEventKind;

INSTANTIATE_TEST_SUITE_P(
    Station, StatusOfEvent,
    testing::Values(
        StatusCase{"NoDongle", Row8(K::Waiting, [](auto& e) { e.attached = 0; }),
                   L"Plug in a dongle for row 8 (7 of 12)", Tone::Neutral, Sound::None},
        StatusCase{"TwoDongles", Row8(K::Waiting, [](auto& e) { e.attached = 2; }),
                   L"2 dongles attached: remove all but one", Tone::Warning, Sound::None},
        StatusCase{"LibraryFails",
                   Row8(K::Waiting,
                        [](auto& e) {
                          e.result = -3;
                          e.message = L"TSK_Find failed with error -3 (FFFFFFFD)";
                        }),
                   L"The dongle library fails (TSK_Find failed with error -3 (FFFFFFFD)): check the dongle's port; "
                   L"trying again",
                   Tone::Bad, Sound::None},
        StatusCase{"Written", Row8(K::Written), L"Writing row 8...", Tone::Neutral, Sound::None},
        StatusCase{"Verified", Row8(K::Verified),
                   L"Row 8 (SN-0007) written and verified on hardware ID 5007: remove the dongle", Tone::Good,
                   Sound::Success},
        StatusCase{"VerifiedRowInHex", Row8(K::Verified, [](auto& e) { e.text.clear(); }),
                   L"Row 8 written and verified on hardware ID 5007: remove the dongle", Tone::Good, Sound::Success},
        StatusCase{"ReadBackFailed", Row8(K::Unverified, [](auto& e) { e.message = L"read back: no answer"; }),
                   L"Row 8 failed its read-back: set this dongle aside", Tone::Bad, Sound::Error},
        StatusCase{"StoppedBeforeReadBack", Row8(K::Unverified, [](auto& e) { e.interrupted = true; }),
                   L"Row 8 was written but stopped before its read-back: set this dongle aside", Tone::Bad,
                   Sound::Error},
        StatusCase{"NotWritten", Row8(K::Failed, [](auto& e) { e.message = L"TSK_Write failed with error 5 (5)"; }),
                   L"Row 8 was not written (TSK_Write failed with error 5 (5)): remove the dongle, the row goes to the "
                   L"next one",
                   Tone::Bad, Sound::Error},
        StatusCase{"OtherUid",
                   Row8(K::Refused,
                        [](auto& e) {
                          e.why = L"uid";
                          e.hardwareId.reset();
                        }),
                   L"This dongle is not one the work list is for (no UID -1163005939): remove it", Tone::Warning,
                   Sound::Error},
        StatusCase{"DoneUnknownRow", Row8(K::Refused, [](auto& e) { e.why = L"done"; }),
                   L"This dongle already holds a row of the record: remove it", Tone::Warning, Sound::Error},
        StatusCase{"Unread", Row8(K::Refused, [](auto& e) { e.why = L"unread"; }),
                   L"This dongle could not be read back for row 8: plug it in again", Tone::Warning, Sound::Error},
        StatusCase{"Attempt", Row8(K::Attempt),
                   L"Row 8 was being written to hardware ID 5007 when the station stopped: plug that dongle in "
                   L"again to read it back",
                   Tone::Warning, Sound::None},
        StatusCase{"AllDone",
                   Row8(K::Summary,
                        [](auto& e) {
                          e.ok = true;
                          e.counts.done = 12;
                        }),
                   L"Every row done (12 of 12): the work list is finished", Tone::Good, Sound::None},
        StatusCase{"Stopped", Row8(K::Summary, [](auto& e) { e.interrupted = true; }),
                   L"Stopped with 6 of 12 rows done: start the station again to go on", Tone::Neutral, Sound::None},
        StatusCase{"EndedByFault", Row8(K::Summary), L"The station stopped with 6 of 12 rows done: see why below",
                   Tone::Bad, Sound::None},
        StatusCase{"StoppedWithOneRow",
                   Row8(K::Summary,
                        [](auto& e) {
                          e.interrupted = true;
                          e.counts = {.rows = 1, .done = 0, .unverified = 0, .failed = 0};
                        }),
                   L"Stopped with 0 of 1 row done: start the station again to go on", Tone::Neutral, Sound::None}),
    [](const testing::TestParamInfo<StatusCase>& param) { return param.param.name; });

TEST(StatusOfRefusedDone, NamesTheRowTheDongleHoldsAndWhenInMinutes) {
  const StationEvent e = Row8(K::Refused, [](auto& event) { event.why = L"done"; });
  EXPECT_EQ(StatusOf(e, HeldRow{3, "2026-12-19T07:38:59Z"}).text,
            L"This dongle already holds row 3 (recorded 07:38 UTC): remove it");
}

TEST(DongleLine, ListsRowTextHardwareOutcomeAndTimeForEachEndOfATurn) {
  EXPECT_EQ(DongleLine(Row8(K::Verified)), L"row 8, SN-0007, hardware ID 5007, verified, 10:42:05 UTC");
  EXPECT_EQ(DongleLine(Row8(K::Unverified)), L"row 8, SN-0007, hardware ID 5007, written, not verified, 10:42:05 UTC");
  EXPECT_EQ(DongleLine(Row8(K::Failed)), L"row 8, SN-0007, hardware ID 5007, failed, 10:42:05 UTC");
  EXPECT_EQ(DongleLine(Row8(K::Refused, [](auto& e) { e.why = L"done"; })),
            L"refused for row 8, hardware ID 5007, done, 10:42:05 UTC");
  // A row given in hex has no text to show.
  EXPECT_EQ(DongleLine(Row8(K::Verified, [](auto& e) { e.text.clear(); })),
            L"row 8, hardware ID 5007, verified, 10:42:05 UTC");
  // A dongle that never opened has no hardware ID to show.
  EXPECT_EQ(DongleLine(Row8(K::Failed, [](auto& e) { e.hardwareId.reset(); })),
            L"row 8, SN-0007, a dongle that did not open, failed, 10:42:05 UTC");
}

TEST(DongleLine, NothingForWhatIsNoDonglesEnd) {
  for (const K kind : {K::Attempt, K::Waiting, K::Written, K::Removed, K::Summary}) {
    EXPECT_EQ(DongleLine(Row8(kind)), std::nullopt);
  }
}

TEST(CountsLine, CountsRowsLeftFromTheRowsNotDoneOneInTheSingular) {
  EXPECT_EQ(CountsLine({.rows = 12, .done = 3, .unverified = 1, .failed = 2}),
            L"3 of 12 done, 1 written not verified, 2 failed dongles, 9 rows left");
  EXPECT_EQ(CountsLine({.rows = 2, .done = 1, .unverified = 0, .failed = 1}),
            L"1 of 2 done, 0 written not verified, 1 failed dongle, 1 row left");
  EXPECT_EQ(CountsLine({.rows = 1, .done = 0, .unverified = 0, .failed = 0}),
            L"0 of 1 done, 0 written not verified, 0 failed dongles, 1 row left");
}

}  // namespace
