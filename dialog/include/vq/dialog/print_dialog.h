// The print dialog window: destination chooser, the General tab (copies, pages, paper size,
// two-sided, orientation), one tab per plug-in panel, "Other options" with every PPD option the
// panels and the General tab leave out, and a summary. It shows a DialogSession and prints
// through it; the session is rebuilt whenever another destination is chosen.
//
// A large PPD has thousands of options: "Other options" is built after the first frame, a slice
// of rows at a time while the event loop is idle, and at once when its tab is shown first. The
// document's preview is also made after the first frame.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vq/dialog/destinations.h"
#include "vq/dialog/dialog_session.h"
#include "vq/dialog/document_preview.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/ui/qt.h"

class QAction;
class QComboBox;
class QEvent;
class QShowEvent;
class QFormLayout;
class QVBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace Ui {
class PrintDialog;
}

namespace vq::dialog {

struct DialogSetup {
  std::vector<Destination> destinations;
  std::string initialDestination;  // "QUEUE[/INSTANCE]"; empty: the first (the default)
  std::string ppdFile;             // set: show this PPD, no destinations
  OptionList options;              // from the command line
  std::vector<std::string> documents;
  std::string title;  // the job's title
  // Remembered standard settings, applied before the destination's own options.
  OptionList remembered;
  // The user's preference file that keeps the panels' remembered values between dialogs; empty:
  // they last as long as the dialog (tests).
  std::string rememberedValuesFile;
  // Told the destination ("QUEUE[/INSTANCE]") and standard settings of every job sent.
  std::function<void(const std::string& destination, const StandardSettings& standard)> onPrinted;
  // The initial destination's PPD being fetched and opened (StartOpeningInitialPpd), so that it
  // comes while the application starts and the plug-ins load; the dialog starts it itself
  // otherwise. Shared so that the setup stays copyable.
  std::shared_ptr<std::future<OpenedPpd>> initialPpd;
};

// The destination the dialog shows first: `initialDestination`, else the first one; -1 without
// destinations or with a PPD file.
int InitialDestinationIndex(const DialogSetup& setup);
// Starts fetching and opening the initial destination's PPD on a thread (see `initialPpd`).
void StartOpeningInitialPpd(DialogSetup& setup);

class PrintDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens a file in the desktop's viewer (xdg-open); tests replace it.
  using Opener = std::function<bool(const QString& path)>;
  // Shows messages to the user; tests replace it to see them.
  using AlertPresenter =
      std::function<void(QMessageBox::Icon icon, const QString& text, const QString& detail)>;

  PrintDialog(DialogSetup setup, std::vector<std::unique_ptr<Plugin>> plugins, DialogHost::Log log,
              QWidget* parent = nullptr);
  ~PrintDialog() override;

  void setAlertPresenter(AlertPresenter presenter) { alert_ = std::move(presenter); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  DialogSession* session() const { return session_.get(); }
  QTabWidget* tabs() const;
  QPushButton* printButton() const { return printButton_; }
  int lastJobId() const { return lastJobId_; }
  // True once every row of "Other options" exists (the tab was shown or built while idle).
  bool otherOptionsBuilt() const { return otherNext_.group >= otherGroups_.size(); }
  ui::qt::QtToolkit& toolkit() { return toolkit_; }

  // Switches to the destination at `index` of the chooser.
  bool chooseDestination(int index);

  // What the buttons do once the user has said where or under which name (the file chooser and
  // the preset window stay in the slots below). Each answers whether it succeeded; a failure
  // has been shown to the user.
  bool saveJobFileTo(const QString& path);
  bool previewDocument();
  bool savePresetAs(const QString& name, bool keepCredentials);

 public slots:
  // The Print button: the panels' checks, then the job; the dialog closes only when it was sent.
  void print();
  void saveJobFile();
  void savePreset();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct OptionRow {
    QComboBox* combo = nullptr;
    QHBoxLayout* layout = nullptr;  // the combo box, then the conflict icon once there is one
    QLabel* warning = nullptr;
  };

  void showSession();
  void clearSession();
  void buildGeneralTab(const std::vector<PpdGroupInfo>& groups);
  // The printer's description, state and location, and what the user should know first.
  void showDestinationState();
  // Draws the first sheet of the document as the General tab's settings lay it out.
  void refreshPreview();
  // Empties "Other options" and lists the groups and options it is to show.
  void resetOtherOptionsTab(std::vector<PpdGroupInfo> groups);
  // Adds up to `limit` rows to "Other options", in the PPD's order.
  void buildOtherRows(std::size_t limit);
  // Builds the rows not built yet at the next idle moments, a slice at a time.
  void scheduleOtherRows();
  void refreshRow(const std::string& keyword, OptionRow& row);
  void refreshMarks();
  void refreshSummary();
  void fillChoices(QComboBox* combo, const std::vector<PpdGroupInfo>& groups,
                   const std::string& option);
  void readStandardFromWidgets();
  void tabChanged(int index);
  void report(QMessageBox::Icon icon, const QString& text, const QString& detail);
  // Shows why a save or preview did not happen; true when it did.
  bool reportOutcome(const PrintOutcome& outcome, const QString& failure);

  std::unique_ptr<Ui::PrintDialog> ui_;
  DialogSetup setup_;
  DialogHost::Log log_;
  ui::qt::QtToolkit toolkit_;
  // Declared before the session: the libraries stay loaded until every panel is gone.
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::unique_ptr<DialogSession> session_;
  std::vector<QWidget*> panelPages_;  // tab pages holding the panels' views, in panel order
  std::map<std::string, OptionRow> otherRows_;
  // What "Other options" still has to build: its groups, only options no other tab shows, and
  // where the next row goes.
  std::vector<PpdGroupInfo> otherGroups_;
  struct {
    std::size_t group = 0, option = 0;
    QVBoxLayout* box = nullptr;   // the group box being built
    QFormLayout* form = nullptr;  // its form of at most kOtherRowsPerForm rows being filled
    int labelWidth = 0;           // the group's widest title, so that its forms line up
  } otherNext_;
  bool otherScheduled_ = false;
  // The broken constraints each option takes part in, one per line, from the last refresh.
  std::map<std::string, QString> conflictTips_;
  QPixmap warningPixmap_;
  QPushButton* printButton_ = nullptr;
  QAction* saveFileAction_ = nullptr;  // in the Save button's menu
  QAction* presetAction_ = nullptr;
  std::unique_ptr<DocumentPreview> preview_;  // opened after the first frame
  AlertPresenter alert_;
  Opener opener_;
  std::string previewFolder_;  // private folder of this dialog's previews, made on first use
  int previews_ = 0;
  int lastJobId_ = 0;
  int current_ = -1;  // index of the shown destination in setup_.destinations
  bool updating_ = false;
  bool sized_ = false;  // the first show has sized the window
};

}  // namespace vq::dialog
