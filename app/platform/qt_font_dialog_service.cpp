// The font dialog of the production platform layers.
#include <QApplication>
#include <QFontDialog>

#include "platform/qt_platform_services.hpp"

// Shows the system font dialog, starting from the given choice, and returns the family, point
// size, bold and italic that were picked. A cancelled dialog, or a display nobody sees, gives
// nothing. A size of zero or less keeps the font's default size.
std::optional<FontChoice> QtFontDialogService::choose(const FontChoice& font, QWidget* owner)
{
    if (nobodyCanSeeWindows())
        return std::nullopt;
    QFont initial(font.name);
    if (font.size > 0)
        initial.setPointSizeF(font.size);
    initial.setBold(font.bold);
    initial.setItalic(font.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner ? owner : QApplication::activeWindow());
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()};
}
