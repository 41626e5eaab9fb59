// The fakes against the product's list of entry points: every entry has a fake that
// records a call of its own name and answers its own scripted result.
#include "tests/unit/fake_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device/head.h"
#include "tests/entry_points_listed.h"

namespace {

// Calls an entry with a zero for every number and a null for every pointer.
template <typename Result, typename... Parameters>
Result CallWithZeros(Result(TSK_API* entry)(Parameters...)) {
  return entry(Parameters{}...);
}

TEST(FakeLibrary, AnswersEveryListedEntryWithItsOwnScriptedResult) {
  fake::Reset();
  ASSERT_TRUE(fake::Install());
  // A result of its own for each entry, so that an answer taken from another entry shows.
  std::int32_t distinct = 100;
  std::map<std::string, std::int32_t> scripted;
  for (std::size_t place = 0; place < listed::kEntryPoints.size(); ++place) {
    fake::Library().script.results.at(place) = scripted[std::string(listed::kEntryPoints[place].name)] = ++distinct;
  }
  std::size_t calls = 0;
  ForEachEntry([&](auto& entry, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_NE(entry, nullptr);
    const std::int32_t answered = CallWithZeros(entry);
    ASSERT_EQ(fake::Library().calls.size(), ++calls);
    const fake::Call& call = fake::Library().calls.back();
    EXPECT_EQ(call.name, name);
    EXPECT_EQ(call.result, answered);
    EXPECT_EQ(answered, scripted[name]) << "answers another entry's result";
  });
  EXPECT_EQ(calls, listed::kEntryPoints.size());
  fake::Reset();
}

// The balance check knows which entries need an open dongle from the list itself.
TEST(FakeLibrary, HoldsEveryEntryThatTakesAHandleToTheOpenOne) {
  // TSK_Close at least: without it the check below would hold nothing to anything.
  ASSERT_TRUE(listed::TakesHandle("TSK_Close")) << "no handle found in the list's signatures";
  for (const listed::EntryPoint& entry : listed::kEntryPoints) {
    if (!entry.takesHandle) continue;
    SCOPED_TRACE(std::string(entry.name));
    fake::Call stray;
    stray.name = entry.name;
    stray.numbers = {9};
    EXPECT_FALSE(fake::OpensAndClosesBalance({stray})) << "called with no dongle open";
    fake::Call open;
    open.name = "TSK_Open";
    open.numbers = {1, 5};
    open.result = 7;
    std::vector<fake::Call> calls = {open, stray};
    if (entry.name != "TSK_Close") {
      fake::Call close;
      close.name = "TSK_Close";
      close.numbers = {7};
      calls.push_back(close);
    }
    EXPECT_FALSE(fake::OpensAndClosesBalance(calls)) << "called with another handle";
    calls[1].numbers = {7};
    EXPECT_TRUE(fake::OpensAndClosesBalance(calls));
  }
}

}  // namespace
