// Presets: the dialog's settings kept as a CUPS instance of the queue ("QUEUE/NAME") in the
// user's lpoptions file, as `lpoptions -p QUEUE/NAME -o ...` keeps them, so that every print
// dialog on the system can print with them by choosing that instance.
#pragma once

#include <string>
#include <string_view>

#include "vq/dialog/job_options.h"

namespace vq::dialog {

// ~/.cups/lpoptions, the file libcups reads a user's instances from ($HOME, else the password
// database).
std::string UserLpoptionsPath();

// A name lpoptions takes as an instance: printable, no blank, '/', '#', quote or backslash, at
// most 127 bytes. False with `error` in one line otherwise.
bool IsValidPresetName(std::string_view name, std::string& error);

// What a preset keeps of the job options: not the page ranges (they belong to one document), not
// the paper arrays (the dialog derives them from the paper each time), never a remembered-value
// key, and the credential keys only when `keepCredentials`.
OptionList PresetOptions(const OptionList& jobOptions, bool keepCredentials);

// Stores `options` as the instance `queue`/`name` in the lpoptions file at `path`: that
// instance's line is replaced (a default instance stays the default), every other line is kept.
// The file is replaced atomically and left readable by its owner only. False with `error`.
bool SavePreset(const std::string& path, const std::string& queue, const std::string& name,
                const OptionList& options, std::string& error);

}  // namespace vq::dialog
