#pragma once

#include "vrnplatform_export.h"

#include <QDate>
#include <QDateEdit>

#include <functional>

namespace vrn {

// The date editor of the windows: text in "yyyy-MM-dd" by default, a
// drop-down calendar with a today button, and a process-wide hook that turns
// short typed text ("0315", "+1") into a date, for the shell and the
// business modules alike.
class VRNPLATFORM_EXPORT DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    // True and the date set when the hook understood the text.
    using SmartTextToDateFunc = std::function<bool(const QString &text, QDate &date)>;

    explicit DateEdit(QWidget *parent = nullptr);
    ~DateEdit() override;

    // The shown text in the display format.
    QString text() const;
    // The drop-down calendar with its today button, made on first use.
    QCalendarWidget *calendarWidget();

    // Installs the hook for every date editor; returns the previous one. An
    // empty hook leaves typed text to the display format alone.
    static SmartTextToDateFunc setSmartTextToDateFunc(SmartTextToDateFunc func);
    static const SmartTextToDateFunc &smartTextToDateFunc();

    // What a typed text becomes: the hook's date when it understood the
    // text, else the text read in the display format; an invalid date when
    // neither.
    QDate dateFromText(const QString &text) const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applySmartText();
    void useFreeText();
    void ensureCalendar();

    bool m_freeText = false;
    bool m_calendarMade = false;
};

} // namespace vrn
