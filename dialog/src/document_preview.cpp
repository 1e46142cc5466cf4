/*
 * Draws the first printed sheet of a PDF document. The constructor opens the file and sets the
 * status that Sheet tests. Sheet finds the pages that fall on the first sheet, works out its shape
 * and grid, and paints each page into its cell. Page supplies the page images and keeps them in
 * pages_, so a redraw at the same or a smaller size can reuse them.
 */
#include "vq/dialog/document_preview.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>

#include "vq/dialog/preview_layout.h"
#include "vqpdf/pdf.h"

namespace vq::dialog {

// An empty path leaves the status at its initial value. A document without pages counts as
// kNotPdf, so kReady means at least one page.
DocumentPreview::DocumentPreview(const std::string& path) {
  if (path.empty()) return;
  std::string error;
  document_ = vqpdf::Document::Open(path, error);
  status_ = document_ && document_->PageCount() > 0 ? Status::kReady : Status::kNotPdf;
}

DocumentPreview::~DocumentPreview() = default;

int DocumentPreview::pageCount() const { return document_ ? document_->PageCount() : 0; }

// Needs an open document. `pixels` is the wanted length of the longer side.
const QImage& DocumentPreview::Page(int number, int pixels) {
  QImage& image = pages_[number];
  // A page is rendered once, large enough for a sheet of one page; smaller uses scale it down.
  if (!image.isNull() && std::max(image.width(), image.height()) >= pixels) return image;
  const vqpdf::Rect box = document_->VisibleBox(number).value_or(vqpdf::Rect{0, 0, 612, 792});
  // A box of 612 by 792 points at 1584 pixels gives 144 dpi and an image of 1224 by 1584. The 1.0
  // keeps an empty box from dividing by zero.
  const double dpi = 72.0 * pixels / std::max({box.width, box.height, 1.0});
  const int width = std::max(1, static_cast<int>(box.width * dpi / 72.0));
  const int height = std::max(1, static_cast<int>(box.height * dpi / 72.0));
  std::string error;
  const auto bitmap = document_->Render(number, dpi, width, height, error);
  if (!bitmap) {
    // A page that cannot be drawn shows as a blank page.
    image = QImage(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
  }
  image = QImage(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    const auto row = bitmap->row(y);
    // Copied row by row because QImage pads its lines to four bytes.
    std::memcpy(image.scanLine(y), row.data(), std::min<std::size_t>(row.size(), width * 3u));
  }
  // The turn is made before the image is kept, so later uses get it upright.
  if (const int turn = document_->Rotation(number).value_or(0); turn != 0)
    image = image.transformed(QTransform().rotate(turn));
  return image;
}

QImage DocumentPreview::Sheet(const StandardSettings& settings, double paperWidth,
                              double paperHeight, QSize box, double pixelRatio) {
  if (status_ != Status::kReady || box.isEmpty()) return {};
  const std::vector<int> pages =
      FirstSheetPages(settings.pageRanges, settings.pageSet, settings.numberUp, pageCount());
  if (pages.empty()) return {};
  // The first page's upright size stands for every page.
  const vqpdf::Rect first = document_->VisibleBox(pages.front()).value_or(vqpdf::Rect{});
  // A quarter turn swaps the sides: 612 by 792 turned by 90 counts as 792 by 612.
  const bool firstTurned = document_->Rotation(pages.front()).value_or(0) % 180 != 0;
  double pageW = std::max(firstTurned ? first.height : first.width, 1.0);
  double pageH = std::max(firstTurned ? first.width : first.height, 1.0);
  double sheetW = paperWidth > 0 ? paperWidth : pageW;
  double sheetH = paperHeight > 0 ? paperHeight : pageH;
  // Landscape turns the sheet; automatic turns it for a landscape page alone on it.
  const bool wide =
      settings.orientation == Orientation::kLandscape ||
      (settings.orientation == Orientation::kAutomatic && settings.numberUp == 1 && pageW > pageH);
  // Swaps only when the shape differs from the wanted one: 595 by 842 becomes 842 by 595 for
  // landscape, and paper that is already wide stays.
  if (wide != (sheetW > sheetH)) std::swap(sheetW, sheetH);

  const double scale = std::min(box.width() / sheetW, box.height() / sheetH);
  const QSizeF sheet(sheetW * scale * pixelRatio, sheetH * scale * pixelRatio);
  QImage image(sheet.toSize(), QImage::Format_RGB32);
  // With the ratio set, the painter works in the units of `box` while the image holds pixelRatio
  // times as many pixels each way.
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const SheetGrid grid = GridFor(settings.numberUp, sheetW, sheetH, pageW, pageH);
  const double cellW = sheetW * scale / grid.columns, cellH = sheetH * scale / grid.rows;
  const double margin = std::min(cellW, cellH) * 0.04;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Cells fill from left to right, then down: with two columns, page index 3 goes to the second
    // column of the second row.
    const QRectF cell(cellW * (i % grid.columns), cellH * (i / grid.columns), cellW, cellH);
    const QRectF inner = cell.adjusted(margin, margin, -margin, -margin);
    QImage page =
        Page(pages[i], static_cast<int>(std::max(inner.width(), inner.height()) * pixelRatio * 2));
    // This turns a copy; the kept image stays upright for other layouts.
    if (grid.turned) page = page.transformed(QTransform().rotate(-90));
    const QSizeF fitted = QSizeF(page.size()).scaled(inner.size(), Qt::KeepAspectRatio);
    const QRectF target(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, page);
    if (pages.size() > 1) {
      painter.setPen(QColor(0, 0, 0, 40));
      painter.drawRect(target);
    }
  }
  painter.setPen(Qt::gray);
  // The 1 taken off keeps the right and bottom lines inside the image.
  painter.drawRect(QRectF(0, 0, sheetW * scale - 1, sheetH * scale - 1));
  return image;
}

}  // namespace vq::dialog
