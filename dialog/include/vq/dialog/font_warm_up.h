// Fills Qt's font database from fontconfig on a thread of its own. The first text a window
// measures fills it otherwise, a good part of the time before the dialog's first frame; begun
// right after the application object, it runs while the destinations and plug-ins load.
#pragma once

#include <thread>

namespace vq::dialog {

class FontWarmUp {
 public:
  FontWarmUp();   // needs the QGuiApplication: the platform provides the font database
  ~FontWarmUp();  // waits for the thread
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace vq::dialog
