#pragma once
// Shows one file of an archive: text as text, pictures Qt can read as a picture, a texture of a
// texture archive as its facts (and as a picture where Qt has a reader for DDS), anything else as
// the hex dump of its start. Only that file is read, and only up to kReadLimit bytes; what is
// shown of a larger text or dump is cut, with a note saying so.
#include <QStackedWidget>
#include <cstdint>

#include "app/ArchiveTree.h"

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace vesk::app {

enum class TPreviewKind : std::uint8_t { pkNone, pkText, pkImage, pkTexture, pkHex };

// How a file of that stored name is shown.
TPreviewKind PreviewKindOf(std::string_view name);

class TFilePreview final : public QStackedWidget {
  Q_OBJECT

 public:
  static constexpr std::uint64_t kReadLimit = 64 * 1024 * 1024;
  static constexpr std::size_t kTextLimit = 512 * 1024;
  static constexpr std::size_t kHexLimit = 4096;

  explicit TFilePreview(QWidget* parent = nullptr);

  void Clear();
  void ShowFile(const TArchiveTree& tree, std::uint32_t file);
  TPreviewKind Kind() const { return fKind; }
  // What the preview shows as text (text, facts, hex dump, notes); empty for a picture alone.
  QString Text() const;
  bool ShowsImage() const;

 private:
  void ShowText(const QString& text);
  void ShowImage(const QImage& image, const QString& caption);

  TPreviewKind fKind = TPreviewKind::pkNone;
  QPlainTextEdit* fText = nullptr;
  QScrollArea* fImageArea = nullptr;
  QLabel* fImage = nullptr;
  QLabel* fImageCaption = nullptr;
};

}  // namespace vesk::app
