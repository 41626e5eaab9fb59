#include "tests/unit/fake_library.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/entry_points_listed.h"

namespace fake {

namespace {

std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u >= 0x20 && u < 0x7F && b != '"' && b != '\\') {
      out.push_back(b);
    } else {
      out += "\\x";
      out.push_back("0123456789ABCDEF"[u / 16]);
      out.push_back("0123456789ABCDEF"[u % 16]);
    }
  }
  return out + "\"";
}

std::int32_t Record(Call call) {
  auto& calls = Library().calls;
  calls.push_back(std::move(call));
  return calls.back().result;
}

// What a fake does with each argument, by its type, once it is described: numbers are
// noted, TSK_Open's hardwareId is filled in, TSK_Write's text is kept, TSK_Read's buffer
// is filled. An entry with a parameter of another type does not compile until it is added.
void Take(Call& call, std::int32_t number) { call.numbers.push_back(number); }

void Take(Call& call, std::int32_t* hardwareId) {
  call.pointer = hardwareId;
  if (hardwareId != nullptr) *hardwareId = Library().script.hardwareId;
}

void Take(Call& call, const char* text) {
  call.pointer = text;
  if (text != nullptr) call.text = text;
}

void Take(Call& call, char* buffer) {
  call.pointer = buffer;
  if (buffer == nullptr) return;
  const std::string& fill = Library().script.readFill;
  std::memcpy(buffer, fill.data(), std::min(fill.size(), kReadBufferSize));
}

// The fake of the entry named Name: records the call and answers the scripted result.
template <const char* Name, typename... Parameters>
std::int32_t TSK_API Fake(Parameters... arguments) {
  Call call;
  call.name = Name;
  (call.arguments.push_back(Described(arguments)), ...);
  (Take(call, arguments), ...);
  constexpr std::size_t place = listed::PlaceOf(Name);
  call.result = Library().script.results[place];
  return Record(std::move(call));
}

// The fake of the entry whose pointer type entry has.
template <const char* Name, typename... Parameters>
constexpr auto FakeFor(std::int32_t(TSK_API*)(Parameters...)) {
  return &Fake<Name, Parameters...>;
}

#define TSK_FAKE_NAME(result, name, parameters) constexpr char k##name[] = #name;
TSK_ENTRY_POINTS(TSK_FAKE_NAME)
#undef TSK_FAKE_NAME

}  // namespace

#define TSK_DEFINE_FAKE(result, name, parameters) decltype(::name) const name = FakeFor<k##name>(decltype(::name){});
TSK_ENTRY_POINTS(TSK_DEFINE_FAKE)
#undef TSK_DEFINE_FAKE

Recorder& Library() {
  static Recorder recorder;
  return recorder;
}

void Reset() {
  // Not Unbind: the handle is a dummy that no loader may free.
  LibraryHandle = nullptr;
  ForEachEntry([](auto& entry, const char*) { entry = nullptr; });
  Library() = {};
}

bool Install(const std::vector<std::string>& missing) {
  std::vector<std::string> unknown = missing;
  const auto leftOut = [&missing, &unknown](const char* name) {
    std::erase(unknown, name);
    return std::find(missing.begin(), missing.end(), name) != missing.end();
  };
  static int dummyModule = 0;
  LibraryHandle = leftOut(kLibraryItself) ? nullptr : &dummyModule;
  // Each entry of the table (::TSK_Open) gets the fake of its own name (fake::TSK_Open).
#define TSK_INSTALL_FAKE(result, name, parameters) ::name = leftOut(#name) ? nullptr : name;
  TSK_ENTRY_POINTS(TSK_INSTALL_FAKE)
#undef TSK_INSTALL_FAKE
  return unknown.empty();
}

testing::AssertionResult OpensAndClosesBalance(const std::vector<Call>& calls) {
  bool isOpen = false;
  std::int32_t open = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    const bool usesHandle = listed::TakesHandle(call.name);
    if (call.name == "TSK_Open" && call.result >= 0) {
      if (isOpen) return testing::AssertionFailure() << "call " << i << " opens a second dongle: " << call.Describe();
      isOpen = true;
      open = call.result;
    } else if (usesHandle && (!isOpen || call.numbers.at(0) != open)) {
      return testing::AssertionFailure() << "call " << i << " uses a handle that is not open: " << call.Describe();
    } else if (call.name == "TSK_Close") {
      isOpen = false;
    }
  }
  if (isOpen) return testing::AssertionFailure() << "handle " << open << " was opened and never closed";
  return testing::AssertionSuccess();
}

std::string Call::Describe() const {
  std::string out = name + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) out += (i ? ", " : "") + arguments[i];
  return out + ")";
}

std::string Described(std::int32_t number) { return std::to_string(number); }
std::string Described(const std::int32_t* hardwareId) { return hardwareId ? "&hardwareId" : "null"; }
std::string Described(const char* text) { return text ? Quoted(text) : "null"; }
std::string Described(const std::string& text) { return Quoted(text); }
std::string Described(char* buffer) {
  if (buffer == nullptr) return "null";
  return std::all_of(buffer, buffer + kReadBufferSize, [](char b) { return b == 0; }) ? "zeroed buffer"
                                                                                      : "dirty buffer";
}

}  // namespace fake
