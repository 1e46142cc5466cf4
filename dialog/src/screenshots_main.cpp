// velmora-print-screenshots: renders every tab of the dialog, on a PPD file and with the plug-ins
// of VELMORA_PDE_PATH, to PNG files, so that a person can see the dialog without installing it.
// Run under a display (scripts/screenshots.sh starts Xvfb); not installed.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTabWidget>

#include <iostream>

#include "vq/dialog/bundle_translator.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/ppd_model.h"
#include "vq/dialog/print_dialog.h"

namespace {

// Lets the window system draw what was asked for.
void Settle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString FileName(int index, QString title) {
  title.remove('&');
  title = title.toLower().replace(QRegularExpression("[^a-z0-9]+"), "-");
  return QString("%1-%2.png").arg(index, 2, 10, QChar('0')).arg(title);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  // A desktop font of another size, as a user who set one sees the dialog.
  if (args.size() > 2 && args[1] == "--font-size" && args[2].toInt() > 0) {
    QFont font = QApplication::font();
    font.setPointSize(args[2].toInt());
    QApplication::setFont(font);
    args.remove(1, 2);
  }
  if ((args.size() != 4 && args.size() != 5) || args[1] != "--ppd") {
    std::cerr << "usage: velmora-print-screenshots [--font-size POINTS] --ppd FILE OUTDIR "
                 "[DOCUMENT]\n"
                 "Writes one PNG per tab of the dialog into OUTDIR, with DOCUMENT (a PDF file)\n"
                 "in its preview.\n";
    return args.contains("--help") ? 0 : 1;
  }
  std::string error;
  if (!vq::dialog::PpdModel::Open(args[2].toStdString(), error)) {
    std::cerr << "velmora-print-screenshots: " << error << '\n';
    return 1;
  }
  vq::dialog::BundleTranslator translator;
  QApplication::installTranslator(&translator);
  auto scan = vq::dialog::LoadPlugins(vq::dialog::PluginFolders());
  for (const auto& m : scan.messages) std::cerr << "velmora-print-screenshots: " << m << '\n';
  vq::dialog::DialogSetup setup;
  setup.ppdFile = args[2].toStdString();
  setup.title = "document.pdf";
  if (args.size() == 5) setup.documents.push_back(args[4].toStdString());
  vq::dialog::PrintDialog dialog(std::move(setup), std::move(scan.plugins),
                                 [](const std::string& m) { std::cerr << m << '\n'; });
  // The size the dialog takes by itself, as a user first sees it.
  dialog.show();
  Settle();
  // What the layout asks for against what the window got: a smaller window squeezes fields.
  std::cerr << "velmora-print-screenshots: window " << dialog.width() << "x" << dialog.height()
            << ", asks " << dialog.sizeHint().width() << "x" << dialog.sizeHint().height()
            << ", needs at least " << dialog.minimumSizeHint().width() << "x"
            << dialog.minimumSizeHint().height() << "\n";
  QDir().mkpath(args[3]);
  for (int i = 0; i < dialog.tabs()->count(); ++i) {
    dialog.tabs()->setCurrentIndex(i);
    Settle();
    const QString path = QDir(args[3]).filePath(FileName(i + 1, dialog.tabs()->tabText(i)));
    if (!dialog.grab().save(path)) {
      std::cerr << "velmora-print-screenshots: cannot write " << path.toStdString() << '\n';
      return 1;
    }
    std::cout << path.toStdString() << '\n';
  }
  return 0;
}
