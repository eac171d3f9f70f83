#pragma once
// File names that come as bytes (the program's arguments, the lines of a
// list file) and are not valid UTF-8 text. Qt takes every name as text in
// UTF-8, so such a name cannot be opened through it: the bytes that are no
// UTF-8 are kept in the text as marks (the low surrogates U+DC80..U+DCFF,
// which no UTF-8 text decodes to), so that whoever uses the name can tell
// it cannot be read and show which bytes it holds, rather than look for a
// file under another name and find none.

#include <QByteArrayView>
#include <QString>
#include <QUrl>

namespace FileNames {

// The name as text: UTF-8 where the bytes are UTF-8, each other byte as
// its mark. Valid UTF-8 gives what QString::fromUtf8() gives.
QString fromBytes(QByteArrayView bytes);

// The local file a file: URL names (a dropped file), from the bytes its
// percent-encoded path holds: QUrl::toLocalFile() takes them as UTF-8 and
// turns a byte that is none into U+FFFD, the name of no file there is.
QString fromUrl(const QUrl& url);

// Whether a name holds a byte that was not UTF-8 (a mark of fromBytes()).
bool holdsUnreadableBytes(const QString& name);

// The name as a message shows it: each such byte written "\xff".
QString shown(const QString& name);
// The name as a message quotes it: shown(), in single quotes (a blank at
// either end shows) and with what nobody sees named (visibleText()).
QString quoted(const QString& name);

// Why a file of that name cannot be read, for the message that names it:
// empty when its name is text.
QString whyUnreadable(const QString& name);

} // namespace FileNames
