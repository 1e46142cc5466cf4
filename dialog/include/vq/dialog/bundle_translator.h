// The dialog's texts in the user's language, from the string tables of its bundle (the same
// `"key" = "value";` tables the panels use), keyed by the English text. Installed on the
// application, it translates every tr() and every text of the Designer files.
#pragma once

#include <QTranslator>

#include <optional>

#include "vq/bundle.h"

namespace vq::dialog {

// Identifier of the dialog's bundle (dialog/bundle/VelmoraPrint.bundle).
inline constexpr const char* kDialogBundleId = "com.velmora.print-dialog";

class BundleTranslator : public QTranslator {
  Q_OBJECT

 public:
  // Finds the dialog's bundle among the installed ones and those of $VELMORA_PDFDRIVER_BUNDLES;
  // without it every text stays English.
  explicit BundleTranslator(QObject* parent = nullptr);

  bool isEmpty() const override { return !bundle_; }
  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;

 private:
  std::optional<bundle::Bundle> bundle_;
};

}  // namespace vq::dialog
