#include "model/tool.h"

#include <charconv>
#include <optional>
#include <variant>

#include "model/plugging.h"
#include "model/state_format.h"
#include "model/state_store.h"

namespace tessik::sim {

namespace {

constexpr const char* kUsage =
    "usage: tessik-sim plug --uid UID [--hid HID]\n"
    "       tessik-sim unplug [--hid HID]\n"
    "       tessik-sim list\n"
    "       tessik-sim hold SECONDS\n"
    "The state file is TESSIK_SIM_STATE, else %LOCALAPPDATA%\\TessikSimulator\\state.txt.\n";

struct Options {
  std::optional<std::int32_t> uid;
  std::optional<std::int32_t> hid;
};

// "--uid UID" and "--hid HID" in any order, each at most once; the error text, or "".
std::string ParseOptions(const std::vector<std::string>& arguments, bool uidAllowed, Options& options) {
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    std::optional<std::int32_t>* slot = name == "--hid" ? &options.hid : nullptr;
    if (name == "--uid" && uidAllowed) slot = &options.uid;
    if (slot == nullptr) return "unknown option '" + name + "'";
    if (slot->has_value()) return name + " given twice";
    if (i + 1 >= arguments.size()) return name + " needs a value";
    *slot = ParseInt32Pattern(arguments[i + 1]);
    if (!*slot) return name + " '" + arguments[i + 1] + "' is no 32-bit number";
  }
  return {};
}

std::string Describe(const Dongle& dongle) {
  return "uid=" + std::to_string(dongle.uid) + " hid=" + std::to_string(dongle.hardwareId);
}

class Tool {
 public:
  Tool(FileSystem& files, const std::string& statePath, std::ostream& out, std::ostream& err)
      : files_(files), statePath_(statePath), out_(out), err_(err) {}

  int Fail(int code, const std::string& message) {
    err_ << "tessik-sim: " << message << '\n';
    return code;
  }

  int Usage(const std::string& message) {
    err_ << "tessik-sim: " << message << '\n' << kUsage;
    return kToolUsage;
  }

  // Runs change on the state read under the lock and saves it, unless change refused.
  template <typename Change>
  int Edit(Change change) {
    auto loaded = LoadLocked(files_, statePath_);
    if (const auto* failure = std::get_if<StoreFailure>(&loaded)) return Fail(kToolStateUnusable, failure->message);
    LockedState& locked = std::get<LockedState>(loaded);
    std::string said;
    const int code = change(locked.state, said);
    if (code != kToolDone) return Fail(code, said);
    if (const std::string error = SaveLocked(files_, statePath_, locked); !error.empty()) {
      return Fail(kToolStateUnusable, error);
    }
    out_ << said << std::flush;
    return kToolDone;
  }

  int List() {
    auto loaded = LoadLocked(files_, statePath_);
    if (const auto* failure = std::get_if<StoreFailure>(&loaded)) return Fail(kToolStateUnusable, failure->message);
    for (const Dongle& dongle : std::get<LockedState>(loaded).state.dongles) out_ << Describe(dongle) << '\n';
    out_ << std::flush;
    return kToolDone;
  }

  int Hold(int seconds, const std::function<void(std::chrono::milliseconds)>& sleep) {
    if (statePath_.empty()) return Fail(kToolStateUnusable, "cannot determine the location of the state file");
    const LockResult taken = files_.Lock(statePath_, kLockTimeout);
    if (taken.status == LockResult::Status::TimedOut) {
      return Fail(kToolStateUnusable, "another process has held the lock of " + statePath_ + " for " +
                                          std::to_string(kLockTimeout.count()) + " ms");
    }
    if (taken.status != LockResult::Status::Ok) {
      return Fail(kToolStateUnusable, "cannot lock state file " + statePath_ + ": " + taken.error);
    }
    // Flushed at once: a test waits for this line to know the lock is held.
    out_ << "holding the lock of " << statePath_ << " for " << seconds << " s" << std::endl;
    sleep(std::chrono::seconds(seconds));
    return kToolDone;
  }

 private:
  FileSystem& files_;
  const std::string& statePath_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int RunTool(const std::vector<std::string>& arguments, FileSystem& files, const std::string& statePath,
            std::ostream& out, std::ostream& err, const std::function<void(std::chrono::milliseconds)>& sleep) {
  Tool tool(files, statePath, out, err);
  if (arguments.empty()) return tool.Usage("no command given");
  const std::string& command = arguments[0];
  if (command == "plug" || command == "unplug") {
    Options options;
    if (const std::string error = ParseOptions(arguments, command == "plug", options); !error.empty()) {
      return tool.Usage(error);
    }
    if (command == "plug") {
      if (!options.uid) return tool.Usage("plug needs --uid UID");
      return tool.Edit([&](State& state, std::string& said) {
        const PlugResult result = Plug(state, *options.uid, options.hid);
        said = result.plugged ? "plugged " + Describe(*result.plugged) + "\n" : result.refusal;
        return result.plugged ? kToolDone : kToolRefused;
      });
    }
    return tool.Edit([&](State& state, std::string& said) {
      const std::vector<Dongle> removed = Unplug(state, options.hid);
      if (options.hid && removed.empty()) {
        said = "no attached dongle has hardware ID " + std::to_string(*options.hid);
        return kToolRefused;
      }
      for (const Dongle& dongle : removed) said += "unplugged " + Describe(dongle) + "\n";
      return kToolDone;
    });
  }
  if (command == "list") {
    if (arguments.size() != 1) return tool.Usage("list takes no arguments");
    return tool.List();
  }
  if (command == "hold") {
    int seconds = -1;
    if (arguments.size() == 2) {
      const std::string& text = arguments[1];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (ec != std::errc{} || end != text.data() + text.size()) seconds = -1;
    }
    if (seconds < 0 || seconds > kMaxHoldSeconds) {
      return tool.Usage("hold needs SECONDS, 0.." + std::to_string(kMaxHoldSeconds));
    }
    return tool.Hold(seconds, sleep);
  }
  return tool.Usage("unknown command '" + command + "'");
}

}  // namespace tessik::sim
