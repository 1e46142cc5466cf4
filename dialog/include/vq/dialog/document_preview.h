// The picture of the first printed sheet of a document for the dialog's preview: its pages
// rendered small (each once, then kept), laid on the sheet as the General tab asks (turn, pages
// per sheet, page ranges, odd or even sheets).
#pragma once

#include <QImage>
#include <QSize>

#include <map>
#include <memory>
#include <string>

#include "vq/dialog/job_options.h"

namespace vqpdf {
class Document;
}

namespace vq::dialog {

class DocumentPreview {
 public:
  enum class Status { kReady, kNoDocument, kNotPdf };

  // Opens `path` (empty: no document); status() says whether there is anything to show.
  explicit DocumentPreview(const std::string& path);
  ~DocumentPreview();

  Status status() const { return status_; }
  int pageCount() const;

  // The first sheet within `box` (device-independent pixels, drawn for `pixelRatio`), on paper of
  // `paperWidth` x `paperHeight` points, or of the first page's size when they are 0. A null
  // image when there is nothing to show or no page is printed.
  QImage Sheet(const StandardSettings& settings, double paperWidth, double paperHeight, QSize box,
               double pixelRatio);

 private:
  // Page `number` (from 1), upright, about `pixels` high at its longer side.
  const QImage& Page(int number, int pixels);

  Status status_ = Status::kNoDocument;
  std::unique_ptr<vqpdf::Document> document_;
  std::map<int, QImage> pages_;
};

}  // namespace vq::dialog
