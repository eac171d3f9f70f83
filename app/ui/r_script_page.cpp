/*
 * Builds the R script options page as one grid. The top row holds a template chooser and a refresh
 * button. A framed output list fills the height left over, followed by rows of check boxes, three
 * graphics-format radio buttons in their own box, and a label. The base class gets the frame name,
 * and bindOptions runs once the controls exist.
 */
#include "ui/r_script_page.hpp"
#include "ui/picture_button.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

RScriptPage::RScriptPage(MainControls& controls, QWidget* parent)
    : OptionPage(controls, QStringLiteral("Frame9_4"), parent)
{
    auto* layout = new QGridLayout(this);
    auto* label20 = new QLabel(QStringLiteral("Templates:"), this);
    label20->setObjectName(QStringLiteral("Label20"));
    layout->addWidget(label20, 0, 0);
    RFile = new QComboBox(this);
    RFile->setObjectName(QStringLiteral("RFile"));
    layout->addWidget(RFile, 0, 1);
    m_refresh = addButton(QStringLiteral("Command28"), QString(), QStringLiteral("Refresh"));
    setPicture(m_refresh, "view-refresh", QStyle::SP_BrowserReload);
    layout->addWidget(m_refresh, 0, 2);
    // The R script and the outputs of its runs, in a frame that names them;
    // the list takes the height the page has left.
    auto* outputs = new QGroupBox(QStringLiteral("R output files"), this);
    auto* outputsLayout = new QVBoxLayout(outputs);
    outputsLayout->setContentsMargins(4, 2, 4, 4);
    ROutputList = new QListWidget(outputs);
    ROutputList->setObjectName(QStringLiteral("ROutputList"));
    outputsLayout->addWidget(ROutputList);
    layout->addWidget(outputs, 1, 0, 1, 3);
    // Row 1, the framed output list, takes all the spare height; the other rows keep their natural
    // size.
    layout->setRowStretch(1, 1);
    // The check rows span all three columns so that long captions are not cut to one column's
    // width.
    layout->addWidget(addCheck(CheckBox::RShowAll, QStringLiteral("Show all R output files?")), 2, 0, 1, 3);
    layout->addWidget(addCheck(CheckBox::RAssignTemplate, QStringLiteral("Assign template and overwrite current R file?")),
                      3, 0, 1, 3);
    layout->addWidget(addCheck(CheckBox::ROpenGraphics, QStringLiteral("Open graphics")), 4, 0);
    layout->addWidget(addCheck(CheckBox::ROpenText, QStringLiteral("Open TXT files")), 4, 1);
    layout->addWidget(addCheck(CheckBox::RShowLog, QStringLiteral("Show log")), 4, 2);
    auto* graph = new QGroupBox(this);
    auto* graphLayout = new QHBoxLayout(graph);
    const char* const kinds[3] = {"BMP", "JPEG", "PNG"};
    // Each radio is named by its position, so RGraph_0 is BMP, RGraph_1 is JPEG and RGraph_2 is
    // PNG; reordering kinds changes which name means which format.
    for (int i = 0; i < 3; ++i)
        graphLayout->addWidget(addRadio(QStringLiteral("RGraph_%1").arg(i), QLatin1String(kinds[i]), graph));
    layout->addWidget(graph, 5, 0, 1, 3);
    Label22 = new QLabel(this);
    Label22->setObjectName(QStringLiteral("Label22"));
    layout->addWidget(Label22, 6, 0, 1, 3);
    // Comes last, after every control above has been made.
    bindOptions();
}
