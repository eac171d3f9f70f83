/*
 * Turns drag-and-drop events that carry local files into calls. localFiles takes the local paths
 * out of the dragged data. filterFileDrop, meant for an event filter, asks the caller's accepts
 * callback on enter and move, and hands the paths to dropped on a drop.
 */
#include "ui/file_drop.hpp"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "core/file_names.hpp"

QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << FileNames::fromUrl(url);
    return files;
}

// Returns true for every drag, move and drop event, whether accepted or not, so the watched object
// never sees them. Other events give false.
bool filterFileDrop(QEvent* event, const std::function<bool(const QStringList&, Qt::DropActions)>& accepts,
                    const std::function<void(const QStringList&)>& dropped)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (accepts(localFiles(drag->mimeData()), drag->possibleActions())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        // On a drop, accepts is not asked again: any drop with at least one local file is taken as
        // a copy.
        if (files.isEmpty()) {
            drop->ignore();
        } else {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            dropped(files);
        }
        return true;
    }
    default:
        return false;
    }
}
