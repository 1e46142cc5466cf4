// The prints of the whole-chain test: for each, what the user does in velmora-print's window
// (run by the driver inside the installed program) and what must come out at the printer and in
// the job's attributes (checked by the test). One table serves both sides.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace chain {

inline constexpr const char* kFeaturesQueue = "vqchainfeatures";
inline constexpr const char* kAccountQueue = "vqchainaccount";
inline constexpr const char* kTicket = "com.velmora.rk.jt.printsettings.pdf.ww.";

struct Scenario {
  std::string name;
  std::string queue;
  // Chooses and types in the window as the user does, up to (not including) Print; answers ""
  // or every step that failed.
  std::function<std::string(QWidget* dialog)> drive;
  // What jobstream-inspect must report: ticket paths ("": absent) with their values (a list
  // joined by ","), job attributes (codes), trailer lines, and secrets opened with the key.
  std::map<std::string, std::string> ticket, attributes, trailer, secrets;
  // Job options the dialog sent that the stream does not carry, as the scheduler keeps them.
  std::map<std::string, std::string> options;
  // Typed passwords: never in the clear in the stream.
  std::vector<std::string> passwords;
};

const std::vector<Scenario>& Scenarios();
const Scenario* FindScenario(const std::string& name);

}  // namespace chain
