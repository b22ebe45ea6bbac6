// The main window: layout, start-up state, the end of the program, the picks, the table
// command and the value fields.
#include "ui/main/form1.h"

#include "calc/chart_coordinates.h"
#include "calc/interpolation.h"
#include "data/data_folder.h"
#include "text/number_text.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/common/caption.h"
#include "ui/common/fixed_window.h"
#include "ui/common/fonts.h"
#include "ui/common/images.h"
#include "ui/common/twips.h"
#include "ui/main/list_box.h"
#include "ui/reference/form3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace vorn {
namespace {

const QColor kLightCyan(192, 255, 255);
const QColor kHeadingBlue(0, 0, 192);

// The character code of Return and keypad Enter.
constexpr int kEnterKeyAscii = 13;

// A label drawn on the window: transparent, in the given colour, never focused. Headings take
// the size of their text; where a stand-in face sets it larger than the layout's box (a pixel
// or three), the box grows about its centre (centred text) or to the right (left-aligned) and
// downward, so the text is not cut.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QRect box,
                 const QFont& font, QColor colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // A label sized to its text keeps its top-left corner and grows to the right and down
    // where the stand-in font's text is larger than the layout's box, so nothing is cut.
    const QSize textSize = label->sizeHint();
    box.setWidth(std::max(box.width(), textSize.width()));
    box.setHeight(std::max(box.height(), textSize.height()));
    label->setGeometry(box);
    return label;
}

QLabel* addHeading(QWidget* parent, const char* name, const char* text, QRect box,
                   double pointSize = 14.25, Qt::Alignment alignment = Qt::AlignHCenter)
{
    return addLabel(parent, name, QString::fromUtf8(text), box,
                    layoutFont(kTimesNewRoman, pointSize), kHeadingBlue, alignment);
}

// A caption or unit box of the value block: light yellow, thin border, centred text.
QLabel* addValueBox(QWidget* parent, const char* name, const char* text, QRect box)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(layoutFont(kTimesNewRoman, 14.25));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kLightYellow);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setGeometry(box);
    return label;
}

// A control of type Widget with its name, font and place.
template <class Widget>
Widget* addControl(QWidget* parent, const char* name, QRect box, const QFont& font)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setFont(font);
    widget->setGeometry(box);
    return widget;
}

// A value field: light cyan, centred text.
QLineEdit* addValueField(QWidget* parent, const char* name, QRect box, const char* toolTip)
{
    auto* field = addControl<QLineEdit>(parent, name, box, layoutFont(kTimesNewRoman, 14.25));
    field->setAlignment(Qt::AlignCenter);
    field->setToolTip(QString::fromUtf8(toolTip));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kLightCyan);
    field->setPalette(palette);
    return field;
}

}  // namespace

// Counts the handler's nested event processing (a pause or a modal box): while it is above 0
// the window must not be deleted, since a handler of it is still on the stack.
class Form1::Nesting {
public:
    explicit Nesting(Form1& form) : m_form(form) { ++m_form.m_nesting; }
    ~Nesting()
    {
        if (--m_form.m_nesting == 0 && m_form.m_ended) {
            m_form.deleteLater();
        }
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    Form1& m_form;
};

Form1::Form1(std::vector<std::filesystem::path> dataFolderCandidates, QWidget* parent)
    : QWidget(parent), m_dataFolderCandidates(std::move(dataFolderCandidates))
{
    registerFontSubstitutes();
    buildLayout();
    connectHandlers();
}

Form1::~Form1()
{
    delete m_form2;
    delete m_form3;
}

void Form1::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Proton Stopping Power and Range"));
    setWindowIcon(vornIcon());
    // Fixed single border: close button only, no minimise or maximise, no resizing.
    setUpFixedWindow(*this, twipsRect(150, 435, 13815, 11445),
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const QFont listFont = layoutFont(kMsPGothic, 14.25);
    const QFont buttonFont = layoutFont(kTimesNewRoman, 15.75);

    // File selection, left column.
    addLabel(this, "Label1", QStringLiteral("Elements"), twipsRect(600, 360, 1365, 405),
             layoutFont(kTimesNewRoman, 18), kHeadingBlue, Qt::AlignHCenter);
    addHeading(this, "Label3", "Mixtures", twipsRect(3120, 120, 1155, 345), 15.75);
    addHeading(this, "Label2", "Compounds", twipsRect(3120, 480, 1545, 345), 15.75);
    m_file1 = addControl<ListBox>(this, "File1", twipsRect(240, 960, 2055, 6930), listFont);
    m_file2 = addControl<ListBox>(this, "File2", twipsRect(2520, 960, 2775, 6930), listFont);
    m_text1 = addControl<QLineEdit>(this, "Text1", twipsRect(240, 8280, 5055, 435), listFont);
    m_text2 = addControl<QLineEdit>(this, "Text2", twipsRect(240, 8880, 3015, 435), listFont);
    for (QLineEdit* field : {m_text1, m_text2}) {
        field->setAlignment(Qt::AlignCenter);
        field->setCursor(Qt::ArrowCursor);
    }
    m_command2 =
        addButton(this, "Command2", "OK", twipsRect(3600, 8880, 1695, 855), buttonFont, " GO ");

    // Commands and picture, bottom left.
    m_command3 = addButton(this, "Command3", "Reference", twipsRect(240, 9600, 1575, 615),
                           buttonFont, " 出典 ");
    m_command1 =
        addButton(this, "Command1", "Exit", twipsRect(240, 10440, 1575, 615), buttonFont, " bye ");
    m_picture1 = new QLabel(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // The control takes the size of its picture.
    const QPixmap dog = dogPicture();
    m_picture1->setPixmap(dog);
    m_picture1->setToolTip(QStringLiteral(" さわるな ! "));
    m_picture1->setGeometry(QRect(twipsRect(3600, 10080, 0, 0).topLeft(), dog.size()));

    // Table list, with black text on white whatever the system colours.
    m_list1 = addControl<ListBox>(this, "List1", twipsRect(5760, 1560, 7695, 7500),
                                  layoutFont(kMsGothic, 12));
    QPalette listPalette = m_list1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        listPalette.setColor(group, QPalette::Base, Qt::white);
        listPalette.setColor(group, QPalette::Text, Qt::black);
    }
    m_list1->setPalette(listPalette);
    m_list1->setUniformItemSizes(true);  // 132 rows of one height and width: quick to fill

    // Column headings over List1: the six columns of a row text start 1200 twips apart.
    addHeading(this, "Label23", "Proton", twipsRect(6000, 120, 795, 315));
    addHeading(this, "Label28", "kinetic", twipsRect(6000, 405, 735, 315));
    addHeading(this, "Label8", "energy", twipsRect(6000, 675, 765, 315));
    addHeading(this, "Label7", "MeV", twipsRect(6120, 1080, 585, 315));
    addHeading(this, "Label9", "Stopping Power", twipsRect(7920, 240, 1845, 315));
    addHeading(this, "Label10", "Electronic", twipsRect(7200, 600, 1125, 315), 14.25,
               Qt::AlignLeft);
    addHeading(this, "Label14", "(Collision)", twipsRect(7200, 840, 1185, 315));
    addHeading(this, "Label20", "Nuclear    Total", twipsRect(8640, 690, 1755, 315));
    addHeading(this, "Label29", "MeV", twipsRect(8595, 1080, 585, 315));
    addHeading(this, "Label17(1)", "cm", twipsRect(9210, 1080, 375, 315));
    // The exponents stand at the same top as their neighbours, in a smaller face.
    addHeading(this, "Label19(1)", "2", twipsRect(9600, 1080, 105, 225), 9);
    addHeading(this, "Label18(1)", "/g", twipsRect(9720, 1080, 225, 315));
    addHeading(this, "Label16", "Range", twipsRect(11520, 240, 735, 315));
    addHeading(this, "Label22", "CSDA   Projected", twipsRect(10920, 720, 2055, 315));
    addHeading(this, "Label17(3)", "g/cm", twipsRect(11640, 1080, 585, 315));
    addHeading(this, "Label19(3)", "2", twipsRect(12240, 1080, 105, 225), 9.75);

    // Value block: caption box, value field, unit box; neighbours overlap by one pixel so
    // that their borders coincide.
    addValueBox(this, "Label11", "Proton kinetic energy", twipsRect(5760, 9240, 3975, 405));
    addValueBox(this, "Label5", "Electronic stopping powewr", twipsRect(5760, 9720, 3975, 405));
    addValueBox(this, "Label12", "Nuclear stopping power", twipsRect(5760, 10200, 3975, 405));
    addValueBox(this, "Label25", "Total stopping power", twipsRect(5760, 10680, 3975, 405));
    m_text3 =
        addValueField(this, "Text3", twipsRect(9720, 9240, 1695, 405), " Input photon energy ");
    m_text5 = addValueField(this, "Text5", twipsRect(9720, 9720, 1935, 405), " Input μ/ρ ");
    m_text6 = addValueField(this, "Text6", twipsRect(9720, 10200, 1935, 405), " Input μ/ρ ");
    m_text4 = addValueField(this, "Text4", twipsRect(9720, 10680, 1935, 405), " Input μ/ρ ");
    addValueBox(this, "Label26", "MeV", twipsRect(11640, 9240, 1815, 405));
    addValueBox(this, "Label13", "MeV cm2/g", twipsRect(11640, 9720, 1815, 405));
    addValueBox(this, "Label15", "MeV cm2/g", twipsRect(11640, 10200, 1815, 405));
    addValueBox(this, "Label27", "MeV cm2/g", twipsRect(11640, 10680, 1815, 405));
    // "C" covers the left part of the "MeV" box, whose centred text stays clear of it.
    m_command4 = addButton(this, "Command4", "C", twipsRect(11400, 9240, 495, 375),
                           layoutFont(kMeiryo, 12), nullptr);
    m_command4->raise();

    addLabel(this, "Label4", QStringLiteral("Electronic"), twipsRect(0, 0, 1290, 345),
             layoutFont(kTimesNewRoman, 15.75), Qt::white, Qt::AlignLeft);

    // Text fields hold texts of any length: QLineEdit would cut them at 32767 characters, a
    // material's name (line 2 of its file) included.
    for (QLineEdit* field : {m_text1, m_text2, m_text3, m_text4, m_text5, m_text6}) {
        field->setMaxLength(std::numeric_limits<int>::max());
    }

    // Keyboard focus order; labels and the picture take no focus.
    const std::vector<QWidget*> focusOrder{m_file1, m_file2, m_command2, m_text1,    m_text2,
                                           m_list1, m_text3, m_text4,    m_command1, m_command3,
                                           m_text5, m_text6, m_command4};
    for (std::size_t i = 0; i + 1 < focusOrder.size(); ++i) {
        setTabOrder(focusOrder[i], focusOrder[i + 1]);
    }
}

void Form1::connectHandlers()
{
    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(m_file1, &ListBox::picked, this, &Form1::File1_Click);
    connect(m_file2, &ListBox::picked, this, &Form1::File2_Click);
    connect(m_list1, &ListBox::picked, this, &Form1::List1_Click);
    m_text3->installEventFilter(this);
}

void Form1::focusFirstControl()
{
    m_file1->setFocus(Qt::OtherFocusReason);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text3) {
        if (event->type() == QEvent::KeyPress) {
            // The key goes on to the field afterwards, Enter included.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Text3_KeyPress(kEnterKeyAscii);
            } else if (!key->text().isEmpty()) {
                Text3_KeyPress(key->text().at(0).unicode());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_text3->rect().contains(mouse->position().toPoint())) {
                Text3_Click();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Start-up and end ----

void Form1::Form1_Load()
{
    m_module.selectedFilePath.clear();
    for (QLineEdit* field : {m_text1, m_text2, m_text3, m_text4, m_text5, m_text6}) {
        field->setText(QString());
    }
    setValueFieldsEnabled(false);

    const std::optional<std::filesystem::path> folder = chooseDataFolder(m_dataFolderCandidates);
    m_dataFolderFound = folder.has_value();
    m_module.dataFolder = folder.value_or(std::filesystem::path());
    fillFileList(m_file1, kElementExtension);
    fillFileList(m_file2, kCompoundExtension);
    if (!m_dataFolderFound) {
        QString text =
            QStringLiteral("The data folder \"%1\" was not found. Vorn looked for it at:")
                .arg(QString::fromUtf8(kDataFolderName.data(),
                                       static_cast<qsizetype>(kDataFolderName.size())));
        for (const std::filesystem::path& candidate : m_dataFolderCandidates) {
            text += QLatin1Char('\n') + QString::fromStdString(candidate.string());
        }
        // Shown once the window is up, so that start-up never blocks.
        QTimer::singleShot(0, this, [this, text] {
            if (!m_ended) {
                warn(text);
            }
        });
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!m_ended) {
        Form1_Unload();
    }
    event->accept();
}

void Form1::Form1_Unload()
{
    endProgram();
}

void Form1::Command1_Click()
{
    endProgram();
}

void Form1::endProgram()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    delete m_form2;
    delete m_form3;
    hide();
    // Leaves the running event loop at once. With none running (a test driving the window
    // directly) there is nothing to leave, and exit() would make every later loop, modal
    // boxes included, return at once until the next QCoreApplication::exec().
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
    if (m_nesting == 0) {
        deleteLater();
    }
}

void Form1::Command3_Click()
{
    if (m_form3 == nullptr) {
        m_form3 = new Form3();
    }
    m_form3->show();
    m_form3->raise();
    m_form3->activateWindow();
}

// ---- Material selection and table command ----

void Form1::fillFileList(ListBox* list, std::string_view extension)
{
    // A refresh is not a pick.
    const QSignalBlocker blocker(list);
    list->clear();
    if (!m_dataFolderFound) {
        return;
    }
    const std::vector<MaterialFileEntry> entries =
        listMaterialFileEntries(m_module.dataFolder, extension);
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const MaterialFileEntry& entry : entries) {
        names.append(QString::fromStdString(entry.displayName));
    }
    // All rows in one insertion: one by one, each new row is announced to the view.
    list->addItems(names);
    // The name's own bytes, so that the path is formed from exactly what is on disc: the
    // shown name is repaired where the file's is not valid UTF-8, and names no file then. The
    // view shows no such data, so it need not hear of it.
    const QSignalBlocker modelBlocker(list->model());
    for (int row = 0; row < list->count(); ++row) {
        const std::string name = entries[static_cast<std::size_t>(row)].path.filename().native();
        list->item(row)->setData(Qt::UserRole,
                                 QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    }
}

void Form1::File1_Click(int position)
{
    pickFile(m_file1, m_file2, kCompoundExtension, position);
}

void Form1::File2_Click(int position)
{
    pickFile(m_file2, m_file1, kElementExtension, position);
}

void Form1::pickFile(ListBox* clicked, ListBox* other, std::string_view otherExtension,
                     int position)
{
    if (position < 0 || m_ended) {
        return;  // the pick was cleared, not made
    }
    const QByteArray name = clicked->item(position)->data(Qt::UserRole).toByteArray();
    m_module.selectedFilePath =
        m_module.dataFolder / std::string(name.constData(), static_cast<std::size_t>(name.size()));

    MaterialHeader header;
    try {
        header = readMaterialHeader(m_module.selectedFilePath);
    } catch (const MaterialFileError& error) {
        // The pick stands, but the fields never show a material that is not the one picked.
        fillFileList(other, otherExtension);
        m_text1->setText(QString());
        m_text2->setText(QString());
        warn(QString::fromStdString(error.what()));
        return;
    }
    fillFileList(other, otherExtension);
    m_text1->setText(QString::fromStdString(header.name));
    m_text2->setText(QStringLiteral("ρ= ") +
                     QString::fromStdString(plainNumberText(header.density)) +
                     QStringLiteral(" g/cm3"));
    // A text wider than its field shows its beginning.
    m_text1->setCursorPosition(0);
    m_text2->setCursorPosition(0);
}

void Form1::setValueFieldsEnabled(bool enabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_text3, m_text4, m_text5, m_text6, m_command4}) {
        control->setEnabled(enabled);
    }
}

void Form1::Command2_Click()
{
    // A command that arrives during a pause of the running one (a timer can fire there) runs
    // after it, so that two files or two loads never mix.
    if (m_tableCommandRunning) {
        m_tableCommandQueued = true;
        return;
    }
    m_tableCommandRunning = true;
    do {
        m_tableCommandQueued = false;
        runTableCommand();
    } while (m_tableCommandQueued && !m_ended);
    m_tableCommandRunning = false;
}

Form1::ShownState Form1::shownState() const
{
    return {m_list1->texts(),
            m_list1->selectedPosition(),
            {m_text3->text(), m_text4->text(), m_text5->text(), m_text6->text()},
            m_text3->isEnabled()};
}

void Form1::restore(const ShownState& state)
{
    {
        // Putting the selection back is no new row selection: the fields get their own texts.
        const QSignalBlocker blocker(m_list1);
        m_list1->clear();
        m_list1->addItems(state.listTexts);
        if (state.listPosition >= 0) {
            m_list1->setCurrentRow(state.listPosition);
        }
    }
    const QList<QLineEdit*> fields{m_text3, m_text4, m_text5, m_text6};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        fields[i]->setText(state.valueTexts.value(i));
    }
    setValueFieldsEnabled(state.valuesEnabled);
}

void Form1::pause()
{
    // Only repaints: a click or key waiting now would act on a half-loaded window.
    const Nesting nesting(*this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Form1::runTableCommand()
{
    if (m_module.selectedFilePath.empty()) {
        warn(QStringLiteral("Select material"));
        return;
    }
    // Taken once: a pick during a pause does not change the file being loaded.
    const std::filesystem::path path = m_module.selectedFilePath;
    const ShownState before = shownState();

    for (QLineEdit* field : {m_text3, m_text4, m_text5, m_text6}) {
        field->setText(QString());
    }
    setValueFieldsEnabled(true);
    m_list1->clear();

    // Both passes go into a scratch table; only a complete load replaces the store.
    MaterialTable scratch;
    double density = 0;
    QString failure;
    try {
        density = loadTableValues(path, scratch);
        pause();
        if (m_ended) {
            return;
        }
        loadCheckedRowTexts(path, scratch);
    } catch (const MaterialFileError& error) {
        failure = QString::fromStdString(error.what());
    } catch (const std::exception& error) {
        failure = QString::fromStdString(path.string()) + QStringLiteral(": ") +
                  QString::fromStdString(error.what());
    }
    if (!failure.isEmpty()) {
        restore(before);
        warn(failure);
        return;
    }
    m_module.table = std::move(scratch);

    QStringList entries;
    entries.reserve(kTableRows);
    for (int row = 1; row <= kTableRows; ++row) {
        entries.append(QLatin1Char(' ') + QString::fromStdString(m_module.table.rowText(row)));
    }
    m_list1->addItems(entries);
    pause();
    if (m_ended) {
        return;
    }
    Form2& form2 = chart();
    form2.renderChart(m_module.table, density);
    form2.show();
}

Form2& Form1::chart()
{
    if (m_form2 == nullptr) {
        m_form2 = new Form2(m_module, m_list1);
    }
    return *m_form2;
}

void Form1::warn(const QString& text)
{
    const Nesting nesting(*this);
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::Ok, this);
    box.exec();
}

// ---- Value fields and row selection ----

void Form1::Text3_KeyPress(int keyAscii)
{
    if (keyAscii != kEnterKeyAscii) {
        return;
    }
    const std::optional<double> energy = parseLeadingNumber(m_text3->text().toStdString());
    // Beyond the query limits, or beyond the loaded table's own rows (no extrapolation).
    if (!energy || !std::isfinite(*energy) || *energy < kQueryEnergyMin ||
        *energy > kQueryEnergyMax || !tableSpans(m_module.table, *energy)) {
        warn(QStringLiteral("This value is out of range."));
        if (m_ended) {
            return;
        }
        for (QLineEdit* field : {m_text3, m_text4, m_text5, m_text6}) {
            field->setText(QString());
        }
        return;
    }
    const std::array<double, 3> stopping = interpolateStopping(m_module.table, *energy);
    m_text5->setText(QString::fromStdString(formatScientific(stopping[0])));
    m_text6->setText(QString::fromStdString(formatScientific(stopping[1])));
    m_text4->setText(QString::fromStdString(formatScientific(stopping[2])));

    Form2& form2 = chart();
    form2.line1()->setX(static_cast<float>(markerX(*energy)));
    form2.line2()->setY(static_cast<float>(markerY(stopping[2])));
    form2.line1()->setVisible(true);
    form2.line2()->setVisible(true);
}

void Form1::List1_Click(int position)
{
    if (position < 0 || position >= kTableRows || m_ended) {
        return;  // no row selected: nothing to show
    }
    const int row = position + 1;
    const MaterialTable& table = m_module.table;
    const double energy = table.energy(row);
    m_text3->setText(QString::fromStdString(formatScientific(energy)));
    m_text5->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Electronic, row))));
    m_text6->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Nuclear, row))));
    m_text4->setText(
        QString::fromStdString(formatScientific(table.stopping(StoppingKind::Total, row))));
    if (energy <= kRowMarkerMaxEnergy) {
        LineShape* line1 = chart().line1();
        line1->setX(static_cast<float>(markerX(energy)));
        line1->setVisible(true);
    }
}

void Form1::Text3_Click()
{
    for (QLineEdit* field : {m_text3, m_text5, m_text6, m_text4}) {
        field->setText(QString());
    }
}

void Form1::Command4_Click()
{
    Text3_Click();
    m_text3->setFocus(Qt::OtherFocusReason);
}

}  // namespace vorn
