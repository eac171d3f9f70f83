#pragma once
// Writing files so that nobody ever sees half of one: a whole file replaces
// its previous copy only once every byte is on the disk, and a new file
// under a numbered name appears with its whole content under a name that
// nothing else had. Reading a file whole, so that nobody reads half of one
// either.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <vector>

// A file's content in pieces written one after the other: a long text and
// its closing line break need not be joined (copied) first.
using FileContent = std::vector<QByteArrayView>;

// Writes `bytes` as the whole content of `path`. Returns the reason of a
// failure (the previous file, if any, is then left as it was), empty on
// success.
QString writeWholeFile(const QString& path, const QByteArray& bytes);
QString writeWholeFile(const QString& path, const FileContent& pieces);

// How writeNewFile() claims its name.
struct NewFileOptions {
    // True: the file is written under a temporary name first, as on file
    // systems that cannot hold a file without a name (where the file
    // without a name fails, that way is taken anyway).
    bool namedTemporaryOnly = false;
};

struct NewFile {
    QString path;                        // the name the file got
    QString error;                       // why nothing was written; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Writes `bytes` as a new file under the first of the names nameFor(k),
// k = first .. last, that nothing has (no file, folder or link, not even
// one that points nowhere); all names lie in one folder. The name is
// claimed together with the complete content in one step of the file
// system, so a run that writes into the same folder at the same time never
// replaces this file, nor this run its file: whoever comes second takes
// the next number. Nothing is left behind on failure.
NewFile writeNewFile(const std::function<QString(int)>& nameFor, int first, int last, const QByteArray& bytes,
                     const NewFileOptions& options = {});
NewFile writeNewFile(const std::function<QString(int)>& nameFor, int first, int last, const FileContent& pieces,
                     const NewFileOptions& options = {});

struct FileBytes {
    QByteArray bytes;
    // Why the file was not read (the system's reason, or "it changed while
    // it was read", "it is not a regular file"), without a final period;
    // empty when it was read or is too large.
    QString error;
    bool tooLarge = false;               // it holds more than the bytes allowed
    bool ok() const { return error.isEmpty() && !tooLarge; }
};

// The whole content of the regular file `path`, copied into memory: a file
// mapped instead would end the program when another program shortens it
// while it is read. A file that changes while it is read (it is shortened,
// grows or is written to) is refused rather than read half old and half
// new; one that is replaced by a new file under its name is read as it was.
// Reading never waits for a writer (a pipe is refused at once).
// The file is read in pieces of at most ReadPieceBytes.
inline constexpr qint64 ReadPieceBytes = qint64(1) << 20;
struct ReadOptions {
    // Called after each piece read, with the count read so far (a test
    // changes the file there, in the middle of the read).
    std::function<void(qint64 bytesRead)> whileReading;
};
FileBytes readWholeFile(const QString& path, qint64 maxBytes = std::numeric_limits<qint64>::max(),
                        const ReadOptions& options = {});
