// Reading a file whole: a file that another program changes while it is
// read (shortens, lengthens or writes to) is refused with one reason, never
// read half old and half new, and never ends the program as a mapped file
// that is shortened would. The changes are made from inside the read, after
// one of its pieces, so each case happens at the same point every time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/comparison_file.hpp"
#include "core/contacts.hpp"
#include "core/dataset_file.hpp"
#include "core/r_exchange.hpp"
#include "core/whole_file.hpp"
#include "support/test_files.hpp"

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void resize(const QString& path, qint64 size)
{
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
}

void append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Writes `bytes` over the start of the file, its size unchanged, and gives
// it the time of a write a second later: a write within the same tick of
// the system's clock as the read's start leaves the time as it was.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    timespec times[2] = {status.st_atim, status.st_mtim};
    times[1].tv_sec += 1;
    EXPECT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// `size` bytes of lines of text.
QByteArray lines(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    bytes.truncate(size);
    return bytes;
}

} // namespace

TEST(ReadWholeFile, AFileThatChangesWhileItIsReadIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.txt"));
    const qint64 small = 1000;
    const qint64 large = 3 * ReadPieceBytes + 17;   // four pieces
    struct Case {
        const char* name;
        qint64 size;
        // After the piece that ends at `read` bytes: changes the file when
        // it is the piece the case is about.
        std::function<void(qint64 size, qint64 read)> change;
        bool refused;
    };
    const Case cases[] = {
        {"untouched, one piece", small, nullptr, false},
        {"untouched, four pieces", large, nullptr, false},
        {"cut after the first piece", large,
         [&](qint64, qint64 read) {
             if (read == ReadPieceBytes)
                 resize(path, 1000);
         },
         true},
        {"cut to nothing after the first piece", large,
         [&](qint64, qint64 read) {
             if (read == ReadPieceBytes)
                 resize(path, 0);
         },
         true},
        {"shortened after the last piece", small,
         [&](qint64 size, qint64 read) {
             if (read == size)
                 resize(path, size - 1);
         },
         true},
        {"lengthened after the first piece", large,
         [&](qint64, qint64 read) {
             if (read == ReadPieceBytes)
                 append(path, "one more line\r\n");
         },
         true},
        {"lengthened after the last piece", small,
         [&](qint64 size, qint64 read) {
             if (read == size)
                 append(path, "x");
         },
         true},
        {"written in place", large,
         [&](qint64, qint64 read) {
             if (read == ReadPieceBytes)
                 writeInPlace(path, "new");
         },
         true},
        // The file that was opened is read to its end, as it was: a new
        // file in its place is what the next read finds.
        {"replaced under its name", large,
         [&](qint64, qint64 read) {
             if (read == ReadPieceBytes) {
                 writeBytes(path + QStringLiteral(".new"), "new content\r\n");
                 ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                                    QFile::encodeName(path).constData()),
                           0);
             }
         },
         false},
    };
    for (const Case& c : cases) {
        const QByteArray content = lines(c.size);
        QFile::remove(path);
        writeBytes(path, content);
        ReadOptions reading;
        reading.whileReading = [&](qint64 bytesRead) {
            if (c.change)
                c.change(c.size, bytesRead);
        };
        const FileBytes read = readWholeFile(path, std::numeric_limits<qint64>::max(), reading);
        if (c.refused) {
            EXPECT_EQ(read.error, QStringLiteral("it changed while it was read")) << c.name;
            EXPECT_TRUE(read.bytes.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(read.ok()) << c.name << ": " << read.error.toStdString();
            EXPECT_TRUE(read.bytes == content) << c.name;
        }
        EXPECT_FALSE(read.tooLarge) << c.name;
    }
}

TEST(ReadWholeFile, WhatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    QTemporaryDir dir;
    // A pipe nobody writes to: refused without waiting for a writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(readWholeFile(pipe).error, QStringLiteral("it is not a regular file"));
    EXPECT_EQ(readWholeFile(dir.path()).error, QStringLiteral("it is a folder, not a file"));
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("missing"))).error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("hundred.txt"));
    writeBytes(path, lines(100));
    const FileBytes over = readWholeFile(path, 99);
    EXPECT_TRUE(over.tooLarge);
    EXPECT_TRUE(over.error.isEmpty());
    EXPECT_TRUE(over.bytes.isEmpty());
    EXPECT_EQ(readWholeFile(path, 100).bytes, lines(100));

    // A file that tells no size (those of /proc) is read to its end, and
    // held to the bound all the same.
    const FileBytes status = readWholeFile(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.ok()) << status.error.toStdString();
    EXPECT_TRUE(status.bytes.startsWith("Name:"));
    EXPECT_TRUE(readWholeFile(QStringLiteral("/proc/self/status"), 10).tooLarge);
}

TEST(ReadWholeFile, EveryReaderRefusesAFileCutWhileItIsRead)
{
    // Each of the program's readers, given a file that another program
    // cuts after the first piece, refuses it with its reason instead of
    // reading a part of it (and the contacts' append writes nothing).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile sample(QStringLiteral(KVE_SOURCE_DIR "/examples/crop_yield.KVE"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray dataset = sample.readAll();

    // The sample with rows enough for several pieces.
    QByteArray bigDataset = dataset.left(dataset.indexOf("N=25\r\n"));
    const QByteArray row = "\"4.85\",\"0.35\",\"4.41\",\"0.51\",,,\r\n";
    const qint64 rows = 2 * ReadPieceBytes / row.size();
    bigDataset += "N=" + QByteArray::number(rows) + "\r\nDATA:\r\n" + row.repeated(rows);
    QByteArray list;
    for (int i = 0; list.size() < 2 * ReadPieceBytes; ++i)
        list += "#TRUE#,\"/data/model " + QByteArray::number(i) + ".KVE\"\r\n";
    const QByteArray text = lines(2 * ReadPieceBytes);
    QByteArray addresses = "Name,E-mail Address\r\n";
    for (int i = 0; addresses.size() < 2 * ReadPieceBytes; ++i)
        addresses += "Person " + QByteArray::number(i) + ",p" + QByteArray::number(i) + "@example.org\r\n";

    const struct {
        const char* reader;
        QByteArray content;
        std::function<QString(const ReadOptions&)> read;   // the reason it gives
    } cases[] = {
        {"dataset", bigDataset,
         [&](const ReadOptions& r) { return DatasetFile::LoadFile(path, QStringLiteral("19"), 19, r).error.text; }},
        {"comparison file", list, [&](const ReadOptions& r) { return ComparisonFile::load(path, r).error; }},
        {"contacts", text, [&](const ReadOptions& r) { return Contacts::Read(path, r).error; }},
        {"contacts before an append", text,
         [&](const ReadOptions& r) { return Contacts::Append(path, {QStringLiteral("new")}, r); }},
        {"contacts import", addresses, [&](const ReadOptions& r) { return Contacts::ReadImportFile(path, r).error; }},
        {"R output", text,
         [&](const ReadOptions& r) {
             QString error;
             return RExchange::readTextLines(path, error, r) ? QString() : error;
         }},
    };
    // Another program cuts the file after the first piece.
    ReadOptions cutting;
    cutting.whileReading = [&](qint64 read) {
        if (read == ReadPieceBytes)
            resize(path, 1000);
    };
    for (const auto& c : cases) {
        // Untouched, the file is read.
        writeBytes(path, c.content);
        EXPECT_EQ(c.read(ReadOptions()), QString()) << c.reader;

        writeBytes(path, c.content);
        const QString reason = c.read(cutting);
        EXPECT_TRUE(reason.contains(QStringLiteral("it changed while it was read"))) << c.reader << ": "
                                                                                     << reason.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), 1000) << c.reader;
    }

    // The dataset's refusal in full, as its box and an unattended run's
    // line show it.
    writeBytes(path, bigDataset);
    EXPECT_EQ(DatasetFile::LoadFile(path, QStringLiteral("19"), 19, cutting).error.text,
              QStringLiteral("The file '%1' could not be loaded: it changed while it was read.").arg(path));
}
