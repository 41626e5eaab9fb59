// Getting hold of the named object that is a lock, whichever program created it.
#pragma once

namespace tessik::sim {

// Why a create or open of a named object failed.
enum class NamedObjectError { None, AccessDenied, NotFound, Other };

template <typename Handle>
struct NamedObjectAttempt {
  Handle handle{};
  NamedObjectError error = NamedObjectError::Other;
};

// Creating a named object that exists already opens it, asking for every right; one created by a
// program with more rights (an elevated one beside a normal one) refuses that with access denied,
// while opening it for what a lock needs is allowed. Opening finds nothing when its last holder let
// go meanwhile: then creating is tried again. create and open return a NamedObjectAttempt.
template <typename Create, typename Open>
auto CreateOrOpenNamedObject(Create create, Open open) -> decltype(create()) {
  constexpr int kAttempts = 3;
  decltype(create()) attempt;
  for (int i = 0; i < kAttempts; ++i) {
    attempt = create();
    if (attempt.error != NamedObjectError::AccessDenied) return attempt;
    attempt = open();
    if (attempt.error != NamedObjectError::NotFound) return attempt;
  }
  return attempt;
}

}  // namespace tessik::sim
