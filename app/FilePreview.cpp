/*
 * Shows one archived file on one of two stacked pages: plain text, or a picture with a caption.
 * ShowFile picks the kind from the name, refuses files over the read limit before extracting them,
 * then tries the kinds in turn, with the hex dump as the last resort. The kind may therefore
 * change after the data is read, when a picture does not decode. Which page is current tells Text
 * and ShowsImage what to report.
 */
#include "app/FilePreview.h"

#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "app/ArchiveTreeModel.h"
#include "platform/AsciiCase.h"

namespace vesk::app {
namespace {

// Lower case and without dots, the form ExtensionOf returns.
constexpr std::string_view kTextExtensions[] = {
    "txt", "ini", "xml", "json", "psc", "csv", "log", "cfg", "toml", "yaml", "yml", "html",
    "htm", "md",  "lua", "js",  "css", "bat", "sh",  "lst", "vdf", "ssf", "tsv"};

// Gives the lower-case extension without its dot. A dot in a folder name does not count: in
// "meshes.v2\readme" the last dot is at 6 and the separator at 9, so the result is empty.
std::string ExtensionOf(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t separator = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
    return {};
  return platform::LowerAscii(name.substr(dot + 1));
}

// The list depends on the image plugins Qt finds at run time, so the same name can be a picture on
// one machine and a hex dump on another.
bool QtReadsImages(const std::string& extension) {
  return !extension.empty() &&
         QImageReader::supportedImageFormats().contains(QByteArray::fromStdString(extension));
}

// Each row holds an eight-digit hex offset, 16 byte columns and the same bytes as text. The two
// bytes 41 00 give "00000000  41 00", padding for 14 missing bytes, then "A.".
QString HexDump(std::span<const std::uint8_t> bytes) {
  QString dump;
  for (std::size_t line = 0; line < bytes.size(); line += 16) {
    dump += QStringLiteral("%1  ").arg(line, 8, 16, QLatin1Char('0'));
    QString text;
    for (std::size_t i = line; i < line + 16; ++i) {
      if (i < bytes.size()) {
        dump += QStringLiteral("%1 ").arg(uint{bytes[i]}, 2, 16, QLatin1Char('0'));
        // Only printable ASCII is shown as itself; a line feed or tab in the data would break the
        // row.
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QChar(bytes[i]) : QChar(u'.');
      } else {
        // As wide as one byte, so the text column of a short last row still lines up.
        dump += QStringLiteral("   ");
      }
    }
    dump += QLatin1Char(' ') + text + QLatin1Char('\n');
  }
  return dump;
}

QString CutNote(std::size_t shown, std::uint64_t size) {
  return QStringLiteral("\n[cut: the first %1 of %2 are shown]")
      .arg(ShortSize(shown), ShortSize(size));
}

QString TextureFacts(const TBSFileFO4& texture) {
  QString facts = QStringLiteral("Texture %1 x %2, %3 mip levels, format %4 (DXGI %5)")
                      .arg(uint{texture.Width})
                      .arg(uint{texture.Height})
                      .arg(uint{texture.NumMips})
                      .arg(QString::fromStdString(texture.DXGIFormatName()))
                      .arg(uint{texture.DXGIFormat});
  if (texture.CubeMaps == 0x0801) facts += QStringLiteral(", cube map");
  return facts + QStringLiteral(", %1 chunks").arg(texture.TexChunks.size());
}

}  // namespace

TPreviewKind PreviewKindOf(std::string_view name) {
  const std::string extension = ExtensionOf(name);
  // Tested before Qt's formats, so a DDS file stays a texture, with its facts, even where Qt can
  // read it.
  if (extension == "dds") return TPreviewKind::pkTexture;
  for (std::string_view text : kTextExtensions)
    if (extension == text) return TPreviewKind::pkText;
  if (QtReadsImages(extension)) return TPreviewKind::pkImage;
  return TPreviewKind::pkHex;
}

TFilePreview::TFilePreview(QWidget* parent) : QStackedWidget(parent) {
  fText = new QPlainTextEdit;
  fText->setObjectName(QStringLiteral("PreviewText"));
  fText->setReadOnly(true);
  fText->setLineWrapMode(QPlainTextEdit::NoWrap);
  fText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* imagePage = new QWidget;
  fImage = new QLabel;
  fImage->setObjectName(QStringLiteral("PreviewImage"));
  fImage->setAlignment(Qt::AlignCenter);
  fImageArea = new QScrollArea;
  fImageArea->setWidget(fImage);
  // Lets the label fill the area, so a small picture is centred; a larger one scrolls.
  fImageArea->setWidgetResizable(true);
  fImageCaption = new QLabel;
  fImageCaption->setWordWrap(true);
  auto* layout = new QVBoxLayout(imagePage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fImageArea, 1);
  layout->addWidget(fImageCaption);
  addWidget(fText);
  addWidget(imagePage);
  // Comes last because it needs the text page to be in the stack.
  Clear();
}

void TFilePreview::Clear() {
  fKind = TPreviewKind::pkNone;
  ShowText(QStringLiteral("Select a file to see what it holds."));
}

QString TFilePreview::Text() const {
  return currentWidget() == fText ? fText->toPlainText() : fImageCaption->text();
}

// The label keeps its last picture while text is shown, so the pixmap alone does not tell.
bool TFilePreview::ShowsImage() const {
  return currentWidget() != fText && fImage->pixmap().isNull() == false;
}

void TFilePreview::ShowText(const QString& text) {
  fText->setPlainText(text);
  setCurrentWidget(fText);
}

void TFilePreview::ShowImage(const QImage& image, const QString& caption) {
  fImage->setPixmap(QPixmap::fromImage(image));
  fImageCaption->setText(caption);
  // The image page has no member of its own; it is the scroll area's parent, made so by the
  // layout.
  setCurrentWidget(fImageArea->parentWidget());
}

void TFilePreview::ShowFile(const TArchiveTree& tree, std::uint32_t file) {
  const std::string name = tree.StoredName(file);
  fKind = PreviewKindOf(name);
  const std::uint64_t size = tree.Size(file);
  // The record is a variant of pointers: get_if is null for another record type, and the pointer
  // it finds is tested as well before use.
  const auto* texture = std::get_if<const TBSFileFO4*>(&tree.File(file).Record);
  const QString facts = fKind == TPreviewKind::pkTexture && texture && *texture
                            ? TextureFacts(**texture)
                            : QString();
  // Checked on the size the tree gives, before any data is extracted. A file of exactly 64 MiB is
  // still read, and texture facts are shown either way because they come from the record.
  if (size > kReadLimit) {
    ShowText((facts.isEmpty() ? QString() : facts + QLatin1Char('\n')) +
             QStringLiteral("%1 is %2: too large to preview here (up to %3). Extract it to look "
                            "inside.")
                 .arg(QString::fromStdString(name), ShortSize(size), ShortSize(kReadLimit)));
    return;
  }
  std::vector<std::uint8_t> data;
  try {
    data = tree.Archive().ExtractFileData(tree.File(file).Record);
  } catch (const std::exception& e) {
    ShowText(QStringLiteral("Cannot read %1: %2")
                 .arg(QString::fromStdString(name), QString::fromUtf8(e.what())));
    return;
  }
  const std::span<const std::uint8_t> bytes(data);
  if (fKind == TPreviewKind::pkImage || fKind == TPreviewKind::pkTexture) {
    // The cast to int relies on the read limit tested above.
    const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()),
                                          ExtensionOf(name).c_str());
    if (!image.isNull()) {
      ShowImage(image, (facts.isEmpty() ? QString() : facts + QStringLiteral("; ")) +
                           QStringLiteral("%1 x %2 pixels").arg(image.width()).arg(image.height()));
      return;
    }
    // A texture with facts keeps its kind when Qt cannot decode it, and shows just its first 128
    // bytes. One without facts goes on to the full dump.
    if (!facts.isEmpty()) {
      ShowText(facts + QStringLiteral("\n\nQt has no reader for this texture's pixels here.\n\n") +
               HexDump(bytes.first(std::min(bytes.size(), std::size_t{128}))));
      return;
    }
    fKind = TPreviewKind::pkHex;  // not the picture its name promises
  }
  if (fKind == TPreviewKind::pkText) {
    // The limit counts bytes, not characters: of a 600 KiB file the first 524288 bytes are decoded
    // and the note is added.
    const std::size_t shown = std::min(bytes.size(), kTextLimit);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(shown));
    ShowText(shown < bytes.size() ? text + CutNote(shown, bytes.size()) : text);
    return;
  }
  // At 4096 bytes the dump has 256 rows, the last at offset 00000ff0.
  const std::size_t shown = std::min(bytes.size(), kHexLimit);
  const QString dump = HexDump(bytes.first(shown));
  ShowText(shown < bytes.size() ? dump + CutNote(shown, bytes.size()) : dump);
}

}  // namespace vesk::app
