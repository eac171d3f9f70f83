#pragma once
// The notes page of the main window: the notes box `Notes` and the buttons
// under it (colours, bold, zoom, erase, save to a text file, append a text
// file, edit a numbered copy in the editor), and text files dropped on the
// box. The window builds the controls; this object gives them their work.

#include <QObject>
#include <QSizeF>
#include <QStringList>

class QCheckBox;
class QTextEdit;
class frmMain;

class NotesPage : public QObject {
    Q_OBJECT
public:
    // Attaches to the notes controls of `window` and shows the plain look.
    explicit NotesPage(frmMain& window);

    // The notes page of a main window (nullptr when it has none).
    static NotesPage* of(const frmMain& window);

    static constexpr double MinFontSize = 4;
    static constexpr double MaxFontSize = 72;

    QTextEdit* notes() const { return m_notes; }
    // The notes as the box shows them, and the text of the box. A line
    // longer than LongLine characters is shown in pieces of at most
    // PieceLength, each a paragraph of the box: one paragraph of hundreds
    // of millions of characters is more than the box can lay out. Shorter
    // lines are one paragraph each, as typed. Each piece
    // but the last ends in an invisible character that the notes do not
    // hold; the text of the box leaves it out with the line break after
    // it, so that the notes come back as they were given, with what was
    // typed into them.
    void setNotes(QString text);
    QString notesText() const;
    static constexpr qsizetype LongLine = qsizetype(1) << 20;
    static constexpr qsizetype PieceLength = qsizetype(1) << 16;
    float fontSize() const;
    // Sets the box's font size, kept within MinFontSize..MaxFontSize.
    void setFontSize(double size);
    // Font size 10, not bold, not inverted.
    void resetLook();

    void Check44_Click();                    // "Ab": invert colours
    void Check45_Click();                    // "B": bold
    void Command18_Click();                  // zoom in
    void Command19_Click();                  // zoom out
    void Command16_Click();                  // erase
    void Command21_Click();                  // save as a text file
    void Command22_Click();                  // append a text file
    void Command20_Click();                  // edit a numbered copy
    bool Notes_OLEDragOver(const QStringList& files) const { return !files.isEmpty(); }
    void Notes_OLEDragDrop(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The box lays out its text for its width; without one (a page size of
    // 0 x 0, as before the box is first shown) it lays out nothing, and
    // once it has one again it lays out what is in view first and the rest
    // in steps while the program waits for input, as at its first showing.
    // Text put into a box that has a width would be laid out whole at once,
    // before the window could repaint. holdLayout() takes the width away;
    // resumeLayout() gives it back, or, while the box is not shown, when
    // it is shown, so that hidden notes cost no layout at all.
    void holdLayout();
    void resumeLayout();
    QString startFolder() const;
    QString chooseTextFile(bool save, const QString& title);
    // The text of a file, each line followed by a line break.
    static bool readLines(const QString& path, QString& buffer, QString& errorText);
    void append(const QString& text);

    frmMain& m_window;
    QTextEdit* m_notes = nullptr;
    // The box's viewport, whose drag and drop events are filtered. Kept
    // apart because events still arrive while the box is being destroyed,
    // when the box may no longer be asked for it.
    QObject* m_notesViewport = nullptr;
    // The character that ends the pieces of long lines (null: none).
    QChar m_pieceEnd;
    // The box's page size while its layout is held (see holdLayout).
    QSizeF m_heldPageSize;
    bool m_layoutHeld = false;
    QChar m_paragraphMark;   // stands for U+2029 in the box (setNotes)
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_bold = nullptr;
};
