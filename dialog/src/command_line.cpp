/*
 * Turns the program's arguments into a CommandLine, or into an error text and no value. One pass
 * sorts the arguments into documents, flags and flags with a value. The -o texts go through
 * libcups' own parser and add up in order, while a repeated -P or --ppd keeps the last value.
 * Nothing is opened or looked up here, so a missing queue or file goes unnoticed at this stage.
 */
#include "vq/dialog/command_line.h"

#include <cups/cups.h>

namespace vq::dialog {

std::string UsageText() {
  return "Usage: velmora-print [-P QUEUE[/INSTANCE] | --ppd FILE] [-o name=value ...] "
         "[DOCUMENT...]\n"
         "Opens the print dialog of the Velmora driver for the documents (standard input when\n"
         "none is given) and prints them through CUPS.\n"
         "\n"
         "  -P QUEUE[/INSTANCE]  the destination to start with (default: the one printed to\n"
         "                       last, else the CUPS default)\n"
         "  --ppd FILE           show the options of this PPD instead of a queue's\n"
         "  -o name=value        a job option, as lp -o takes it; may be repeated\n"
         "  -h, --help           show this text and exit\n"
         "\n"
         "Plug-in panels are loaded from the folders of VELMORA_PDE_PATH (colon-separated)\n"
         "and from the installed plug-in folder.\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine line;
  bool optionsEnded = false;
  auto addOptions = [&](const std::string& text) {
    cups_option_t* parsed = nullptr;
    // One text may hold several options: "Duplex=None copies=2" adds two pairs. They are copied
    // into strings before cupsFreeOptions releases the array.
    const int count = cupsParseOptions(text.c_str(), 0, &parsed);
    for (int i = 0; i < count; ++i) line.options.emplace_back(parsed[i].name, parsed[i].value);
    cupsFreeOptions(count, parsed);
    return count > 0;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes what follows the first `prefix` characters, else the next argument, and moves `i` past
    // it: "-Plaser" and "-P laser" both give "laser". The next argument is taken even when it
    // starts with a dash.
    auto value = [&](const std::string& flag, std::size_t prefix) -> std::optional<std::string> {
      if (a.size() > prefix) return a.substr(prefix);
      if (i + 1 < args.size()) return args[++i];
      error = flag + " needs a value";
      return std::nullopt;
    };
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      if (a == "-") {
        error = "\"-\" is not a document; give no document to print standard input";
        return std::nullopt;
      }
      line.documents.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-h" || a == "--help") {
      line.help = true;
    } else if (a.rfind("-P", 0) == 0) {
      auto v = value("-P", 2);
      if (!v) return std::nullopt;
      line.destination = *v;
    } else if (a == "--ppd" || a.rfind("--ppd=", 0) == 0) {
      // Passing the whole length as the prefix makes `value` go straight to the next argument.
      auto v = a == "--ppd" ? value("--ppd", a.size()) : std::optional(a.substr(6));
      if (!v) return std::nullopt;
      line.ppdFile = *v;
    } else if (a.rfind("-o", 0) == 0) {
      auto v = value("-o", 2);
      if (!v) return std::nullopt;
      if (!addOptions(*v)) {
        error = "-o \"" + *v + "\" is not a name=value option";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + a + " (see --help)";
      return std::nullopt;
    }
  }
  // An empty value counts as not given.
  if (line.ppdFile.empty() || line.destination.empty()) return line;
  error = "-P and --ppd cannot be used together";
  return std::nullopt;
}

}  // namespace vq::dialog
