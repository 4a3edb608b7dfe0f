#include "DateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn {

namespace {

QMutex hookMutex;
DateEdit::SmartTextToDateFunc &currentHook()
{
    static DateEdit::SmartTextToDateFunc hook;
    return hook;
}

DateEdit::SmartTextToDateFunc hookCopy()
{
    QMutexLocker lock(&hookMutex);
    return currentHook();
}

const QString defaultFormat = QStringLiteral("yyyy-MM-dd");

// The drop-down calendar with a today button under the month. Choosing today
// goes the way a click on a day goes, so the popup takes the date and closes.
class TodayCalendar : public QCalendarWidget
{
public:
    explicit TodayCalendar(QWidget *parent = nullptr)
        : QCalendarWidget(parent)
    {
        setObjectName(QStringLiteral("calendar"));
        setGridVisible(true);
        auto *today = new QPushButton(tr("Today"), this);
        today->setObjectName(QStringLiteral("BtnToday"));
        today->setAutoDefault(false);
        if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
            box->addWidget(today);
        connect(today, &QPushButton::clicked, this, [this] {
            const QDate date = QDate::currentDate();
            setSelectedDate(date);
            emit clicked(date);
        });
    }
};

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QDateEdit(QDate::currentDate(), parent)
{
    setDisplayFormat(defaultFormat);
    setCalendarPopup(true);
}

DateEdit::~DateEdit() = default;

QCalendarWidget *DateEdit::calendarWidget()
{
    ensureCalendar();
    return QDateEdit::calendarWidget();
}

// The calendar is the costliest part of the editor to build, with the
// pictures of its month buttons; most editors never drop it down, so it is
// made when the arrow is first pressed or the calendar asked for.
void DateEdit::ensureCalendar()
{
    if (m_calendarMade)
        return;
    m_calendarMade = true;
    auto *calendar = new TodayCalendar(this);
    setCalendarWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate date) { setDate(date); });
}

void DateEdit::mousePressEvent(QMouseEvent *event)
{
    if (calendarPopup())
        ensureCalendar();
    QDateEdit::mousePressEvent(event);
}

QString DateEdit::text() const
{
    return lineEdit()->text();
}

DateEdit::SmartTextToDateFunc DateEdit::setSmartTextToDateFunc(SmartTextToDateFunc func)
{
    QMutexLocker lock(&hookMutex);
    SmartTextToDateFunc previous = std::move(currentHook());
    currentHook() = std::move(func);
    return previous;
}

const DateEdit::SmartTextToDateFunc &DateEdit::smartTextToDateFunc()
{
    return currentHook();
}

QDate DateEdit::dateFromText(const QString &text) const
{
    if (const SmartTextToDateFunc hook = hookCopy()) {
        QDate date;
        if (hook(text, date) && date.isValid())
            return date;
    }
    return QDate::fromString(text, this->displayFormat());
}

// With a hook the text is free: short forms are no dates of the display
// format yet, so no keystroke is refused and the date stays as it was until
// editing ends.
QValidator::State DateEdit::validate(QString &input, int &pos) const
{
    if (!hookCopy())
        return QDateEdit::validate(input, pos);
    QString formatted = input;
    int formattedPos = pos;
    if (QDateEdit::validate(formatted, formattedPos) != QValidator::Acceptable)
        return QValidator::Intermediate;
    input = formatted;
    pos = formattedPos;
    return QValidator::Acceptable;
}

// When editing ends, text the hook understands is put into the display
// format, which the editor then reads as usual; text that neither the hook
// nor the format reads brings the previous date back.
void DateEdit::applySmartText()
{
    const QString typed = lineEdit()->text();
    QString copy = typed;
    int pos = int(copy.size());
    if (QDateEdit::validate(copy, pos) == QValidator::Acceptable)
        return;
    const SmartTextToDateFunc hook = hookCopy();
    QDate date;
    if (!hook || !hook(typed, date) || !date.isValid())
        return;
    lineEdit()->setText(date.toString(displayFormat()));
}

// With a hook the keys edit the text as in a line edit: the sections of the
// display format would route a character into the day or month it stands
// on, and arrows and Tab would jump between sections. Stepping and the
// calendar keys keep their meaning, on the date the text stands for.
void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!hookCopy()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    useFreeText();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        applySmartText();
        QDateEdit::keyPressEvent(event);
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
}

bool DateEdit::focusNextPrevChild(bool next)
{
    if (hookCopy())
        return QAbstractSpinBox::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

// A short form replaces the whole date, so entering the editor selects all
// of it rather than its first section.
void DateEdit::focusInEvent(QFocusEvent *event)
{
    const bool hook = bool(hookCopy());
    if (hook)
        useFreeText();
    QDateEdit::focusInEvent(event);
    if (hook)
        lineEdit()->selectAll();
}

// The date editor follows every cursor move of its line to find the section
// the cursor is in, and reads the text back into the date when the section
// changes; text that is no date of the format yet would snap back to the old
// date at the first arrow key or click. With a hook that tracking is dropped
// for good, only the input method keeps hearing of the cursor.
void DateEdit::useFreeText()
{
    if (m_freeText)
        return;
    m_freeText = true;
    QLineEdit *line = lineEdit();
    disconnect(line, &QLineEdit::cursorPositionChanged, this, nullptr);
    connect(line, &QLineEdit::cursorPositionChanged, this, [this] { updateMicroFocus(); });
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    applySmartText();
    QDateEdit::focusOutEvent(event);
}

QDateTime DateEdit::dateTimeFromText(const QString &text) const
{
    const QDate date = dateFromText(text);
    if (!date.isValid())
        return QDateEdit::dateTimeFromText(text);
    return QDateTime(date, time(), timeSpec());
}

} // namespace vrn
