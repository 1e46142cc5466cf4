// Files that readers must never see half written: the help registry, converted images, constraint
// cache files. The bytes go to a temporary file in the same folder, are synced, and the temporary
// file is renamed over the target; on any failure the old file stays as it was.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// Replaces `path` with `bytes`, giving the new file `mode`. On failure returns false and, when
// `error` is given, says why in one line naming the file.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                           std::string* error = nullptr);

VQ_PDE_END
