// Event storms on the real windows: a hundred thousand mouse moves over the chart, Enter held
// down in the energy field, and "OK" clicked again and again while a load is under way.
#include "calc/chart_coordinates.h"
#include "calc/interpolation.h"
#include "data/material_table.h"
#include "ui/chart/chart_surface.h"
#include "ui/chart/form2.h"
#include "ui/chart/line_shape.h"
#include "ui/main/form1.h"
#include "ui/support/main_window_driver.h"
#include "ui/support/modal_box.h"
#include "ui/support/test_tables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <array>
#include <functional>

using namespace vorn;
using namespace vorn::test;

namespace {

namespace fs = std::filesystem;

// i * factor modulo span: a sequence that jumps about 0 .. span - 1.
double scattered(int i, int factor, int span)
{
    return static_cast<double>(static_cast<long long>(i) * factor % span);
}

int visibleMessageBoxes()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Holds Enter down: a press, then auto-repeated presses, then the release, each delivered
// through the window system to the window that has the keyboard, the modal box while one is
// open. Each step is queued before its key goes out, since the key may open a box whose
// event loop must run the following steps.
class EnterHeldDown : public QObject {
public:
    EnterHeldDown(QWidget* form, QWidget* field, int presses)
        : m_form(form), m_field(field), m_presses(presses)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { step(); });
    }
    ~EnterHeldDown() override { qApp->removeEventFilter(this); }

    bool finished() const { return m_finished; }
    int enterInField() const { return m_enterInField; }
    int boxesShown() const { return m_boxesShown; }
    int mostBoxesAtOnce() const { return m_mostBoxesAtOnce; }
    int boxesLeftOpen() const { return m_boxesLeftOpen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            ++m_enterInField;
        } else if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            ++m_boxesShown;
        }
        return false;
    }

private:
    void step()
    {
        m_mostBoxesAtOnce = std::max(m_mostBoxesAtOnce, visibleMessageBoxes());
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* target = (modal != nullptr ? modal : m_form.data())->windowHandle();
        if (m_sent == m_presses) {
            qt_handleKeyEvent(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            // A box still open now would wait for the user: close it and count it.
            QTimer::singleShot(20, this, [this] {
                m_boxesLeftOpen = visibleMessageBoxes();
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    box->button(QMessageBox::Ok)->click();
                }
                m_finished = true;
            });
            return;
        }
        const bool repeat = m_sent > 0;
        ++m_sent;
        QTimer::singleShot(0, this, [this] { step(); });
        qt_handleKeyEvent(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                          QStringLiteral("\r"), repeat);
    }

    QPointer<QWidget> m_form;
    QWidget* m_field;
    int m_presses;
    int m_sent = 0;
    int m_enterInField = 0;
    int m_boxesShown = 0;
    int m_mostBoxesAtOnce = 0;
    int m_boxesLeftOpen = 0;
    bool m_finished = false;
};

}  // namespace

class EventStormTest : public test::MainWindowDriver {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hundredThousandMouseMovesOverTheChart();
    void enterHeldDown_data();
    void enterHeldDown();
    void okClickedAgainAndAgainDuringLoads();

private:
    QTemporaryDir m_dir;
    fs::path m_data;
};

void EventStormTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = test::pathOf(m_dir) / "vorn-data";
    test::writeTestTable(m_data, "Carbon.ke", test::testMaterial("Carbon", 2.0));
    test::writeTestTable(m_data, "UPPER.KE", test::testMaterial("Upper", 1.5, 0.7));
    test::writeTestTable(m_data, "Water.kem", test::testMaterial("Water", 1.0, 1.2));
}

void EventStormTest::init()
{
    test::startMainWindow(m_form, {m_data});
}

void EventStormTest::cleanup()
{
    closeMainWindow(m_form);
}

void EventStormTest::hundredThousandMouseMovesOverTheChart()
{
    pick("File1", "Carbon.ke");
    clickOk();
    Form2* chart = m_form->chartWindow();
    QVERIFY(chart != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    QWidget* picture = chart->picture1();
    const MaterialTable& table = m_form->module1().table;

    int handled = 0;
    connect(chart->surface(), &ChartSurface::mouseMoved, this, [&handled] { ++handled; });
    int rowChanges = 0;
    connect(list("List1"), &QListWidget::currentRowChanged, this, [&rowChanges] { ++rowChanges; });

    // Scattered over the whole surface, inside and outside the plot area, queued all at once
    // as a busy pointer would; the last one inside.
    constexpr int kMoves = 100'000;
    int expectedRow = 0;  // no row selected after the load
    int expectedChanges = 0;
    QPointF last;
    for (int i = 0; i < kMoves; ++i) {
        const QPointF position = i + 1 < kMoves ? QPointF(20 + scattered(i, 7919, 6200) / 10.0,
                                                          5 + scattered(i, 104729, 5950) / 10.0)
                                                : QPointF(401.5, 207.25);
        const ChartPoint point = fromPixel({position.x(), position.y()});
        if (insidePlotArea(point)) {
            const int row = nearestRow(table, point.x);
            expectedChanges += row != expectedRow ? 1 : 0;
            expectedRow = row;
        }
        last = position;
        QCoreApplication::postEvent(
            picture, new QMouseEvent(QEvent::MouseMove, position, picture->mapToGlobal(position),
                                     Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }
    QTRY_COMPARE(handled, kMoves);
    QCoreApplication::processEvents();

    // Every move ran the cursor tracking; the list followed each change of the nearest row.
    QCOMPARE(rowChanges, expectedChanges);
    const ChartPoint point = fromPixel({last.x(), last.y()});
    QVERIFY(insidePlotArea(point));
    const int row = nearestRow(table, point.x);
    QCOMPARE(list("List1")->currentRow(), row - 1);
    QCOMPARE(list("List1")->selectedItems().size(), 1);
    QCOMPARE(field("Text3")->text(), scientific(table.energy(row)));
    QCOMPARE(field("Text5")->text(), scientific(table.stopping(StoppingKind::Electronic, row)));
    QCOMPARE(field("Text6")->text(), scientific(table.stopping(StoppingKind::Nuclear, row)));
    QCOMPARE(field("Text4")->text(), scientific(table.stopping(StoppingKind::Total, row)));
    const float line1X = table.energy(row) <= kRowMarkerMaxEnergy
                             ? static_cast<float>(markerX(table.energy(row)))
                             : point.x;
    QCOMPARE(chart->line1()->x1(), line1X);
    QCOMPARE(chart->line2()->y1(), point.y);
    QVERIFY(chart->line1()->isVisible());
    QVERIFY(chart->line2()->isVisible());
    QCOMPARE(picture->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(texts(list("List1")), rowEntries(table));
}

void EventStormTest::enterHeldDown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("energy in range") << "5" << true;
    QTest::newRow("energy out of range") << "20000" << false;
}

// With an energy out of range each Enter that reaches the field opens the warning, and the
// next one, arriving at the box that now has the keyboard, answers it: the boxes come and go
// one at a time, never stacked, and none outlasts an even number of presses.
void EventStormTest::enterHeldDown()
{
    QFETCH(QString, typed);
    QFETCH(bool, inRange);
    pick("File1", "Carbon.ke");
    clickOk();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    const QStringList listBefore = texts(list("List1"));
    QLineEdit* text3 = field("Text3");
    text3->setFocus();
    text3->setText(typed);

    constexpr int kPresses = 400;  // the press and 399 repeats
    const EnterHeldDown storm(m_form, text3, kPresses);
    QTRY_VERIFY_WITH_TIMEOUT(storm.finished(), 20000);

    QCOMPARE(storm.boxesLeftOpen(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    const MaterialTable& table = m_form->module1().table;
    if (inRange) {
        QCOMPARE(storm.enterInField(), kPresses);
        QCOMPARE(storm.boxesShown(), 0);
        const std::array<double, 3> expected = interpolateStopping(table, 5);
        QCOMPARE(text3->text(), typed);
        QCOMPARE(field("Text5")->text(), scientific(expected[0]));
        QCOMPARE(field("Text6")->text(), scientific(expected[1]));
        QCOMPARE(field("Text4")->text(), scientific(expected[2]));
        QCOMPARE(m_form->chartWindow()->line1()->x1(), static_cast<float>(markerX(5)));
    } else {
        QCOMPARE(storm.enterInField(), kPresses / 2);
        QCOMPARE(storm.boxesShown(), kPresses / 2);
        QCOMPARE(storm.mostBoxesAtOnce(), 1);
        for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
            QVERIFY2(field(name)->text().isEmpty(), name);
        }
    }
    // The table and its list are untouched, and the field answers the next query.
    QCOMPARE(texts(list("List1")), listBefore);
    QCOMPARE(table.materialName(), std::string("Carbon"));
    text3->setText(QStringLiteral("7"));
    QTest::keyClick(text3, Qt::Key_Return);
    QCOMPARE(field("Text4")->text(), scientific(interpolateStopping(table, 7)[2]));
}

// "OK" cannot be reached by the user during a load (the pauses let only repaints through), but
// a timer can fire there: each tick of this one picks another file and clicks "OK" through the
// button's own mouse handling. Whenever anything can look, the list is empty (a load under
// way) or holds the 132 rows of the table in the store.
void EventStormTest::okClickedAgainAndAgainDuringLoads()
{
    struct Pick {
        const char* list;
        const char* entry;
        const char* material;
    };
    const std::array<Pick, 3> picks{{{"File2", "Water.kem", "Water"},
                                     {"File1", "UPPER.KE", "Upper"},
                                     {"File1", "Carbon.ke", "Carbon"}}};
    const MaterialTable& table = m_form->module1().table;
    QListWidget* list1 = list("List1");
    QPushButton* ok = control<QPushButton>(m_form, "Command2");

    int fills = 0;
    int mismatches = 0;
    connect(list1->model(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                ++fills;
                if (first != 0 || last != kTableRows - 1 || texts(list1) != rowEntries(table)) {
                    ++mismatches;
                }
            });
    constexpr int kClicks = 60;
    int ticks = 0;
    int looks = 0;
    QTimer storm;
    storm.setInterval(0);
    connect(&storm, &QTimer::timeout, this, [&] {
        ++looks;
        if (list1->count() != 0 && texts(list1) != rowEntries(table)) {
            ++mismatches;
        }
        if (ticks == kClicks) {
            return;
        }
        const Pick& next = picks[static_cast<std::size_t>(ticks % 3)];
        ++ticks;
        QListWidget* files = list(next.list);
        files->setCurrentItem(
            files->findItems(QString::fromLatin1(next.entry), Qt::MatchExactly).value(0));
        const QPointF centre = QRectF(ok->rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                ok,
                new QMouseEvent(type, centre, ok->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
    });

    pick("File1", "Carbon.ke");
    storm.start();
    clickOk();
    // The clicks of the storm ran one after the other, each after the one before had ended.
    QTRY_COMPARE(ticks, kClicks);
    QTRY_VERIFY(looks > kClicks + 10);
    storm.stop();
    QCoreApplication::processEvents();

    QCOMPARE(mismatches, 0);
    QVERIFY2(fills > 1, qPrintable(QString::number(fills)));
    // The last load is of the file picked last.
    const Pick& lastPick = picks[static_cast<std::size_t>((kClicks - 1) % 3)];
    QCOMPARE(table.materialName(), std::string(lastPick.material));
    QCOMPARE(m_form->module1().selectedFilePath, m_data / lastPick.entry);
    QCOMPARE(texts(list1), rowEntries(table));
    QVERIFY(m_form->chartWindow()->windowTitle().contains(QString::fromLatin1(lastPick.material)));
}

QTEST_MAIN(EventStormTest)
#include "event_storm_test.moc"
