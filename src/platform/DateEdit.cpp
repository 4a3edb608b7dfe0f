#include "DateEdit.h"

#include <QCalendarWidget>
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
    auto *calendar = new TodayCalendar(this);
    setCalendarWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate date) { setDate(date); });
}

DateEdit::~DateEdit() = default;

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

// Text the hook understands is accepted as typed, without being forced into
// the sections of the display format, so that short forms can be finished;
// the editor shows the date in its format once editing ends.
QValidator::State DateEdit::validate(QString &input, int &pos) const
{
    if (const SmartTextToDateFunc hook = hookCopy()) {
        QDate date;
        if (hook(input, date) && date.isValid() && date >= minimumDate() && date <= maximumDate())
            return QValidator::Acceptable;
    }
    return QDateEdit::validate(input, pos);
}

QDateTime DateEdit::dateTimeFromText(const QString &text) const
{
    const QDate date = dateFromText(text);
    if (!date.isValid())
        return QDateEdit::dateTimeFromText(text);
    return QDateTime(date, time(), timeSpec());
}

} // namespace vrn
