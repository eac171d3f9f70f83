// The input box of the production platform layers.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

#include "platform/qt_platform_services.hpp"

void QtInputBoxService::prepare(QInputDialog& dialog, const InputBoxRequest& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(request.defaultText);
    auto* edit = dialog.findChild<QLineEdit*>();
    if (!edit)
        return;
    // The field's usual width holds 17 x; what it has besides them (frame
    // and margins) goes around the text, with room for the cursor and a
    // little air after it.
    const QFontMetrics metrics(edit->font());
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    const int besides = edit->sizeHint().width() - 17 * x;
    int width = besides + metrics.horizontalAdvance(request.defaultText) + 2 * x;
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : dialog.screen();
    if (screen)
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    edit->setMinimumWidth(std::max(width, edit->sizeHint().width()));
}

std::optional<QString> QtInputBoxService::ask(const InputBoxRequest& request)
{
    if (nobodyCanSeeWindows())
        return std::nullopt;
    QInputDialog dialog(request.owner ? request.owner->window() : QApplication::activeWindow());
    prepare(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
