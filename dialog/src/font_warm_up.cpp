#include "vq/dialog/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

namespace vq::dialog {

// QFontDatabase is thread-safe: a window measuring text meanwhile waits for the filled database.
FontWarmUp::FontWarmUp() : thread_([] { QFontDatabase::families(); }) {}

FontWarmUp::~FontWarmUp() { thread_.join(); }

}  // namespace vq::dialog
