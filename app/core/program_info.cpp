/*
 * Builds the program's name, version text and window captions from one fixed name and one version
 * triple, and gives the manual's path beside the executable.
 */
#include "core/program_info.hpp"

#include <QCoreApplication>

#include "core/kve_code.hpp"

QString ProgramName()
{
    return QStringLiteral("KVE");
}

VersionNumbers ProgramVersion()
{
    return {3, 1, 0};
}

QString ProgramVersionText()
{
    const VersionNumbers v = ProgramVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString MainWindowCaption(const QString& dataFileName)
{
    QString caption = ProgramName() + QStringLiteral(" v. ") + ProgramVersionText();
    if (!dataFileName.isEmpty())
        caption += QStringLiteral(" - ") + KVECode::GetFileName(dataFileName);
    return caption;
}

QString ComparisonWindowCaption(const QString& compareFileName)
{
    // Before a comparison file is read, the caption is the bare name, without the version that the
    // main window's caption always carries.
    if (compareFileName.isEmpty())
        return ProgramName();
    return MainWindowCaption(compareFileName);
}

QString ManualPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/KVE.html");
}
