/*
 * Generates stock, sales and notices by arithmetic on loop counters instead of random numbers, so
 * quantities and goods repeat exactly between runs while the dates follow the current day. Each
 * shop is inserted and filled in turn, its position in the table shifting the figures so that
 * shops differ. Notices come last and are built from the users found in the database, so the users
 * must have been inserted before. One writer object numbers the notices and fixes the moment their
 * ages are counted from.
 */
#include "DemoShopData.h"

#include "Database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace vrn::appserver {

namespace {

struct DemoShop
{
    const char *compCd;
    const char *shopCd;
    const char *organNm;
};

const DemoShop shops[] = {
    {"10", "S001", "강남점"},
    {"10", "S002", "역삼점"},
    {"10", "S003", "선릉점"},
    {"11", "S101", "해운대점"},
    {"11", "S102", "광안리점"},
};

struct DemoGoods
{
    const char *goodsNm;
    qint64 price;
};

// The position in this table determines the goods code, so a row inserted in the middle shifts the
// codes of those after it. Append new goods at the end.
const DemoGoods goods[] = {
    {"생수 500ml", 600},           {"콜라 1.5L", 2500},         {"사이다 1.5L", 2400},
    {"우유 1L", 2800},             {"바나나우유 240ml", 1700},  {"컵라면", 1300},
    {"봉지라면 5입", 4500},        {"삼각김밥 참치", 1200},     {"김밥", 2500},
    {"캔커피", 1400},              {"식빵", 3200},              {"계란 10구", 4900},
    {"두부", 1800},                {"사과 1.5kg", 9900},        {"바나나 1송이", 4500},
    {"감자칩", 1700},              {"초콜릿", 1500},            {"아이스크림", 2000},
    {"맥주 500ml", 2800},          {"소주 360ml", 1900},        {"화장지 30롤", 15900},
    {"칫솔 2입", 3500},            {"치약 120g", 3000},         {"건전지 AA 4입", 4800},
    {"100% 오렌지주스 1L", 3900},
};
constexpr int goodsCount = int(std::size(goods));
// With three sales a day, thirty sales cover ten days, from today back to nine days ago.
constexpr int salesPerShop = 30;
constexpr int salesPerDay = 3;

const char *const messageTitles[] = {
    "오늘 매장 오픈 점검 부탁드립니다",
    "재고 실사 일정 안내",
    "신상품 입고 예정 알림",
};
// Read with the same index as messageTitles, so it needs at least as many entries.
const char *const messageSenders[] = {"영업관리팀", "물류센터", "상품기획팀"};
const char *const alarmTitles[] = {
    "안전재고 미달 상품이 있습니다",
    "어제 마감 정산이 끝나지 않았습니다",
};
const char *const boardTitles[] = {
    "연휴 영업시간 안내",
    "개인정보 보호 교육 실시",
    "카드 단말기 정기 점검 일정",
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Codes count from one and are padded to four digits: index 0 gives G0001, index 24 gives G0025.
QString goodsCd(int index)
{
    return QStringLiteral("G%1").arg(index + 1, 4, 10, QLatin1Char('0'));
}

QString stamp(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void seedStockAndSales(QSqlDatabase &db, const DemoShop &shop, int shopIndex)
{
    const QString compCd = text(shop.compCd);
    const QString shopCd = text(shop.shopCd);
    for (int g = 0; g < goodsCount; ++g) {
        // Spread so that some goods are below their safety stock.
        const qint64 stockQty = (g * 13 + shopIndex * 7) % 57;
        // Cycles through 5, 10, 15 and 20. In the first shop, goods index 5 has 65 % 57 = 8 in
        // stock against a safety stock of 10, so it counts as short.
        const qint64 safeQty = 5 + (g % 4) * 5;
        Database::exec(db, QStringLiteral(
            "INSERT INTO VRN_STOCK (COMPCD, SHOPCD, GOODSCD, GOODSNM, STOCKQTY, SAFEQTY, PRICE, UPDATEID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, 'ADMIN')"),
            {compCd, shopCd, goodsCd(g), text(goods[g].goodsNm), stockQty, safeQty, goods[g].price});
    }
    const QDate today = QDate::currentDate();
    for (int i = 0; i < salesPerShop; ++i) {
        // Integer division puts three sales on each day: i = 4 gives 4 / 3 = 1, yesterday, and its
        // receipt number ends in 0002. Numbers restart each day and are the same in every shop.
        const QDate saleDate = today.addDays(-(i / salesPerDay));
        const QString receiptNo = saleDate.toString(QStringLiteral("yyyyMMdd")) + u'-'
            + QStringLiteral("%1").arg(i % salesPerDay + 1, 4, 10, QLatin1Char('0'));
        // 7 shares no factor with the 25 goods, so a shop sells each of them once before any
        // repeats. A change in the number of goods should keep that property.
        const int g = (i * 7 + shopIndex * 3) % goodsCount;
        // Every tenth line is a return.
        const qint64 qty = i % 10 == 9 ? -1 : 1 + i % 4;
        // A return has a negative amount as well: i = 9 in the first shop picks index 13 at 9900,
        // giving quantity -1 and amount -9900.
        Database::exec(db, QStringLiteral(
            "INSERT INTO VRN_SALE (COMPCD, SHOPCD, RECEIPTNO, SALEDT, GOODSCD, GOODSNM, QTY, AMOUNT, UPDATEID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'ADMIN')"),
            {compCd, shopCd, receiptNo, saleDate.toString(QStringLiteral("yyyy-MM-dd")), goodsCd(g),
             text(goods[g].goodsNm), qty, qty * goods[g].price});
    }
}

// Numbers notices per company, across all kinds. The counters start at zero and do not look at the
// table, so one writer has to create all the notices of a company.
class NoticeWriter
{
public:
    explicit NoticeWriter(QSqlDatabase &db)
        : m_db(db)
        , m_now(QDateTime::currentDateTime())
    {
    }

    // Returns the notice's number; hoursAgo dates it back from now.
    int add(const QString &compCd, const char *kind, const QString &recvId, const QString &shopCd, const QString &title,
            const QString &sendNm, int hoursAgo)
    {
        // A company not seen before is entered with 0, so its first notice gets number 1.
        const int noticeNo = ++m_lastNo[compCd];
        const QString sendDt = stamp(m_now.addSecs(-qint64(hoursAgo) * 3600));
        Database::exec(m_db, QStringLiteral(
            "INSERT INTO VRN_NOTICE (COMPCD, NOTICENO, NOTICEGB, RECVID, SHOPCD, TITLE, SENDNM, SENDDT, UPDATEDT)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {compCd, noticeNo, text(kind), recvId, shopCd, title, sendNm, sendDt, sendDt});
        return noticeNo;
    }

    void markRead(const QString &compCd, int noticeNo, const QString &userId)
    {
        Database::exec(m_db, QStringLiteral("INSERT INTO VRN_NOTICEREAD (COMPCD, NOTICENO, USERID, READDT) VALUES (?, ?, ?, ?)"),
                       {compCd, noticeNo, userId, stamp(m_now)});
    }

private:
    // Held by reference, so the connection must outlive the writer.
    QSqlDatabase &m_db;
    // Taken once, so the ages of the notices stay exact relative to each other however long the
    // inserts take.
    QDateTime m_now;
    QHash<QString, int> m_lastNo;
};

struct UserRow
{
    QString compCd;
    QString userId;
};

void seedNotices(QSqlDatabase &db)
{
    QList<UserRow> users;
    {
        // The inner block destroys the query before the inserts start, so no open read remains on
        // the connection.
        QSqlQuery q = Database::exec(db, QStringLiteral("SELECT COMPCD, USERID FROM VRN_USER ORDER BY COMPCD, USERID"));
        while (q.next())
            users.append({q.value(0).toString(), q.value(1).toString()});
    }
    NoticeWriter notices(db);
    const QString headOffice = QStringLiteral("본사 전산팀");
    QHash<QString, QList<int>> boardOfCompany;
    for (const char *compCd : {"10", "11"}) {
        // Gives 72, 52 and 32 hours, so the first number kept for each company is its oldest board
        // notice.
        int hoursAgo = 72;
        for (const char *title : boardTitles) {
            boardOfCompany[text(compCd)].append(
                notices.add(text(compCd), "B", QString(), QString(), text(title), headOffice, hoursAgo));
            hoursAgo -= 20;
        }
    }
    for (const DemoShop &shop : shops) {
        // The shop notices are not added to boardOfCompany, so they stay unread for everybody.
        notices.add(text(shop.compCd), "B", QString(), text(shop.shopCd),
                    text(shop.organNm) + QStringLiteral(" 냉장 설비 점검 안내"), headOffice, 5);
    }
    int userIndex = 0;
    for (const UserRow &u : users) {
        // The oldest of each list is read, the newer ones are not.
        for (int m = 0; m < int(std::size(messageTitles)); ++m) {
            // Ages grow with m, unlike the board notices: the first user's messages are 2, 20 and
            // 38 hours old, so the last index is the oldest. Adding userIndex moves each further
            // user back by an hour.
            const int no = notices.add(u.compCd, "M", u.userId, QString(), text(messageTitles[m]),
                                       text(messageSenders[m]), 2 + m * 18 + userIndex);
            if (m == int(std::size(messageTitles)) - 1)
                notices.markRead(u.compCd, no, u.userId);
        }
        for (int a = 0; a < int(std::size(alarmTitles)); ++a) {
            const int no = notices.add(u.compCd, "A", u.userId, QString(), text(alarmTitles[a]), headOffice,
                                       1 + a * 24 + userIndex);
            if (a == int(std::size(alarmTitles)) - 1)
                notices.markRead(u.compCd, no, u.userId);
        }
        // first() needs a non-empty list, so each user's company must be among those given board
        // notices above.
        notices.markRead(u.compCd, boardOfCompany.value(u.compCd).first(), u.userId);
        ++userIndex;
    }
}

} // namespace

void DemoShopData::seed(QSqlDatabase &db)
{
    int shopIndex = 0;
    for (const DemoShop &shop : shops) {
        Database::exec(db, QStringLiteral("INSERT INTO VRN_SHOP (COMPCD, SHOPCD, ORGANNM) VALUES (?, ?, ?)"),
                       {text(shop.compCd), text(shop.shopCd), text(shop.organNm)});
        // The index runs on across companies, so the first shop of company 11 has index 3 and not
        // the figures of S001.
        seedStockAndSales(db, shop, shopIndex++);
    }
    seedNotices(db);
}

} // namespace vrn::appserver
