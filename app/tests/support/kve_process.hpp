#pragma once
// The built KVE started as a user or a script would start it, each test with
// its own HOME, XDG folders and runtime folder and no display (KVE then
// chooses the offscreen platform by itself), so that no run can reach a KVE
// the user has open. No printer is reachable (CUPS_SERVER names nothing).
// Needs KVE_BINARY (the program's path) from the build.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct Result {
    int status = -1;
    bool finished = false;
    QString err;
};

class KveProcess : public ::testing::Test {
protected:
    QTemporaryDir home;

    // `display`: the X display to start on; empty for none.
    QProcessEnvironment environment(const QString& display = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        const QString h = home.path();
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("CUPS_SERVER"), h + QStringLiteral("/no-cups.sock"));
        return env;
    }

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void start(QProcess& p, const QStringList& args, const QString& folder = QString(),
               const QProcessEnvironment& env = QProcessEnvironment()) const
    {
        p.setProcessEnvironment(env.isEmpty() ? environment() : env);
        p.setWorkingDirectory(folder.isEmpty() ? home.path() : folder);
        p.start(QStringLiteral(KVE_BINARY), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    Result finish(QProcess& p, int limitMs = 60000) const
    {
        Result r;
        r.finished = p.waitForFinished(limitMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished();
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    Result run(const QStringList& args, int limitMs = 60000,
               const QProcessEnvironment& env = QProcessEnvironment()) const
    {
        QProcess p;
        start(p, args, QString(), env);
        return finish(p, limitMs);
    }

    QString path(const QString& name) const { return home.path() + QLatin1Char('/') + name; }
};
