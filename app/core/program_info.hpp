#pragma once
// The program's name, version and window captions as the windows, boxes,
// reports and dataset files show them. Every text that names the program
// takes the name from here.

#include <QString>

// Major, minor and revision of a program version.
struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// "KVE": the one name of the program, in every caption, box title and text.
QString ProgramName();
// The version of this program, which it also writes into its dataset
// files. Files of major version below 2 are refused, so this must stay at
// 2 or above.
VersionNumbers ProgramVersion();
// Major, minor and revision joined by "." ("3.1.0").
QString ProgramVersionText();
// The main window's caption: the name, " v. " and the version ("KVE v.
// 3.1.0"), then " - " and the dataset file's name without its folder when
// one is named.
QString MainWindowCaption(const QString& dataFileName = QString());
// The comparison window's caption: the name alone until a comparison file
// is read, then the name, " v. ", the version, " - " and the file's name
// without its folder.
QString ComparisonWindowCaption(const QString& compareFileName = QString());
// The user manual, an HTML file in the program's own folder.
QString ManualPath();
