#include "vq/dialog/destinations.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

namespace vq::dialog {

// Known printer attributes fill the fields, and what passes the prefix filter becomes a job
// option. So printer-state=5 sets kPaused and goes no further, while sides=one-sided lands in
// `options`. A state other than 4 or 5 reads as idle.
Destination DestinationFromCups(const cups_dest_t& d) {
  Destination dest;
  dest.queue = d.name;
  dest.instance = d.instance ? d.instance : "";
  dest.isDefault = d.is_default != 0;
  for (int o = 0; o < d.num_options; ++o) {
    const std::string name = d.options[o].name;
    const std::string value = d.options[o].value ? d.options[o].value : "";
    if (name == "printer-info")
      dest.info = value;
    else if (name == "printer-location")
      dest.location = value;
    else if (name == "printer-state")
      dest.state = value == "5"   ? Destination::State::kPaused
                   : value == "4" ? Destination::State::kPrinting
                                  : Destination::State::kIdle;
    else if (name == "printer-is-accepting-jobs")
      dest.accepting = value != "false" && value != "0";
    else if (name == "printer-state-message")
      dest.stateMessage = value;
    // Printer attributes describe the queue; only the user's saved choices are job options.
    if (name.rfind("printer-", 0) == 0 || name.rfind("device-", 0) == 0 ||
        name.rfind("marker-", 0) == 0 || name == "copies-supported" ||
        name == "job-sheets-supported")
      continue;
    dest.options.emplace_back(name, value);
  }
  return dest;
}

std::vector<Destination> ListDestinations() {
  DestArray dests;
  *dests.countRef() = cupsGetDests2(CUPS_HTTP_DEFAULT, dests.destsRef());
  std::vector<Destination> list;
  for (int i = 0; i < dests.count(); ++i) list.push_back(DestinationFromCups(dests.get()[i]));
  // The default goes first, the others follow by name.
  std::stable_sort(list.begin(), list.end(), [](const Destination& a, const Destination& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return a.Name() < b.Name();
  });
  return list;
}

std::optional<Destination> FindDestination(const std::vector<Destination>& dests,
                                           std::string_view name) {
  for (const auto& d : dests)
    if (d.Name() == name) return d;
  return std::nullopt;
}

namespace {

// A name that stands in a resource path as it is (CUPS names exclude '/', '#' and blanks anyway).
bool PlainQueueName(const std::string& queue) {
  return !queue.empty() && std::all_of(queue.begin(), queue.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("-_.+@~", c);
  });
}

}  // namespace

std::optional<FetchedPpd> FetchPpd(const std::string& queue, std::string& error) {
  // A file of our own for libcups to fill (or, for a local scheduler, to replace by a link to
  // the queue's PPD): either way the name is ours to remove afterwards.
  char path[PATH_MAX] = "";
  const int fd = cupsTempFd(path, sizeof path);
  if (fd < 0) {
    error = std::string("no temporary file for the PPD: ") + std::strerror(errno);
    return std::nullopt;
  }
  FetchedPpd ppd;
  ppd.copy = TempFile(path);
  // A queue of this scheduler serves its PPD at /printers/QUEUE.ppd: one request. cupsGetPPD3
  // first asks the scheduler where the queue lives, then looks that host up and connects again,
  // which takes twice as long; it stays the way for a queue this scheduler does not serve.
  const bool direct =
      PlainQueueName(queue) &&
      cupsGetFd(CUPS_HTTP_DEFAULT, ("/printers/" + queue + ".ppd").c_str(), fd) == HTTP_STATUS_OK;
  if (!direct && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    error = std::string("cannot reuse the PPD's temporary file: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (::close(fd) == 0 && direct) {
    ppd.path = path;
    return ppd;
  }
  time_t modtime = 0;
  const http_status_t status =
      cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modtime, path, sizeof path);
  if (status == HTTP_STATUS_OK) {
    ppd.path = path;
    return ppd;
  }
  if (status == HTTP_STATUS_NOT_FOUND)
    error = "the queue \"" + queue + "\" has no PPD";
  else
    error = cupsLastErrorString();
  return std::nullopt;
}

}  // namespace vq::dialog
