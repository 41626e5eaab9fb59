// How the lock's named object is got hold of: created, or opened when creating is denied.
#include "model/named_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

namespace tessik::sim {
namespace {

using Attempt = NamedObjectAttempt<int>;
constexpr Attempt kGot{7, NamedObjectError::None};
constexpr Attempt kDenied{0, NamedObjectError::AccessDenied};
constexpr Attempt kNotFound{0, NamedObjectError::NotFound};
constexpr Attempt kBroken{0, NamedObjectError::Other};

struct LockObjectCase {
  const char* name;
  std::vector<Attempt> creates;  // what each create answers, in turn
  std::vector<Attempt> opens;
  std::string calls;  // C for a create, O for an open
  int handle;         // 0: none got
};

class LockObject : public ::testing::TestWithParam<LockObjectCase> {};

TEST_P(LockObject, IsCreatedOrOpenedAsTheSystemAllows) {
  const LockObjectCase& c = GetParam();
  std::string calls;
  std::size_t creates = 0;
  std::size_t opens = 0;
  const Attempt got = CreateOrOpenNamedObject(
      [&] {
        calls += 'C';
        return creates < c.creates.size() ? c.creates[creates++] : kBroken;
      },
      [&] {
        calls += 'O';
        return opens < c.opens.size() ? c.opens[opens++] : kBroken;
      });
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(got.handle, c.handle);
}

INSTANTIATE_TEST_SUITE_P(
    NamedLock, LockObject,
    ::testing::Values(LockObjectCase{"CreatedOrOpenedByCreating", {kGot}, {}, "C", 7},
                      // Made by a program with more rights: creating (all rights) is denied, opening for a lock is not.
                      LockObjectCase{"MadeByAnElevatedProgram", {kDenied}, {kGot}, "CO", 7},
                      // Its holder let go between the two: it is gone, so creating it is allowed again.
                      LockObjectCase{"GoneBetweenCreateAndOpen", {kDenied, kGot}, {kNotFound}, "COC", 7},
                      LockObjectCase{"OtherFailuresAreNotRetried", {kBroken}, {kGot}, "C", 0},
                      LockObjectCase{"AnOpenThatIsDeniedToo", {kDenied}, {kDenied}, "CO", 0},
                      LockObjectCase{"GivesUpAfterThreeRounds",
                                     {kDenied, kDenied, kDenied, kGot},
                                     {kNotFound, kNotFound, kNotFound},
                                     "COCOCO",
                                     0}),
    testing::CaseName());

}  // namespace
}  // namespace tessik::sim
