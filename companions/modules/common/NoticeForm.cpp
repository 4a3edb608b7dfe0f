/*
 * Lists the notices of a date range and shows the selected one in a pane beside the list, marking
 * it read as it is shown. openList and openNotice load CDSMain through the package's PROC_OPEN;
 * the grid then reports the selected record to showRecord, which fills the pane. For an unread
 * notice, showRecord calls markRead, refreshes the list, selects the notice again and sends the
 * new unread count to the main window. That second selection runs showRecord once more, and it
 * ends there because READCNT is no longer 0. Parameters travel in the one shared list, so each
 * request fills it afresh.
 */
#include "NoticeForm.h"

#include "DateEdit.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "ModuleMessages.h"
#include "NameValueList.h"
#include "UICommon.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString NoticeNo = QStringLiteral("NOTICENO");
const QString ReadCnt = QStringLiteral("READCNT");
const QString Contents = QStringLiteral("CONTENTS");

vrn::DateEdit *newDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new vrn::DateEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(120);
    return edit;
}

} // namespace

TNoticeForm::TNoticeForm(ICommon *common, const QString &package, int blinkButton, QWidget *parent)
    : TModuleForm(common, parent)
    , FPackage(package)
    , FBlinkButton(blinkButton)
{
    TLitePanel *search = newPanel(QStringLiteral("PnlSearch"));
    EdtFromDt = newDateEdit(QStringLiteral("EdtFromDt"), search);
    EdtToDt = newDateEdit(QStringLiteral("EdtToDt"), search);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("SENDDT"), EdtFromDt, search));
    searchRow->addWidget(EdtFromDt);
    searchRow->addWidget(new QLabel(QStringLiteral("~"), search));
    searchRow->addWidget(EdtToDt);
    searchRow->addStretch();

    SplMain = new QSplitter(Qt::Horizontal, this);
    SplMain->setObjectName(QStringLiteral("SplMain"));
    SplMain->setChildrenCollapsible(false);
    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common, SplMain);
    // Hidden from view only: the code still reads the number, the read mark and the contents from
    // the dataset.
    GridMain->hideField(NoticeNo);
    GridMain->hideField(ReadCnt);
    GridMain->hideField(QStringLiteral("UPDATEDT"));
    GridMain->hideField(Contents);
    GridMain->setStretchField(QStringLiteral("TITLE"));

    TLitePanel *reading = newPanel(QStringLiteral("PnlRead"));
    // newPanel makes the panel a child of the form, so it is moved into the splitter here.
    reading->setParent(SplMain);
    LblTitle = new QLabel(reading);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setWordWrap(true);
    // Plain text keeps markup in a title from being rendered.
    LblTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = LblTitle->font();
    titleFont.setBold(true);
    // pixelSize() is -1 for a font set in points. A 12 pixel font becomes 15, and one without a
    // pixel size gets 15 outright.
    titleFont.setPixelSize(titleFont.pixelSize() > 0 ? titleFont.pixelSize() + 3 : 15);
    LblTitle->setFont(titleFont);
    LblSender = new QLabel(reading);
    LblSender->setObjectName(QStringLiteral("LblSender"));
    LblSender->setTextFormat(Qt::PlainText);
    MemContents = new QPlainTextEdit(reading);
    MemContents->setObjectName(QStringLiteral("MemContents"));
    MemContents->setReadOnly(true);
    auto *readingColumn = new QVBoxLayout(reading);
    readingColumn->setContentsMargins(12, 10, 12, 10);
    readingColumn->setSpacing(6);
    readingColumn->addWidget(LblTitle);
    readingColumn->addWidget(LblSender);
    readingColumn->addWidget(MemContents, 1);
    SplMain->addWidget(GridMain);
    SplMain->addWidget(reading);
    SplMain->setStretchFactor(0, 3);
    SplMain->setStretchFactor(1, 2);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(search);
    form->addWidget(SplMain, 1);

    connect(GridMain, &TModuleGrid::currentRecordChanged, this, &TNoticeForm::showRecord);
    // Only fills the two date fields; the list is loaded later, by ExecuteParam or a command.
    setRange(QDate::currentDate().addDays(-DefaultDays), QDate::currentDate());
    showRecord(-1);
}

TNoticeForm::~TNoticeForm() = default;

void TNoticeForm::ExecuteParam(qint32 paramInt, const QString &paramStr, bool)
{
    const QDate today = QDate::currentDate();
    // The first call, with 0, opens the list for the range already in the date fields.
    if (paramInt == 0) {
        openList();
        return;
    }
    if (paramInt != 1)
        return;
    const QDate from = QDate::fromString(paramStr.trimmed(), DateFormat);
    if (from.isValid())
        setRange(from, std::max(from, today));
    else
        setRange(today.addDays(-DefaultDays), today);
    openList();
}

void TNoticeForm::BtnOpenClick(QObject *)
{
    openList();
}

void TNoticeForm::BtnRefreshClick(QObject *)
{
    openList();
}

// Marks each unread notice with a call of its own, then refreshes the list and sends the count
// just once, after the loop.
void TNoticeForm::BtnETC1Click(QObject *)
{
    // Noted now because the refresh below drops the selection; -1 is harmless, as selectRecord
    // ignores it.
    const int selected = GridMain->currentRecord();
    bool marked = false;
    qint64 unread = 0;
    for (int record = 0; record < CDSMain->recordCount(); ++record) {
        if (CDSMain->textAt(record, ReadCnt) == u"0") {
            // Each answer replaces the one before, so the count sent is the one after the last
            // notice was marked.
            unread = markRead(record);
            marked = true;
        }
    }
    // With nothing unread, neither the list nor the main window is disturbed.
    if (!marked)
        return;
    CDSMain->notifyContentsChanged();
    GridMain->selectRecord(selected);
    blink(unread);
}

bool TNoticeForm::openList()
{
    // A reversed range is refused before the shared parameters are touched, and the old list
    // stays; equal dates pass and cover one day.
    if (EdtFromDt->date() > EdtToDt->date()) {
        inform(QStringLiteral("MSG_M03"));
        EdtFromDt->setFocus();
        return false;
    }
    vrn::NameValueList *params = userParams();
    params->setValue(QStringLiteral("P_FROMDT"), EdtFromDt->date().toString(DateFormat));
    params->setValue(QStringLiteral("P_TODT"), EdtToDt->date().toString(DateFormat));
    openProc(CDSMain, FPackage + QStringLiteral(".PROC_OPEN"), params);
    return true;
}

// Calls the same procedure as openList but with the notice number instead of the dates, so the
// date fields play no part.
void TNoticeForm::openNotice(qint64 noticeNo)
{
    vrn::NameValueList *params = userParams();
    params->setValue(QStringLiteral("P_NOTICENO"), QString::number(noticeNo));
    openProc(CDSMain, FPackage + QStringLiteral(".PROC_OPEN"), params);
}

int TNoticeForm::firstUnread() const
{
    for (int record = 0; record < CDSMain->recordCount(); ++record) {
        // Only the text "0" counts as unread; a missing value reads as empty and does not.
        if (CDSMain->textAt(record, ReadCnt) == u"0")
            return record;
    }
    return -1;
}

void TNoticeForm::setRange(const QDate &from, const QDate &to)
{
    EdtFromDt->setDate(from);
    EdtToDt->setDate(to);
}

void TNoticeForm::showRecord(int record)
{
    // The grid reports -1 after each reload, which empties the pane until a record is selected.
    if (record < 0) {
        LblTitle->clear();
        LblSender->clear();
        MemContents->clear();
        return;
    }
    const QString title = CDSMain->textAt(record, QStringLiteral("TITLE"));
    LblTitle->setText(title);
    LblSender->setText(CDSMain->textAt(record, QStringLiteral("SENDNM")) + QStringLiteral("  ·  ")
                       + CDSMain->textAt(record, QStringLiteral("SENDDT")));
    // A notice without a text of its own says all in its title.
    const QString contents = CDSMain->textAt(record, Contents);
    MemContents->setPlainText(contents.isEmpty() ? title : contents);
    if (CDSMain->textAt(record, ReadCnt) != u"0")
        return;
    const qint64 unread = markRead(record);
    // The list follows the new mark and keeps the notice chosen; being read
    // now, it is not marked again.
    CDSMain->notifyContentsChanged();
    // The refresh has just reported -1 and emptied the pane; selecting the record fills it again
    // through a nested showRecord.
    GridMain->selectRecord(record);
    blink(unread);
}

// Saves the mark through PROC_SAVE_READ, then sets it in the local row too, so no reload is
// needed. It does not announce the change, which leaves the caller to do so once after one or many
// marks. It expects a record whose READCNT reads "0", which also proves that the field exists.
qint64 TNoticeForm::markRead(int record)
{
    vrn::NameValueList *params = userParams();
    params->setValue(QStringLiteral("P_NOTICENO"), CDSMain->textAt(record, NoticeNo));
    addWriter(params);
    // A list of its own for the answer, since the shared one holds the request.
    vrn::NameValueList output;
    output.setCommaText(common()->RunProc(FPackage + QStringLiteral(".PROC_SAVE_READ"), params->commaText()));
    // Reached only once RunProc has returned, so an exception from it leaves the notice unread
    // here.
    CDSMain->setValue(record, CDSMain->fieldIndex(ReadCnt), 1);
    const int readYn = CDSMain->fieldIndex(QStringLiteral("READYN"));
    // READYN is optional in the result, hence the check of its index.
    if (readYn >= 0)
        CDSMain->setValue(record, readYn, QStringLiteral("Y"));
    // An answer that is not a number counts as 0 unread.
    return output.value(QStringLiteral("P_UNREADCNT")).toLongLong();
}

void TNoticeForm::blink(qint64 unreadCount) const
{
    // Counts above 2147483647 are sent as that value, so the number fits a signed 32-bit integer.
    vrn::sendMessage(vrn::mainWindowHandle(), vrn::NoticeBlinkMessage, vrn::WParam(FBlinkButton),
                     vrn::LParam(std::min<qint64>(unreadCount, std::numeric_limits<qint32>::max())));
}

vrn::NameValueList *TNoticeForm::userParams() const
{
    // Starts from the cleared shared list, so nothing of an earlier request, such as its dates,
    // slips into the next one.
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_USERID"), sysParam(QStringLiteral("USERID")));
    return params;
}
