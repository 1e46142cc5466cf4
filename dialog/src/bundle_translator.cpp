#include "vq/dialog/bundle_translator.h"

namespace vq::dialog {

BundleTranslator::BundleTranslator(QObject* parent)
    : QTranslator(parent), bundle_(bundle::Bundle::WithIdentifier(kDialogBundleId)) {}

QString BundleTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  if (!bundle_ || !sourceText) return {};
  // A null string tells Qt to show the English text.
  const std::string text = bundle_->LocalizedString(sourceText, "Localizable", "");
  return text.empty() ? QString() : QString::fromStdString(text);
}

}  // namespace vq::dialog
