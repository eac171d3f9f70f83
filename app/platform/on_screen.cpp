#include "platform/on_screen.hpp"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The start on one axis: as near to `start` as the area allows.
int inside(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// Sees windows being shown and their first exposure after it: a window
// manager has placed a window by the time the window is exposed.
class OnScreenWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
                if (QWindow* window = widget->windowHandle()) {
                    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                                 [window](const Shown& s) {
                                                     return s.window.isNull() || s.widget.isNull()
                                                            || s.window.data() == window;
                                                 }),
                                  m_shown.end());
                    m_shown.push_back({window, widget});
                }
        } else if (event->type() == QEvent::Expose && !m_shown.empty()) {
            const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                         [watched](const Shown& s) { return s.window.data() == watched; });
            if (it != m_shown.end() && it->window->isExposed()) {
                const QPointer<QWidget> widget = it->widget;
                m_shown.erase(it);
                if (widget)
                    bringOnScreen(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Shown {
        QPointer<QWindow> window;
        QPointer<QWidget> widget;
    };
    std::vector<Shown> m_shown;
};

} // namespace

QPoint placeInside(const QRect& frame, const QRect& area)
{
    return QPoint(inside(frame.x(), frame.width(), area.x(), area.width()),
                  inside(frame.y(), frame.height(), area.y(), area.height()));
}

void bringOnScreen(QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible() || window->isMinimized() || window->isMaximized()
        || window->isFullScreen())
        return;
    // The native window's place: the widget learns of a move by the window
    // manager only when the event loop turns again.
    QWindow* const native = window->windowHandle();
    QRect frame = native ? native->frameGeometry() : window->frameGeometry();
    const QSize size = native ? native->geometry().size() : window->size();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty() || area.contains(frame))
        return;
    // The frame's edges (caption, borders) come on top of the window's own
    // size.
    const QSize edges = frame.size() - size;
    const QSize room = area.size() - edges;
    const QSize fitting(std::max(window->minimumWidth(), std::min(size.width(), room.width())),
                        std::max(window->minimumHeight(), std::min(size.height(), room.height())));
    if (fitting != size) {
        window->resize(fitting);
        frame.setSize(fitting + edges);
    }
    const QPoint corner = placeInside(frame, area);
    if (corner == frame.topLeft())
        return;
    // Through the native window, whose place is the current one: the
    // widget would take a move to where it believes itself for no move.
    if (native)
        native->setFramePosition(corner);
    else
        window->move(corner);
}

QObject* keepWindowsOnScreen(QApplication& app)
{
    auto* watch = new OnScreenWatch(&app);
    app.installEventFilter(watch);
    return watch;
}
