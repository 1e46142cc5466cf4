// The CUPS destinations the dialog offers: every queue and instance the user can print to, the
// default first, and the queue's PPD fetched from the scheduler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vq/dialog/cups_handles.h"

namespace vq::dialog {

struct Destination {
  std::string queue;
  std::string instance;  // empty for the queue itself
  bool isDefault = false;
  std::string info;      // printer-info, for the chooser
  std::string location;  // printer-location
  // The queue's state as the scheduler last reported it (printer-state): a paused queue keeps
  // jobs waiting; one not accepting jobs (printer-is-accepting-jobs false) refuses them.
  enum class State { kIdle, kPrinting, kPaused } state = State::kIdle;
  bool accepting = true;
  std::string stateMessage;  // printer-state-message, such as "Out of paper"
  // The destination's saved options (lpoptions), applied before the user's changes.
  std::vector<std::pair<std::string, std::string>> options;

  // "QUEUE" or "QUEUE/INSTANCE", as lp -d takes it.
  std::string Name() const { return instance.empty() ? queue : queue + "/" + instance; }
};

// One destination of cupsGetDests2: its names, the printer's description and state, and the
// user's saved choices (the printer's own attributes are not job options).
Destination DestinationFromCups(const cups_dest_t& dest);

// Every destination of the scheduler in force (CUPS_SERVER, client.conf), with the user's
// instances: the default first, then by name.
std::vector<Destination> ListDestinations();

// The destination named "QUEUE" or "QUEUE/INSTANCE"; nullopt when there is none.
std::optional<Destination> FindDestination(const std::vector<Destination>& dests,
                                           std::string_view name);

struct FetchedPpd {
  std::string path;
  TempFile copy;  // set when `path` is a copy made for us
};

// Copies the queue's PPD from the scheduler into a temporary file. nullopt with `error` set when
// the queue has no PPD (a driverless queue) or the scheduler cannot be reached.
std::optional<FetchedPpd> FetchPpd(const std::string& queue, std::string& error);

}  // namespace vq::dialog
